/*
 * Tests the file-backed table store. Each test gets a fresh temporary folder and opens a table
 * bound to a file in it, changes rows through the cursor, then saves, closes or releases the file.
 * It then checks the result by reading the file with a new table or by querying it with plain SQL.
 * The checks cover values and insertion order surviving a round trip, row numbers that stay unique
 * across reopen, saves that only touch changed rows, files left alone when nothing changed, writes
 * on close, corrupt files that fail to open unchanged, unsaved rows surviving a failed write, and
 * files made without the bookkeeping column.
 */
#include "StoreFixtures.h"

#include "store/StoreError.h"
#include "store/Table.h"
#include "store/TableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace StoreFixtures;

namespace {
// Appends and posts one row for event E1 and leaves the cursor on it; notes defaults to a null
// QVariant, so Notes stays null unless a value is given.
void AddCard(Cursor& t, const QString& cardSN, const QVariant& notes = QVariant()) {
    t.Append();
    t.FieldByName("EventID").SetAsString("E1");
    t.FieldByName("CardSN").SetAsString(cardSN);
    t.FieldByName("Notes").SetValue(notes);
    t.Post();
}

// Moves the cursor from First to Eof, so the list follows whatever filter and index the cursor
// has, and the cursor is left at Eof.
QStringList CardNumbers(Cursor& t) {
    QStringList values;
    for (t.First(); !t.Eof(); t.Next())
        values << t.FieldByName("CardSN").AsString();
    return values;
}
} // namespace

class TestTableFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void roundTripKeepsValuesOrderAndNulls();
    void autoIncrementNeverReusedWithinFile();
    void saveWritesOnlyChangedRows();
    void unchangedTableLeavesFileUntouched();
    void missingFileWrittenAtFirstSaveEvenEmpty();
    void closeWritesChangedTable();
    void unreadableFileFailsToOpen_data();
    void unreadableFileFailsToOpen();
    void unwritableFolderKeepsTableForNextSave();
    void fileIsPlainSqliteWithOurColumns();
    void fileWithoutBookkeepingIsReadAndRewritten();

