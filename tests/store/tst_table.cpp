/*
 * Tests of Table and its cursors, each built from a definition in TableDefinitions and emptied by
 * CreateDataSet before use. Rows are mostly added with the fixtures' AddAttendance and read back
 * in order with Column, Locate, RecNo or FieldByName. Clones share one set of rows but keep their
 * own position, and several tests change rows through one cursor while checking what another
 * shows. Where text comparison is tested, the expected outcome is computed with QString::compare
 * rather than written out. ChangeBatch holds view updates back until it is destroyed, and two
 * tests compare the results inside and outside a batch.
 */
#include "StoreFixtures.h"

#include "store/LookupIndex.h"
#include "store/RowScan.h"
#include "store/StoreError.h"
#include "store/Table.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace StoreFixtures;

class TestTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookupKeepsLongRunsOfOneKeyWhole();
    void fieldsAreTypedCutAndNullable();
    void autoIncrementNumbersNewRecords();
    void locateMatchesCaseAsAsked();
    void locateComparesTextsAsQStringDoes_data();
    void locateComparesTextsAsQStringDoes();
    void locateFindsFirstInCurrentOrder();
    void filterRestrictsCountIterationAndLocate();
    void descendingOrderingReversesKeysOnly();
    void uniqueIndexRejectsSecondKey();
    void uniqueIndexComparesTextsAsQStringDoes_data();
    void uniqueIndexComparesTextsAsQStringDoes();
    void postErrorHandlerChoosesOutcome_data();
    void postErrorHandlerChoosesOutcome();
    void cloneSharesRowsNotPosition();
    void notificationsRunInOrder();
    void calculatedFieldsComputedOnRead();
    void editingOutsideEditStateFails();
    void deleteMovesToNextRecord();
    void viewsStayOrderedThroughRandomChanges();
    void reopenKeepsItsListOnlyWhileNothingChanged_data();
    void reopenKeepsItsListOnlyWhileNothingChanged();
    void cloneSurvivesTableBeingEmptied();
    void freshCloneStandsOnFirstRecord();
    void deletingEveryRecordKeepsLookupsWorking();
    void batchTellsEachCursorOnceAndKeepsItsRecord();
    void lookupsBuiltAtOnceFindWhatRowByRowFind_data();
    void lookupsBuiltAtOnceFindWhatRowByRowFind();
    void fieldPositionsFollowARenamedField_data();
    void fieldPositionsFollowARenamedField();
};

// EventID keeps 12 characters, so the 16-character value reads back as "ABCDEFGHIJKL". A field
// never set is null, reads as "" or false, and Clear makes a set field null again. Text that does
// not parse, a float beyond integer range and an unknown field name all throw StoreError. The
// final Cancel leaves Edit state.
void TestTable::fieldsAreTypedCutAndNullable() {
    Table t(TableDefinitions::Events());
    t.CreateDataSet();
    t.Append();
    t.FieldByName("EventID").SetAsString("ABCDEFGHIJKLMNOP");
    t.FieldByName("CEHours").SetAsInteger(12);
    t.FieldByName("QvEventUTCDate").SetAsDateTime(41706.5);
    t.Post();
    QCOMPARE(t.FieldByName("EventID").AsString(), QString("ABCDEFGHIJKL"));
    QCOMPARE(t.FieldByName("CEHours").AsInteger(), 12);
    QCOMPARE(t.FieldByName("QvEventUTCDate").AsDateTime(), 41706.5);
    QVERIFY(t.FieldByName("Name").IsNull());
    QCOMPARE(t.FieldByName("Name").AsString(), QString(""));
    QVERIFY(t.FieldByName("Hidden").IsNull());
    QCOMPARE(t.FieldByName("Hidden").AsBoolean(), false);
    t.Edit();
    t.FieldByName("CEHours").Clear();
    t.Post();
    QVERIFY(t.FieldByName("CEHours").IsNull());
    t.Edit();
    QVERIFY_THROWS_EXCEPTION(StoreError, t.FieldByName("CEHours").SetAsString("many"));
    QVERIFY_THROWS_EXCEPTION(StoreError, t.FieldByName("CEHours").SetAsFloat(1e300));
    QVERIFY_THROWS_EXCEPTION(StoreError, t.FieldByName("QvEventUTCDate").SetAsString("tomorrow"));
    QVERIFY_THROWS_EXCEPTION(StoreError, t.FieldByName("Hidden").SetAsString("maybe"));
    QVERIFY_THROWS_EXCEPTION(StoreError, t.FieldByName("NoSuchField"));
    t.Cancel();
}

// Numbers are not reused: after record 2 is deleted, the next record still gets 3. The field
// cannot be written by hand.
void TestTable::autoIncrementNumbersNewRecords() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A000000007");
    QCOMPARE(t.FieldByName("AttendanceID").AsInteger(), 1);
    AddAttendance(t, "E1", "A000000014");
    QCOMPARE(t.FieldByName("AttendanceID").AsInteger(), 2);
    t.Delete();
    AddAttendance(t, "E1", "A000000021");
    QCOMPARE(t.FieldByName("AttendanceID").AsInteger(), 3);
    t.Edit();
    QVERIFY_THROWS_EXCEPTION(StoreError, t.FieldByName("AttendanceID").SetAsInteger(9));
    t.Cancel();
}

// Several fields are named in one string separated by ';', with one value per field. A failed
// Locate leaves the cursor where it was, here on record 1. In an integer field, text that is not a
// number finds nothing rather than throwing.
void TestTable::locateMatchesCaseAsAsked() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A000000007");
    AddAttendance(t, "E2", "B000000014", "x@y.com");
    t.First();
    QVERIFY(!t.Locate("EventID;CardSN", {"E2", "b000000014"}, LocateMode::Exact));
    QCOMPARE(t.RecNo(), 1);
    QVERIFY(t.Locate("EventID;CardSN", {"e2", "b000000014"}, LocateMode::CaseInsensitive));
    QCOMPARE(t.FieldByName("EmailAddress").AsString(), QString("x@y.com"));
    QVERIFY(t.Locate("EventID;EmailAddress", {"E1", ""}, LocateMode::Exact)); // null text equals ""
    QCOMPARE(t.FieldByName("CardSN").AsString(), QString("A000000007"));
    QVERIFY(t.Locate("AttendanceID", 2, LocateMode::Exact));
    QVERIFY(!t.Locate("AttendanceID", "not a number", LocateMode::Exact));
}

void TestTable::locateComparesTextsAsQStringDoes_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("wanted");
    const char16_t kelvin[] = {0x212A, 0};
    const QList<std::pair<const char*, QString>> cases = {
        {"same", "agent@x.com"},
        {"other case", "AGENT@X.com"},
        {"shorter", "agent@x.co"},
        {"longer", "agent@x.comm"},
        {"accent, other case", QString::fromUtf8("AGENT@X.COM\u00c9")},
        {"Kelvin sign for k", QString::fromUtf16(kelvin) + QStringLiteral("agent@x.com").mid(1)},
        {"empty", QString()},
        {"three letters", "AGE"},
        {"five letters", "aGeNt"},
        {"eight letters", "AGENT@X."},
        {"long, other case in the middle", "agent@x.com.agentS@x.com"},
        {"long, another letter in the middle", "agent@x.com.agentz@x.com"},
    };
    for (const QString& stored :
         {QStringLiteral("agent@x.com"), QString::fromUtf8("kagent@x.com\u00e9").mid(1),
          QStringLiteral("agent@x.com.agents@x.com"), QStringLiteral("Age"), QStringLiteral("agent")})
        for (const auto& [name, wanted] : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1 / %2").arg(QLatin1String(name), stored)))
                << stored << wanted;
    QTest::newRow("nothing stored / empty") << QString() << QString();
    QTest::newRow("nothing stored / text") << QString() << QStringLiteral("a");
}

// Stored texts are compared (and hashed) without being decoded where they are plain ASCII,
// eight bytes at a time where the texts are UTF-8; the outcome is always QString's.
void TestTable::locateComparesTextsAsQStringDoes() {
    // Both Table::Locate and a FirstRowLookup must agree with QString in both modes. The lookup
    // gets the wanted text as UTF-8 bytes, and its filter lambda accepts every row, so only the
    // key decides.
    QFETCH(QString, stored);
    QFETCH(QString, wanted);
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A1", stored.isNull() ? QVariant() : QVariant(stored));
    const QByteArray wantedUtf8 = wanted.toUtf8();
    for (const LocateMode mode : {LocateMode::Exact, LocateMode::CaseInsensitive}) {
        const Qt::CaseSensitivity cs = mode == LocateMode::Exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const bool equal = stored.compare(wanted, cs) == 0;
        QCOMPARE(t.Locate("EventID;EmailAddress", {"E1", wanted}, mode), equal);
        FirstRowLookup lookup(t, "EventID;EmailAddress", mode);
        QCOMPARE(lookup.Find({"E1", wantedUtf8}, [](quint32) { return true; }).has_value(), equal);
    }
}

// Both records share event and card, so the one found depends only on the ordering. Ascending
// UTCCheckIn finds the time 1 record, and descending finds the time 5 record.
void TestTable::locateFindsFirstInCurrentOrder() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A1", "late@x", 5);
    AddAttendance(t, "E1", "A1", "early@x", 1);
    t.SetIndexName("UTCCheckIn");
    QVERIFY(t.Locate("EventID;CardSN", {"E1", "A1"}, LocateMode::Exact));
    QCOMPARE(t.FieldByName("EmailAddress").AsString(), QString("early@x"));
    t.SetIndexName("UTCCheckIn", true);
    QVERIFY(t.Locate("EventID;CardSN", {"E1", "A1"}, LocateMode::Exact));
    QCOMPARE(t.FieldByName("EmailAddress").AsString(), QString("late@x"));
}