private:
    // Needs m_dir, which init() sets before each test.
    QString PathOf(const char* name) const { return m_dir->filePath(QLatin1String(name)); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test, so each test starts with an empty folder; replacing the pointer destroys
// the previous QTemporaryDir, which removes its folder.
void TestTableFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestTableFile::roundTripKeepsValuesOrderAndNulls() {
    const QByteArray picture(30000, '\x7f');
    {
        // The block closes before the rereads below, so both writing tables are destroyed before
        // their files are opened again.
        auto events = OpenFile(TableDefinitions::Events(), PathOf("Events.cds"));
        // The ids are not in sorted order, so reading back Z, A, M shows that insertion order is
        // kept rather than an order by EventID.
        for (const char* id : {"Z", "A", "M"}) {
            events->Append();
            events->FieldByName("EventID").SetAsString(id);
            events->FieldByName("Name").SetAsString(QString::fromUtf8("Caf\u00e9 \"night\" 'n' \u2603"));
            events->FieldByName("QvEventUTCDate").SetAsDateTime(41706.75);
            events->FieldByName("CEHours").SetAsInteger(-3);
            events->FieldByName("Hidden").SetAsBoolean(true);
            events->Post();
        }
        events->SaveToFile();
        auto photos = OpenFile(TableDefinitions::AgentData(), PathOf("AgentData.cds"));
        photos->Append();
        photos->FieldByName("CardSN").SetAsString("A000000007");
        photos->FieldByName("Image").SetAsBytes(picture);
        photos->Post();
        photos->SaveToFile();
    }
    auto events = OpenFile(TableDefinitions::Events(), PathOf("Events.cds"));
    QStringList ids;
    for (events->First(); !events->Eof(); events->Next())
        ids << events->FieldByName("EventID").AsString();
    QCOMPARE(ids, QStringList({"Z", "A", "M"}));
    QCOMPARE(events->FieldByName("Name").AsString(), QString::fromUtf8("Caf\u00e9 \"night\" 'n' \u2603"));
    QCOMPARE(events->FieldByName("QvEventUTCDate").AsDateTime(), 41706.75);
    QCOMPARE(events->FieldByName("CEHours").AsInteger(), -3);
    QCOMPARE(events->FieldByName("Hidden").Value(), QVariant(true));
    // Location and Deleted were never set, so they must come back null, not empty or false.
    QVERIFY(events->FieldByName("Location").IsNull());
    QVERIFY(events->FieldByName("Deleted").IsNull());
    auto photos = OpenFile(TableDefinitions::AgentData(), PathOf("AgentData.cds"));
    QCOMPARE(photos->FieldByName("Image").AsBytes(), picture);
    QVERIFY(photos->FieldByName("PhotoURL").IsNull());
}

void TestTableFile::autoIncrementNeverReusedWithinFile() {
    const QString path = PathOf("Attendance.cds");
    {
        auto t = OpenFile(TableDefinitions::Attendance(), path);
        AddCard(*t, "A1");
        AddCard(*t, "A2");
        t->Delete(); // the highest number goes
        t->SaveToFile();
    }
    auto t = OpenFile(TableDefinitions::Attendance(), path);
    AddCard(*t, "A3");
    // After the delete the file holds only number 1, so taking the highest stored number plus one
    // would give 2; getting 3 shows the counter itself is kept in the file.
    QCOMPARE(t->FieldByName("AttendanceID").AsInteger(), 3);
}

void TestTableFile::saveWritesOnlyChangedRows() {
    const QString path = PathOf("Attendance.cds");
    auto t = OpenFile(TableDefinitions::Attendance(), path);
    for (const char* card : {"A1", "A2", "A3", "A4"})
        AddCard(*t, card);
    t->SaveToFile();
    // Another writer marks a row behind our back; a save that does not touch that row keeps the mark.
    QVERIFY(Sql(path, "UPDATE Attendance SET LastName = 'marked' WHERE CardSN = 'A1'"));
    QVERIFY(t->Locate("CardSN", "A2", LocateMode::Exact));
    t->Edit();
    t->FieldByName("LastName").SetAsString("edited");
    t->Post();
    QVERIFY(t->Locate("CardSN", "A3", LocateMode::Exact));
    t->Delete();
    AddCard(*t, "A5");
    t->SaveToFile();
    t->ReleaseFile();

    auto reread = OpenFile(TableDefinitions::Attendance(), path);
    // A3 was deleted and A5 appended at the end, which gives A1, A2, A4, A5.
    QCOMPARE(CardNumbers(*reread), QStringList({"A1", "A2", "A4", "A5"}));
    QVERIFY(reread->Locate("CardSN", "A1", LocateMode::Exact));
    QCOMPARE(reread->FieldByName("LastName").AsString(), QString("marked"));
    QVERIFY(reread->Locate("CardSN", "A2", LocateMode::Exact));
    QCOMPARE(reread->FieldByName("LastName").AsString(), QString("edited"));
}

void TestTableFile::unchangedTableLeavesFileUntouched() {
    const QString path = PathOf("Invitations.cds");
    {
        auto t = OpenFile(TableDefinitions::Invitations(), path);
        t->Append();
        t->FieldByName("UserName").SetAsString("ann");
        t->Post();
    } // closing writes it
    const QByteArray before = ReadAll(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    QVERIFY(!before.isEmpty());
    // Lets the clock move on, so a rewrite would show as a later modification time even if the
    // bytes came out the same.
    QTest::qWait(20);
    auto t = OpenFile(TableDefinitions::Invitations(), path);
    // A table just loaded from an existing file counts as unchanged.
    QVERIFY(!t->ChangedSinceSave());
    t->SaveToFile();
    t->Reopen();
    // Editing to the same value and then cancelling, along with the Reopen and Close around it,
    // must not count as a change.
    t->Edit();
    t->FieldByName("UserName").SetAsString("ann");
    t->Cancel();
    t->Close();
    t->ReleaseFile();
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

void TestTableFile::missingFileWrittenAtFirstSaveEvenEmpty() {
    const QString path = PathOf("Events.cds");
    auto t = OpenFile(TableDefinitions::Events(), path);
    QVERIFY(!QFile::exists(path));
    // A table whose file does not exist yet counts as changed, so the first save creates the file
    // even with no rows.
    QVERIFY(t->ChangedSinceSave());
    t->SaveToFile();
    QVERIFY(QFile::exists(path));
    QVERIFY(!t->ChangedSinceSave());
    // Deleted behind our back: the next save writes it whole again.
    t->ReleaseFile();
    QFile::remove(path);
    // The flag turns true again after the file is removed, with no edit in between, so it depends
    // on the file being present and not only on edits.
    QVERIFY(t->ChangedSinceSave());
    t->Close();
    QVERIFY(QFile::exists(path));
    auto reread = OpenFile(TableDefinitions::Events(), path);
    QVERIFY(reread->IsEmpty());
}

void TestTableFile::closeWritesChangedTable() {
    const QString path = PathOf("Attendance.cds");
    auto t = OpenFile(TableDefinitions::Attendance(), path);
    t->SaveToFile();
    t->ApplyFilter(Filter::FieldEquals("EventID", "E1"));
    // With true here, CardSN is ordered so that A2 comes before A1, as the comparison below
    // expects.
    t->SetIndexName("CardSN", true);
    AddCard(*t, "A1");
    AddCard(*t, "A2");
    t->Reopen(); // the refresh after a check-in
    QCOMPARE(CardNumbers(*t), QStringList({"A2", "A1"}));
    QCOMPARE(t->GetFilter().Text(), QString("EventID = 'E1'"));
    // A second table on the same path already sees both rows, so the Reopen wrote the changed
    // table.
    auto reread = OpenFile(TableDefinitions::Attendance(), path);
    QCOMPARE(reread->RecordCount(), 2);
}

void TestTableFile::unreadableFileFailsToOpen_data() {
    QTest::addColumn<int>("corruption");
    // One data row for each of the four kCorruptions entries, named after the entry and carrying
    // its index.
    for (int i = 0; i < 4; ++i)
        QTest::newRow(kCorruptions[i].name) << i;
}

void TestTableFile::unreadableFileFailsToOpen() {
    QFETCH(int, corruption);
    const QString path = PathOf("Attendance.cds");
    kCorruptions[corruption].write(path, "Attendance");
    const QByteArray before = ReadAll(path);
    {
        Table t(TableDefinitions::Attendance());
        t.SetFileName(path);
        // Opening must throw FileError and leave the table inactive; the comparison after the
        // block also requires the file to be byte-for-byte unchanged.
        QVERIFY_THROWS_EXCEPTION(FileError, t.Open());
        QVERIFY(!t.Active());
    }
    QCOMPARE(ReadAll(path), before);
}

void TestTableFile::unwritableFolderKeepsTableForNextSave() {
    const QString folder = m_dir->filePath("data");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/Attendance.cds";
    auto t = OpenFile(TableDefinitions::Attendance(), path);
    AddCard(*t, "A1", "note");
    t->SaveToFile();
    // A2 exists only in memory; the save above wrote only A1.
    AddCard(*t, "A2");
    // The folder is gone and a plain file stands in its place: nothing can be written there.
    t->ReleaseFile();
    QVERIFY(QDir().rename(folder, folder + ".away"));
    WriteAll(folder, "not a folder");
    QVERIFY_THROWS_EXCEPTION(FileError, t->SaveToFile());
    QVERIFY_THROWS_EXCEPTION(FileError, t->Close());
    // Both failures keep the table open, with both rows and still marked changed, so a later save
    // can write everything.
    QVERIFY(t->Active());
    QCOMPARE(t->RecordCount(), 2);
    QVERIFY(t->ChangedSinceSave());
    QFile::remove(folder);
    QVERIFY(QDir().rename(folder + ".away", folder));
    // Once the folder is back, this save writes A1 and the unsaved A2.
    t->SaveToFile();
    auto reread = OpenFile(TableDefinitions::Attendance(), path);
    QCOMPARE(CardNumbers(*reread), QStringList({"A1", "A2"}));
}

void TestTableFile::fileIsPlainSqliteWithOurColumns() {
    const QString path = PathOf("Invitations.cds");
    {
        auto t = OpenFile(TableDefinitions::Invitations(), path);
        t->Append();
        t->FieldByName("EventID").SetAsString("O'Brien");
        t->Post();
    }
    // Written by our own save, read with plain SQL: one table named like ours, fields in order.
    // A failed CASE evaluates an overflowing abs(), which makes the statement fail.
    const QString expected =
        "EventID,CardSN,UserName,ExternalID,EmailAddress,RegistrationDate,Uploaded,Modified,"
        "Deleted,_attendra_rowkey";
    QVERIFY(
        Sql(path, QString("SELECT CASE WHEN names = '%1' THEN 1 ELSE abs(-9223372036854775808) END FROM "
                          "(SELECT group_concat(name, ',') AS names FROM pragma_table_info('Invitations'))")
                      .arg(expected)));
    // The apostrophe is doubled in the SQL literal, so this checks that the stored value is
    // exactly O'Brien.
    QVERIFY(Sql(path, "SELECT CASE WHEN EventID = 'O''Brien' THEN 1 ELSE abs(-9223372036854775808) END FROM "
                      "Invitations"));
}

void TestTableFile::fileWithoutBookkeepingIsReadAndRewritten() {
    const QString path = PathOf("Invitations.cds");
    // A hand-made file with no _attendra_rowkey column, an Extra column the definition lacks, and
    // Uploaded given once as 1 and once as the text 'true'.
    QVERIFY(Sql(path, "CREATE TABLE Invitations (EventID TEXT, CardSN TEXT, UserName TEXT, ExternalID TEXT, "
                      "EmailAddress TEXT, RegistrationDate TEXT, Uploaded INTEGER, Modified INTEGER, Deleted "
                      "INTEGER, Extra TEXT);"
                      "INSERT INTO Invitations (EventID, UserName, Uploaded) VALUES ('E1', 'ann', 1), ('E1', "
                      "'bob', 'true');"));
    {
        auto t = OpenFile(TableDefinitions::Invitations(), path);
        QCOMPARE(Column(*t, "UserName"), QStringList({"ann", "bob"}));
        t->Last();
        // The second row stored the text 'true', which must still read back as the boolean true.
        QCOMPARE(t->FieldByName("Uploaded").Value(), QVariant(true));
        t->Edit();
        t->FieldByName("UserName").SetAsString("bobby");
        t->Post();
    }
    auto reread = OpenFile(TableDefinitions::Invitations(), path);
    QCOMPARE(Column(*reread, "UserName"), QStringList({"ann", "bobby"}));
    // After the rewrite the defined columns are still in the file, and the select below succeeds
    // only if the bookkeeping column now exists.
    QVERIFY(TableFile::ColumnNames(path, "Invitations").contains("RegistrationDate"));
    QVERIFY(Sql(path, "SELECT _attendra_rowkey FROM Invitations"));
}

QTEST_GUILESS_MAIN(TestTableFile)
#include "tst_tablefile.moc"