// The filter limits the count, the order of iteration and Locate alike.
void TestTable::filterRestrictsCountIterationAndLocate() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A1");
    AddAttendance(t, "E2", "A2");
    AddAttendance(t, "E1", "A3");
    t.ApplyFilter(Filter::FieldEquals("EventID", "E1"));
    QCOMPARE(t.RecordCount(), 2);
    QCOMPARE(Column(t, "CardSN"), QStringList({"A1", "A3"}));
    QVERIFY(!t.Locate("CardSN", "A2", LocateMode::Exact));
    // A record edited out of the filter leaves the view at once.
    t.First();
    t.Edit();
    t.FieldByName("EventID").SetAsString("E3");
    t.Post();
    QCOMPARE(t.RecordCount(), 1);
    // Switching the filter off brings back all three records, including the one edited to E3.
    t.SetFiltered(false);
    QCOMPARE(t.RecordCount(), 3);
}

// "" removes the ordering and the records come back in posting order B, A, C. An unknown index
// name throws.
void TestTable::descendingOrderingReversesKeysOnly() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "B", QVariant(), 2);
    AddAttendance(t, "E1", "A", QVariant(), 1);
    AddAttendance(t, "E1", "C", QVariant(), 3);
    t.SetIndexName("CardSN");
    QCOMPARE(Column(t, "CardSN"), QStringList({"A", "B", "C"}));
    t.SetIndexName("CardSN", true);
    QCOMPARE(Column(t, "CardSN"), QStringList({"C", "B", "A"}));
    t.SetIndexName("");
    QCOMPARE(Column(t, "CardSN"), QStringList({"B", "A", "C"}));
    QVERIFY_THROWS_EXCEPTION(StoreError, t.SetIndexName("NoSuchIndex"));
}

// A KeyViolation leaves the cursor in Insert with the rejected values, so Cancel is needed before
// the next Append. Changing only the e-mail's case, or only the event, makes a new key.
void TestTable::uniqueIndexRejectsSecondKey() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A000000007", "a@b");
    QVERIFY_THROWS_EXCEPTION(KeyViolation, AddAttendance(t, "E1", "A000000007", "a@b"));
    QCOMPARE(t.State(), DataSetState::Insert);
    t.Cancel();
    AddAttendance(t, "E1", "A000000007", "A@B"); // the index compares case-sensitively
    AddAttendance(t, "E2", "A000000007", "a@b");
    QCOMPARE(t.RecordCount(), 3);
}

// The expected outcome of each row is written out here. "5" stored against the integer 5 counts as
// taken.
void TestTable::uniqueIndexComparesTextsAsQStringDoes_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("posted");
    QTest::addColumn<bool>("taken");
    const auto add = [](const char* name, const QVariant& stored, const QVariant& posted, bool taken) {
        QTest::newRow(name) << stored << posted << taken;
    };
    add("same", "agent@x.com", "agent@x.com", true);
    add("other case", "agent@x.com", "AGENT@x.com", false);
    add("same accent", QString::fromUtf8("agent@x.com\u00e9"), QString::fromUtf8("agent@x.com\u00e9"), true);
    add("accent, other case", QString::fromUtf8("agent@x.com\u00e9"), QString::fromUtf8("agent@x.com\u00c9"),
        false);
    add("accent against plain", QString::fromUtf8("agent@x.com\u00e9"), "agent@x.come", false);
    add("beyond the basic plane", QString::fromUtf8("a\U0001F600@x.com"),
        QString::fromUtf8("a\U0001F600@x.com"), true);
    add("shorter", "agent@x.com", "agent@x.co", false);
    add("null against empty", QVariant(), QString(""), true);
    add("empty against null", QString(""), QVariant(), true);
    add("null against text", QVariant(), "a", false);
    // Keys are compared as stored: a number becomes its text.
    add("number as text", "5", 5, true);
}

// The key check runs on every post: it compares without decoding where it can, and the outcome
// is always QString's, with null the same as "".
void TestTable::uniqueIndexComparesTextsAsQStringDoes() {
    // When the key is taken, Cancel discards the rejected insert, so one record remains. Reposting
    // a record with its own key must succeed. Copying another record's equal key onto it must
    // throw.
    QFETCH(QVariant, stored);
    QFETCH(QVariant, posted);
    QFETCH(bool, taken);
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A1", stored);
    if (taken)
        QVERIFY_THROWS_EXCEPTION(KeyViolation, AddAttendance(t, "E1", "A1", posted));
    else
        AddAttendance(t, "E1", "A1", posted);
    t.Cancel();
    QCOMPARE(t.RecordCount(), taken ? 1 : 2);
    // A record edited keeps its own key, and takes another's only when they are equal.
    QVERIFY(t.Locate("EmailAddress", stored, LocateMode::Exact));
    t.Edit();
    t.FieldByName("EmailAddress").SetValue(stored);
    t.Post();
    if (!taken) {
        QVERIFY(t.Locate("EmailAddress", posted, LocateMode::Exact));
        t.Edit();
        t.FieldByName("EmailAddress").SetValue(stored);
        QVERIFY_THROWS_EXCEPTION(KeyViolation, t.Post());
        t.Cancel();
    }
}

// With Fail the KeyViolation reaches the caller. With Abort a StoreAbort is thrown instead.
void TestTable::postErrorHandlerChoosesOutcome_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("silent");
    QTest::newRow("fail") << int(PostErrorAction::Fail) << false;
    QTest::newRow("abort") << int(PostErrorAction::Abort) << true;
}

// AgentData's second record repeats CardSN "A1", so its post calls the handler with "Key
// violation.". After either outcome the record is still unposted: the Retry handler changes it to
// "A2" and the same Post succeeds.
void TestTable::postErrorHandlerChoosesOutcome() {
    QFETCH(int, action);
    QFETCH(bool, silent);
    Table t(TableDefinitions::AgentData());
    t.CreateDataSet();
    QString seen;
    t.SetOnPostError([&](Cursor&, const QString& error) {
        seen = error;
        return PostErrorAction(action);
    });
    t.Append();
    t.FieldByName("CardSN").SetAsString("A1");
    t.Post();
    t.Append();
    t.FieldByName("CardSN").SetAsString("A1");
    try {
        t.Post();
        QFAIL("post succeeded");
    } catch (const StoreAbort&) {
        QVERIFY(silent);
    } catch (const KeyViolation&) {
        QVERIFY(!silent);
    }
    QCOMPARE(seen, QString("Key violation."));
    // Retry after the handler repaired the record.
    t.SetOnPostError([](Cursor& c, const QString&) {
        c.FieldByName("CardSN").SetAsString("A2");
        return PostErrorAction::Retry;
    });
    t.Post();
    QCOMPARE(t.FieldByName("CardSN").AsString(), QString("A2"));
}

// The clone's filter, edit and append change the shared rows. Meanwhile t keeps record 1 ("A1"),
// fires no AfterScroll, and sees all three records, including the clone's edit.
void TestTable::cloneSharesRowsNotPosition() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A1");
    AddAttendance(t, "E1", "A2");
    t.First();
    int scrolls = 0;
    t.AfterScroll.Add([&](Cursor&) { ++scrolls; });
    auto clone = t.Clone();
    clone->ApplyFilter(Filter::FieldEquals("CardSN", "A2"));
    QCOMPARE(clone->RecordCount(), 1);
    clone->Edit();
    clone->FieldByName("LastName").SetAsString("Smith");
    clone->Post();
    clone->Append();
    clone->FieldByName("CardSN").SetAsString("A2");
    clone->FieldByName("EventID").SetAsString("E9");
    clone->Post();
    // The appended record has CardSN "A2", so it passes the clone's filter and the count becomes
    // 2.
    QCOMPARE(clone->RecordCount(), 2);
    QCOMPARE(scrolls, 0);
    QCOMPARE(t.RecNo(), 1);
    QCOMPARE(t.FieldByName("CardSN").AsString(), QString("A1"));
    QCOMPARE(t.RecordCount(), 3);
    QVERIFY(t.Locate("CardSN", "A2", LocateMode::Exact));
    QCOMPARE(t.FieldByName("LastName").AsString(), QString("Smith"));
}

// On Append, AfterInsert runs before AfterScroll. BeforePost sees the old value, empty for a new
// record. AfterPost handlers run in the order they were added. The value set in AfterInsert is
// kept by the post.
void TestTable::notificationsRunInOrder() {
    Table t(TableDefinitions::Invitations());
    t.CreateDataSet();
    QStringList calls;
    t.AfterInsert().Add([&](Cursor& c) {
        calls << "afterInsert";
        c.FieldByName("Modified").SetAsBoolean(false);
    });
    t.BeforePost().Add([&](Cursor& c) {
        calls << "beforePost:" + c.OldValue("UserName").toString() + ">" +
                     c.FieldByName("UserName").AsString();
    });
    t.AfterPost().Add([&](Cursor&) { calls << "afterPost"; });
    // A handler that goes and brings another: the call it runs in goes on as it began.
    int once = 0;
    // once is set to the id Add returns before the handler first runs, so the handler can remove
    // itself. Its removal and addition take effect only from the second post: the first post still
    // runs "last" and not "added".
    once = t.AfterPost().Add([&](Cursor&) {
        calls << "once";
        t.AfterPost().Remove(once);
        t.AfterPost().Add([&](Cursor&) { calls << "added"; });
    });
    t.AfterPost().Add([&](Cursor&) { calls << "last"; });
    t.AfterScroll.Add([&](Cursor&) { calls << "afterScroll"; });
    t.Append();
    t.FieldByName("UserName").SetAsString("ann");
    t.Post();
    t.Edit();
    t.FieldByName("UserName").SetAsString("bob");
    t.Post();
    QCOMPARE(calls, QStringList({"afterInsert", "afterScroll", "beforePost:>ann", "afterPost", "once", "last",
                                 "beforePost:ann>bob", "afterPost", "last", "added"}));
    QVERIFY(!t.FieldByName("Modified").IsNull());
}

// The handler counts its calls from the start, yet calls is still 0 after fifty posts and a
// reopen, so neither runs it. During Edit the calculated field follows the unposted Notes, and it
// cannot be set by hand.
void TestTable::calculatedFieldsComputedOnRead() {
    Table t(TableDefinitions::Attendance());
    int calls = 0;
    t.SetOnCalcFields([&](CalcRecord& r) {
        ++calls;
        r.SetCalculated("NotesShort", r.AsString("Notes").left(3));
    });
    t.CreateDataSet();
    for (int i = 0; i < 50; ++i)
        AddAttendance(t, "E1", QString("A%1").arg(i));
    t.Reopen();
    QCOMPARE(calls, 0); // reopening computes nothing until a row is read
    t.Edit();
    t.FieldByName("Notes").SetAsString("abcdef");
    QCOMPARE(t.FieldByName("NotesShort").AsString(), QString("abc"));
    t.Post();
    QCOMPARE(t.FieldByName("NotesShort").AsString(), QString("abc"));
    t.Edit();
    QVERIFY_THROWS_EXCEPTION(StoreError, t.FieldByName("NotesShort").SetAsString("x"));
    t.Cancel();
}

// Moving before CreateDataSet, editing an empty table and writing a field outside Edit or Insert
// all throw StoreError.
void TestTable::editingOutsideEditStateFails() {
    Table t(TableDefinitions::Invitations());
    QVERIFY_THROWS_EXCEPTION(StoreError, t.First());
    t.CreateDataSet();
    QVERIFY_THROWS_EXCEPTION(StoreError, t.Edit());
    t.Append();
    t.Post();
    QVERIFY_THROWS_EXCEPTION(StoreError, t.FieldByName("UserName").SetAsString("x"));
}

// Deleting "b" lands on the next record, "c". Deleting "c", the last record, lands on the one
// before it, "a". Deleting the only record leaves Eof with RecNo 0.
void TestTable::deleteMovesToNextRecord() {
    Table t(TableDefinitions::Invitations());
    t.CreateDataSet();
    for (const char* name : {"a", "b", "c"}) {
        t.Append();
        t.FieldByName("UserName").SetAsString(name);
        t.Post();
    }
    t.First();
    t.Next();
    t.Delete();
    QCOMPARE(t.FieldByName("UserName").AsString(), QString("c"));
    t.Delete();
    QCOMPARE(t.FieldByName("UserName").AsString(), QString("a"));
    t.Delete();
    QVERIFY(t.IsEmpty());
    QVERIFY(t.Eof());
    QCOMPARE(t.RecNo(), 0);
}

namespace {
// What a cursor shows, read without moving it.
QList<int> Shown(const Cursor& c) {
    QList<int> ids;
    const int id = c.Def().FieldIndex("AttendanceID");
    for (int i = 0; i < c.RecordCount(); ++i)
        ids << c.ValueAt(i, id).toInt();
    return ids;
}

// A fresh cursor with the same filter and ordering shows what an up-to-date view must.
QList<int> Expected(const Cursor& c) {
    auto fresh = c.Clone();
    fresh->SetIndexName(c.IndexName(), c.IndexDescending());
    if (c.Filtered())
        fresh->ApplyFilter(c.GetFilter());
    return Shown(*fresh);
}
} // namespace

// Three cursors view one table with different orderings and filters. After each of 400 random
// steps, every cursor must show what a fresh cursor built like it shows. Steps 150 to 249 run
// inside a ChangeBatch.
void TestTable::viewsStayOrderedThroughRandomChanges() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    t.SetIndexName("LastName", true);
    t.ApplyFilter(Filter::FieldEquals("EventID", "E1"));
    auto byTime = t.Clone();
    byTime->SetIndexName("UTCCheckIn");
    auto other = t.Clone();
    other->ApplyFilter(Filter::Parse("EventID = 'E2' OR Uploaded = True"));
    QRandomGenerator random(42);
    Cursor* cursors[] = {&t, byTime.get(), other.get()};
    // Part of the changes run in a batch, where views are rebuilt instead of kept in order.
    std::unique_ptr<ChangeBatch> batch;
    for (int step = 0; step < 400; ++step) {
        if (step == 150)
            batch = std::make_unique<ChangeBatch>(t);
        if (step == 250)
            batch.reset();
        Cursor& c = *cursors[random.bounded(3)];
        // AttendanceID numbering starts at 1, so 0 marks that nothing is watched.
        const int watchedId = t.IsEmpty() ? 0 : t.FieldByName("AttendanceID").AsInteger();
        // Values 0 to 3 append, 4 to 8 edit, 9 deletes one record and 10 deletes every record with
        // a random LastName. When the chosen cursor is empty, 9 and 4 to 8 append instead.
        const int op = random.bounded(11);
        if (op == 10) {
            auto doomed = c.Clone();
            doomed->ApplyFilter(Filter::FieldEquals("LastName", QString(QChar('a' + random.bounded(5)))));
            doomed->DeleteAll();
        } else if (op == 9 && !c.IsEmpty()) {
            c.SetRecNo(1 + random.bounded(c.RecordCount()));
            c.Delete();
            // After a single delete the views are checked only on the next step.
            continue;
        } else {
            if (op < 4 || c.IsEmpty()) {
                c.Append();
                c.FieldByName("CardSN").SetAsString(QString::number(step));
            } else {
                c.SetRecNo(1 + random.bounded(c.RecordCount()));
                c.Edit();
            }
            c.FieldByName("EventID").SetAsString(random.bounded(2) ? "E1" : "E2");
            c.FieldByName("LastName").SetAsString(QString(QChar('a' + random.bounded(5))));
            c.FieldByName("UTCCheckIn").SetAsDateTime(random.bounded(20));
            c.FieldByName("Uploaded").SetAsBoolean(random.bounded(2));
            c.Post();
        }
        for (Cursor* cursor : cursors)
            QVERIFY2(Shown(*cursor) == Expected(*cursor),
                     qPrintable(QString("step %1, op %2").arg(step).arg(op)));
        // A change through another cursor leaves the main cursor on its record while it is shown.
        if (&c != &t && watchedId && Shown(t).contains(watchedId))
            QCOMPARE(t.FieldByName("AttendanceID").AsInteger(), watchedId);
    }
}

void TestTable::reopenKeepsItsListOnlyWhileNothingChanged_data() {
    QTest::addColumn<QString>("change");
    for (const char* change :
         {"nothing", "row added", "sort key changed", "row removed", "filter changed", "ordering changed"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// Reopening uses the list built before it again; whatever changes while the table is closed
// (here from a handler that runs as it closes) must still show.
void TestTable::reopenKeepsItsListOnlyWhileNothingChanged() {
    // The times are (i*5)%8, so the four E1 rows hold 5, 7, 1 and 3, and the view reads A5, A7,
    // A1, A3. The row added at 3.5 falls between A7 and A1. The change is made once, from
    // ViewChanged while t is not active, that is, during Reopen. After Reopen the view must match
    // a fresh cursor and stand on record 1.
    QFETCH(QString, change);
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    for (int i = 0; i < 8; ++i)
        AddAttendance(t, i % 2 ? "E1" : "E2", QString("A%1").arg(i), QVariant(), (i * 5) % 8);
    t.SetIndexName("UTCCheckIn");
    t.ApplyFilter(Filter::FieldEquals("EventID", "E1"));
    auto other = t.Clone();
    other->ApplyFilter(Filter::FieldEquals("EventID", "E1"));
    bool changed = false;
    t.ViewChanged.Add([&](Cursor&) {
        if (t.Active() || changed)
            return;
        changed = true;
        if (change == "row added") {
            AddAttendance(*other, "E1", "NEW", QVariant(), 3.5);
        } else if (change == "sort key changed") {
            other->First();
            other->Edit();
            other->FieldByName("UTCCheckIn").SetAsDateTime(20);
            other->Post();
        } else if (change == "row removed") {
            other->First();
            other->Delete();
        } else if (change == "filter changed") {
            t.SetFilter(Filter::FieldEquals("EventID", "E2"));
        } else if (change == "ordering changed") {
            t.SetIndexName("CardSN", true);
        }
    });
    const QList<int> before = Shown(t);
    t.Reopen();
    QVERIFY(changed);
    QCOMPARE(Shown(t), Expected(t));
    if (change == "nothing")
        QCOMPARE(Shown(t), before);
    else
        QVERIFY(Shown(t) != before);
    QCOMPARE(t.RecNo(), 1);
}

// CreateDataSet on the table empties the rows it shares with the clone. The clone, left on its
// last record, becomes empty with null fields, and it sees records added later.
void TestTable::cloneSurvivesTableBeingEmptied() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    AddAttendance(t, "E1", "A1");
    AddAttendance(t, "E1", "A2");
    auto clone = t.Clone();
    clone->Last();
    t.CreateDataSet();
    QVERIFY(clone->IsEmpty());
    QVERIFY(clone->FieldByName("CardSN").IsNull());
    AddAttendance(t, "E1", "A3");
    QCOMPARE(Column(*clone, "CardSN"), QStringList({"A3"}));
}

// A clone of an empty table stands on no record and cannot edit. The clone made while t is on its
// last record starts on its own first record, "A". Its edit does not move t off "B".
void TestTable::freshCloneStandsOnFirstRecord() {
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    auto empty = t.Clone();
    QVERIFY(empty->Eof());
    QVERIFY(empty->Bof());
    QCOMPARE(empty->RecNo(), 0);
    QVERIFY_THROWS_EXCEPTION(StoreError, empty->Edit());
    AddAttendance(t, "E1", "B", QVariant(), 2);
    AddAttendance(t, "E1", "A", QVariant(), 1);
    t.SetIndexName("UTCCheckIn");
    t.Last();
    auto clone = t.Clone();
    QVERIFY(!clone->Eof());
    clone->Edit(); // on the first record of the clone's order
    clone->FieldByName("LastName").SetAsString("first");
    clone->Post();
    QCOMPARE(clone->FieldByName("CardSN").AsString(), QString("A"));
    QCOMPARE(t.FieldByName("CardSN").AsString(), QString("B"));
}

// Thousands of rows under one key (an event's identifier), other keys between them, removals and
// growth: every look-up still finds exactly its rows.
void TestTable::lookupKeepsLongRunsOfOneKeyWhole() {
    // Every third of rows 0 to 4999 is removed from key 42, leaving 3333 rows, and 1000 more are
    // added, making 4333. Each of the 5000 other keys placed between them must still return only
    // its own single row.
    LookupIndex index;
    constexpr quint32 kRows = 5000;
    for (quint32 row = 0; row < kRows; ++row) {
        index.Insert(42, row);
        index.Insert(1000 + row, 100000 + row);
    }
    for (quint32 row = 0; row < kRows; row += 3)
        index.Remove(42, row);
    for (quint32 row = kRows; row < kRows + 1000; ++row)
        index.Insert(42, row);
    QSet<quint32> expected;
    for (quint32 row = 0; row < kRows + 1000; ++row)
        if (row >= kRows || row % 3 != 0)
            expected.insert(row);
    QSet<quint32> found;
    index.ForEach(42, [&found](quint32 row) {
        found.insert(row);
        return true;
    });
    QCOMPARE(found, expected);
    for (quint32 row = 0; row < kRows; ++row) {
        QList<quint32> other;
        index.ForEach(1000 + row, [&other](quint32 r) {
            other << r;
            return true;
        });
        QCOMPARE(other, QList<quint32>{100000 + row});
    }
}

// This defines main. The test functions defined below it are still run, because they are declared
// as private slots of TestTable.
QTEST_GUILESS_MAIN(TestTable)
// A full sync deletes every record at once: the look-ups are emptied whole and must still find,
// and guard, what comes next.
void TestTable::deletingEveryRecordKeepsLookupsWorking() {
    // After DeleteAll through a clone, the old key finds nothing. New records are found, and the
    // unique key still rejects a repeat of E1, A8, a@b.
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    for (int i = 0; i < 50; ++i)
        AddAttendance(t, "E1", QString("A%1").arg(i), "a@b");
    QVERIFY(t.Locate("EventID;CardSN", QVariantList{"E1", "A7"}, LocateMode::Exact));
    auto all = t.Clone();
    all->DeleteAll();
    QVERIFY(t.IsEmpty());
    QVERIFY(!t.Locate("EventID;CardSN", QVariantList{"E1", "A7"}, LocateMode::Exact));
    AddAttendance(t, "E2", "A7", "a@b");
    AddAttendance(t, "E1", "A8", "a@b");
    QVERIFY(t.Locate("EventID;CardSN", QVariantList{"E2", "A7"}, LocateMode::Exact));
    QVERIFY_THROWS_EXCEPTION(KeyViolation, AddAttendance(t, "E1", "A8", "a@b"));
    t.Cancel();
    QCOMPARE(t.RecordCount(), 2);
}

// Many posts through a fresh cursor in a batch: the other cursors are told once, at the end,
// stand on the record they stood on, and show every record in their order.
void TestTable::batchTellsEachCursorOnceAndKeepsItsRecord() {
    // B51 to B99 get times 49 down to 1, so 49 records sort before KEEP at time 50, and KEEP
    // stands at RecNo 50. B50 shares time 50 and sorts after KEEP. The first record is B99 (time
    // 1) and the last is B0 (time 100).
    Table t(TableDefinitions::Attendance());
    t.CreateDataSet();
    t.SetIndexName("UTCCheckIn");
    AddAttendance(t, "E1", "KEEP", QVariant(), 50);
    t.First();
    int told = 0;
    t.ViewChanged.Add([&](Cursor&) { ++told; });
    {
        const ChangeBatch batch(t);
        auto writer = t.Clone();
        for (int i = 0; i < 100; ++i)
            AddAttendance(*writer, "E1", QString("B%1").arg(i), QVariant(), 100 - i);
        QCOMPARE(writer->FieldByName("CardSN").AsString(), QString("B99")); // on its last post
        QCOMPARE(told, 0);
    }
    QCOMPARE(told, 1);
    QCOMPARE(t.FieldByName("CardSN").AsString(), QString("KEEP"));
    QCOMPARE(t.RecNo(), 50);
    const QStringList cards = Column(t, "CardSN");
    QCOMPARE(cards.size(), 101);
    QCOMPARE(cards.first(), QString("B99"));
    QCOMPARE(cards.last(), QString("B0"));
}

void TestTable::lookupsBuiltAtOnceFindWhatRowByRowFind_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("card"); // of the record found; empty: none
    QTest::newRow("event and card") << "EventID;CardSN" << QVariantList{"E2", "c3"} << "C3";
    QTest::newRow("event and accented e-mail")
        << "EventID;EmailAddress" << QVariantList{"E1", "ZOË@MAIL.COM"} << "C4";
    QTest::newRow("card, e-mail and a null")
        << "EventID;CardSN;EmailAddress" << QVariantList{"E1", "C2", ""} << "C2";
    QTest::newRow("event alone") << "EventID" << QVariantList{"E2"} << "C1";
    QTest::newRow("number") << "AttendanceID" << QVariantList{5} << "C4";
    QTest::newRow("no such card") << "EventID;CardSN" << QVariantList{"E1", "C3"} << "";
}

// A table refilled in one batch builds its look-ups once at the end, hashing each field of a
// row once for all of them; they must find what look-ups kept up row by row find.
void TestTable::lookupsBuiltAtOnceFindWhatRowByRowFind() {
    // Both tables prepare the same five look-ups before filling. kept is filled row by row, while
    // refilled is filled through a clone inside a batch. A case-insensitive Locate on each must
    // find the expected card, or nothing when the card is empty.
    QFETCH(QString, keys);
    QFETCH(QVariantList, values);
    QFETCH(QString, card);
    const QStringList keySets{"EventID", "AttendanceID", "EventID;CardSN", "EventID;EmailAddress",
                              "EventID;CardSN;EmailAddress"};
    const auto fill = [](Cursor& attendance) {
        AddAttendance(attendance, "E1", "C0", "ann@mail.com");
        AddAttendance(attendance, "E2", "C1", "bob@mail.com");
        AddAttendance(attendance, "E1", "C2", QVariant());
        AddAttendance(attendance, "E2", "C3", "bob@mail.com");
        AddAttendance(attendance, "E1", "C4", "zoë@mail.com");
    };
    Table kept(TableDefinitions::Attendance());
    Table refilled(TableDefinitions::Attendance());
    for (Table* table : {&kept, &refilled}) {
        table->CreateDataSet();
        for (const QString& keySet : keySets)
            table->PrepareLookup(keySet);
    }
    fill(kept);
    {
        const ChangeBatch batch(refilled);
        auto writer = refilled.Clone();
        fill(*writer);
    }
    for (Table* table : {&kept, &refilled}) {
        const bool found = table->Locate(keys, values, LocateMode::CaseInsensitive);
        QCOMPARE(found, !card.isEmpty());
        if (found)
            QCOMPARE(table->FieldByName("CardSN").AsString(), card);
    }
}

void TestTable::fieldPositionsFollowARenamedField_data() {
    QTest::addColumn<int>("rename"); // 0: none, 1: a new text assigned, 2: the text changed in place
    QTest::newRow("unchanged") << 0;
    QTest::newRow("assigned anew") << 1;
    QTest::newRow("changed in place") << 2;
}

// Positions found once are only checked afterwards, by name: a field renamed in the same list
// is no longer found.
void TestTable::fieldPositionsFollowARenamedField() {
    // The positions are found once and then checked by name on each call. Replacing the name, or
    // changing it in place from "CardSN" to "CardSX", makes CardSN give -1, while Notes keeps its
    // position.
    QFETCH(int, rename);
    TableDef def = TableDefinitions::Attendance();
    FieldPositions positions({"CardSN", "Notes"});
    const std::vector<int> before = positions.In(def);
    QCOMPARE(before, (std::vector<int>{def.FieldIndex("CardSN"), def.FieldIndex("Notes")}));
    QString& name = def.fields[before[0]].name;
    if (rename == 1)
        name = QStringLiteral("CardNo");
    else if (rename == 2)
        name[5] = QLatin1Char('X');
    const std::vector<int> after = positions.In(def);
    QCOMPARE(after, (std::vector<int>{rename == 0 ? before[0] : -1, before[1]}));
}

#include "tst_table.moc"
