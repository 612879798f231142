/*
 * Tests the event invitation list: card-number checks, creating, editing and deleting invitation
 * records, refusing or reviving duplicate member IDs, and one test driven through the grid view.
 * Each test starts from init, which builds fresh tables holding two events, makes E1 the current
 * event, and counts calls to the show-invitations callback; cleanup frees both. Message boxes land
 * in the shell stub, and confirmations are answered from a queue, so a test queues its answer
 * before it calls the action that asks. Assertions then read the shared invitations table, whose
 * current record is the one the list just worked on.
 */
#include "EventTables.h"
#include "events/InvitationList.h"
#include "events/InvitationsListModel.h"
#include "events/InvitationsView.h"
#include "tracking/CursorTableView.h"
#include "tracking/Identifiers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// A fixed day for AddEvent, so the events do not depend on the clock.
const QDate kToday(2026, 3, 14);
// These texts are compared verbatim with InvitationCardSNProblem and the captured box texts, so
// any change of wording must be mirrored here.
const QString kCheckTyping = QStringLiteral("Invalid CardSN. Check your typing.");
const QString kNineDigits =
    QStringLiteral("Invalid CardSN. A CardSN ends with a 9 digit number. Enter a valid CardSN.");
const QString kOneLetter =
    QStringLiteral("Invalid CardSN. A CardSN starts with a single letter. Enter a valid CardSN.");
const QString kTenLong =
    QStringLiteral("Invalid CardSN. A CardSN is 10 characters long. Enter a valid CardSN.");

// Inserts through a Clone of the invitations table, so tests that need a particular current record
// call First, Last or Locate afterwards; bDeleted defaults to false, giving a live record.
void AddInvitee(EventTables& tables, const QString& sEventID, const QString& sCardSN,
                const QString& sExternalID, bool bUploaded, bool bDeleted = false) {
    AddRecord(*tables.dm.cdsInvitations.Clone(), {{"EventID", sEventID},
                                                  {"CardSN", sCardSN},
                                                  {"ExternalID", sExternalID},
                                                  {"Uploaded", bUploaded},
                                                  {"Deleted", bDeleted}});
}

} // namespace

// Test slots that end in _data feed rows to the slot of the same name without the suffix.
class TestInvitations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cardSNChecks_data();
    void cardSNChecks();
    void refusedCardIsDroppedAndShown();
    void newInvitationBelongsToTheEvent();
    void deleteUploadedMarksLocalRemoves();
    void deleteAllMarksUploadedRemovesLocal();
    void duplicateMemberIDRefusedOrRevived();
    void gridEditsPassTheRules();
    void noCardIsStoredAsNone_data();
    void noCardIsStoredAsNone();
    void tooLongValueIsRefusedWhole_data();
    void tooLongValueIsRefusedWhole();
    void editOfUploadedInvitationGoesToTheSync_data();
    void editOfUploadedInvitationGoesToTheSync();

private:
    // The same table the list edits, so a check reads the record the list left current.
    Table& Invitations() { return m_tables->dm.cdsInvitations; }

    EventTables* m_tables = nullptr;
    InvitationList* m_list = nullptr;
    // Counts calls to the show-invitations callback; each refused entry is expected to raise it
    // exactly once.
    int m_shownInvitations = 0;
};

void TestInvitations::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    m_tables->AddEvent(QStringLiteral("E2"), QStringLiteral("Other"), kToday, {});
    // E2 was added after E1, so E1 is located again to make it current; new invitations take its
    // EventID, and deleteAllMarksUploadedRemovesLocal relies on E2's records being left alone.
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("E1"), LocateMode::Exact));
    m_list = new InvitationList(m_tables->dm, m_tables->shell);
    // Reset before the callback is installed, because init runs before every test function.
    m_shownInvitations = 0;
    m_list->SetShowInvitations([this] { ++m_shownInvitations; });
}

void TestInvitations::cleanup() {
    // The list is deleted first because it was built on the tables' dm and shell.
    delete m_list;
    delete m_tables;
}

// An empty problem means the value is accepted. Traced rows: A000000008 has the right shape, but 8
// is not a multiple of 7, so it gets the typing message, while 7 and 14 pass. A000000000 fails the
// nine-digit rule first. 0000000007 has no leading letter. A nine-character value fails the length
// rule. Lower case, surrounding blanks, NONE, None and empty are all accepted.
void TestInvitations::cardSNChecks_data() {
    QTest::addColumn<QString>("cardSN");
    QTest::addColumn<QString>("problem");
    QTest::newRow("lower-case letter") << "a000000007" << QString();
    QTest::newRow("blanks around") << " A000000014 " << QString();
    QTest::newRow("NONE") << "NONE" << QString();
    QTest::newRow("None") << "None" << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("not a multiple of 7") << "A000000008" << kCheckTyping;
    QTest::newRow("zero") << "A000000000" << kNineDigits;
    QTest::newRow("ten digits") << "0000000007" << kOneLetter;
    QTest::newRow("short") << "A00000007" << kTenLong;
    QTest::newRow("letters inside") << "A0000X0007" << kNineDigits;
    // Signs, blanks and hexadecimal forms are no nine-digit number.
    QTest::newRow("hexadecimal") << "A$00000007" << kNineDigits;
    QTest::newRow("sign") << "A+00000007" << kNineDigits;
}

void TestInvitations::cardSNChecks() {
    QFETCH(QString, cardSN);
    QFETCH(QString, problem);
    // Each row is checked directly against the free function, without a record or a box.
    QCOMPARE(InvitationCardSNProblem(cardSN), problem);
}

// A refused value shows an error box, reshows the list once, cancels the edit back to Browse and
// leaves CardSN blank. The same record then accepts a valid number.
void TestInvitations::refusedCardIsDroppedAndShown() {
    m_list->DoNewInvitation();
    QCOMPARE(m_list->SetInvitationField(QStringLiteral("CardSN"), QStringLiteral("A000000008")),
             InvitationEntry::Refused);
    QCOMPARE(m_tables->shell.BoxTexts(), QStringList{"Attendra|" + kCheckTyping});
    QCOMPARE(m_tables->shell.boxes.first().type, MsgDlgType::mtError);
    QCOMPARE(m_shownInvitations, 1);
    QCOMPARE(Invitations().State(), DataSetState::Browse);
    QCOMPARE(Invitations().FieldByName("CardSN").AsString(), QString());
    // Accepted as typed: the check reads it upper-cased.
    QCOMPARE(m_list->SetInvitationField(QStringLiteral("CardSN"), QStringLiteral("a000000007")),
             InvitationEntry::Stored);
    // Stored exactly as typed; only the check upper-cases it.
    QCOMPARE(Invitations().FieldByName("CardSN").AsString(), QStringLiteral("a000000007"));
}

// A new record starts in the current event with Uploaded, Deleted and Modified all false.
void TestInvitations::newInvitationBelongsToTheEvent() {
    m_list->DoNewInvitation();
    QCOMPARE(Invitations().RecordCount(), 1);
    QCOMPARE(Invitations().FieldByName("EventID").AsString(), QStringLiteral("E1"));
    for (const char* flag : {"Uploaded", "Deleted", "Modified"})
        QVERIFY2(!Invitations().FieldByName(QLatin1String(flag)).AsBoolean(), flag);
    // Left blank, it goes again.
    m_list->DiscardIfBlank();
    // With no value entered, DiscardIfBlank removes the record, so the table ends empty.
    QVERIFY(Invitations().IsEmpty());
}

// M1 is uploaded, while M2 and M3 exist only locally; First makes M1 current. Answering No leaves
// all three records in place.
void TestInvitations::deleteUploadedMarksLocalRemoves() {
    AddInvitee(*m_tables, "E1", "A000000007", "M1", true);
    AddInvitee(*m_tables, "E1", "A000000014", "M2", false);
    AddInvitee(*m_tables, "E1", "", "M3", false);
    Invitations().First();
    m_tables->shell.QueueAnswer(mrNo);
    m_list->DoDeleteInvitation();
    QCOMPARE(Invitations().RecordCount(), 3);
    m_tables->shell.QueueAnswer(mrYes);
    m_list->DoDeleteInvitation();
    QCOMPARE(
        m_tables->shell.BoxTexts().last(),
        QStringLiteral("Delete Invitation|Are you sure that you wish to delete the invitation for CardSN: "
                       "\nA000000007?"));
    // The confirmation defaults to Cancel, so pressing Enter does not delete.
    QCOMPARE(m_tables->shell.boxes.last().defaultButton, mbCancel);
    // Hidden from the view, kept for the sync.
    QCOMPARE(Invitations().RecordCount(), 2);
    // The count drops to 2, yet AllValues still returns three rows: the uploaded record stays in
    // the table, marked Deleted and Modified, for the sync to send.
    QCOMPARE(m_tables->AllValues(Invitations(), "Deleted"), (QStringList{"True", "False", "False"}));
    QCOMPARE(m_tables->AllValues(Invitations(), "Modified"), (QStringList{"True", "False", "False"}));
    // A local one goes at once; without a card number nobody is asked.
    m_tables->shell.Clear();
    QVERIFY(Invitations().Locate("ExternalID", QStringLiteral("M3"), LocateMode::Exact));
    m_list->DoDeleteInvitation();
    // M3 has no card number, so it is removed without any box; M1 and M2 remain.
    QVERIFY(m_tables->shell.boxes.isEmpty());
    QCOMPARE(m_tables->AllValues(Invitations(), "ExternalID"), (QStringList{"M1", "M2"}));
}

// Three E1 records (two uploaded, one local) plus one in E2. Cancel keeps everything; the count of
// 3 covers E1 only.
void TestInvitations::deleteAllMarksUploadedRemovesLocal() {
    AddInvitee(*m_tables, "E1", "A000000007", "M1", true);
    AddInvitee(*m_tables, "E1", "", "M2", true);
    AddInvitee(*m_tables, "E1", "A000000014", "M3", false);
    AddInvitee(*m_tables, "E2", "A000000021", "M4", false);
    m_tables->shell.QueueAnswer(mrCancel);
    m_list->DoDeleteAllInvitations();
    QCOMPARE(Invitations().RecordCount(), 3);
    m_tables->shell.QueueAnswer(mrYes);
    m_list->DoDeleteAllInvitations();
    QCOMPARE(
        m_tables->shell.BoxTexts().last(),
        QStringLiteral("Delete Invitation|Are you sure that you wish to delete all the invitations for Open "
                       "house?"));
    QVERIFY(Invitations().IsEmpty());
    // Uploaded ones, with or without a card, wait for the sync; the other event is untouched.
    QCOMPARE(m_tables->AllValues(Invitations(), "ExternalID"), (QStringList{"M1", "M2", "M4"}));
    QCOMPARE(m_tables->AllValues(Invitations(), "Deleted"), (QStringList{"True", "True", "False"}));
    QCOMPARE(m_tables->AllValues(Invitations(), "Modified"), (QStringList{"True", "True", "False"}));
}

// M1 is live, M2 is uploaded and deleted, and M9 belongs to E2. A new E1 record given M1 is
// refused with an Insert Error box.
void TestInvitations::duplicateMemberIDRefusedOrRevived() {
    AddInvitee(*m_tables, "E1", "A000000007", "M1", true);
    AddInvitee(*m_tables, "E1", "A000000014", "M2", true, true);
    AddInvitee(*m_tables, "E2", "", "M9", false);
    m_list->DoNewInvitation();
    QCOMPARE(m_list->SetInvitationField(QStringLiteral("ExternalID"), QStringLiteral("M1")),
             InvitationEntry::Refused);
    QCOMPARE(m_tables->shell.BoxTexts(), QStringList{"Insert Error.|Error. Duplicate ExternalID: M1"});
    QCOMPARE(m_shownInvitations, 1);
    // The same member ID in another event is no duplicate.
    Invitations().Last();
    QCOMPARE(m_list->SetInvitationField(QStringLiteral("ExternalID"), QStringLiteral("M9")),
             InvitationEntry::Stored);
    // A deleted one comes back instead of a second record.
    m_list->DoNewInvitation();
    m_tables->shell.Clear();
    // M2 matches the deleted record, so that record is brought back and the blank new record is
    // left alone.
    QCOMPARE(m_list->SetInvitationField(QStringLiteral("ExternalID"), QStringLiteral("M2")),
             InvitationEntry::Revived);
    QVERIFY(m_tables->shell.boxes.isEmpty());
    // The five rows trace as M1, the revived M2, M9 in E2, the E1 record set to M9, and the blank
    // record from the second DoNewInvitation.
    QCOMPARE(m_tables->AllValues(Invitations(), "ExternalID"), (QStringList{"M1", "M2", "M9", "M9", ""}));
    QVERIFY(!m_tables->AllValues(Invitations(), "Deleted").contains("True"));
    QVERIFY(Invitations().Locate("ExternalID", QStringLiteral("M2"), LocateMode::Exact));
    // The revived record keeps Uploaded and gains Modified, so the next sync sends it again.
    QVERIFY(Invitations().FieldByName("Modified").AsBoolean());
    QVERIFY(Invitations().FieldByName("Uploaded").AsBoolean());
}

// Drives the real view: rows added after show appear in the model, and column 3 of the model edits
// UserName.
void TestInvitations::gridEditsPassTheRules() {
    InvitationsView view(m_tables->dm, *m_list);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    AddInvitee(*m_tables, "E1", "A000000007", "M1", false);
    InvitationsListModel& model = view.Model();
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(model.setData(model.index(0, 3), QStringLiteral("jdoe")));
    QCOMPARE(Invitations().FieldByName("UserName").AsString(), QStringLiteral("jdoe"));

    // A new row opens for typing; a refused number comes back in the cell to be mended.
    QTest::mouseClick(view.btnNewInvitation, Qt::LeftButton);
    QCOMPARE(model.rowCount(), 2);
    // The focused line edit is looked up afresh each time rather than kept, since the focused
    // widget can change between steps.
    const auto editor = [&view] { return qobject_cast<QLineEdit*>(view.sgInvitations->focusWidget()); };
    QVERIFY(editor());
    QTest::keyClicks(editor(), QStringLiteral("A000000008"));
    QTest::keyClick(editor(), Qt::Key_Return);
    // QTRY waits for the commit on Return and the box it raises, which happen through queued
    // events.
    QTRY_COMPARE(m_tables->shell.BoxTexts(), QStringList{"Attendra|" + kCheckTyping});
    // After the refusal the editor is open again, still holding the typed text, and no row was
    // added or lost.
    QTRY_VERIFY(editor() && editor()->text() == QStringLiteral("A000000008"));
    QCOMPARE(model.rowCount(), 2);
    editor()->setText(QStringLiteral("A000000014"));
    QTest::keyClick(editor(), Qt::Key_Return);
    // The corrected number is stored, so the two cards are the earlier A000000007 and the new
    // A000000014.
    QTRY_COMPARE(m_tables->AllValues(Invitations(), "CardSN"), (QStringList{"A000000007", "A000000014"}));

    // A new row left empty goes again.
    QTest::mouseClick(view.btnNewInvitation, Qt::LeftButton);
    QVERIFY(editor());
    // Escape on a new empty row drops it, bringing the model back to two rows.
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_COMPARE(model.rowCount(), 2);
}

// Any spelling of none, in any case and with surrounding blanks, and an empty value are all stored
// as None; a real card is kept as typed, lower case included.
void TestInvitations::noCardIsStoredAsNone_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("none") << "none"
                          << "None";
    QTest::newRow("NONE") << "NONE"
                          << "None";
    QTest::newRow("blanks around nOnE") << " nOnE "
                                        << "None";
    QTest::newRow("empty") << ""
                           << "None";
    QTest::newRow("card as typed") << "a000000007"
                                   << "a000000007";
}

void TestInvitations::noCardIsStoredAsNone() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // Edits an existing record, made current by First.
    AddInvitee(*m_tables, "E1", "A000000014", "M1", false);
    Invitations().First();
    QCOMPARE(m_list->SetInvitationField(QStringLiteral("CardSN"), typed), InvitationEntry::Stored);
    QCOMPARE(Invitations().FieldByName("CardSN").AsString(), stored);
}

void TestInvitations::tooLongValueIsRefusedWhole_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");
    // Cut to 10 characters it would be A000000007: another member's card.
    QTest::newRow("card") << "CardSN"
                          << "A0000000071"
                          << "Line 2: The CardSN A0000000071 is longer than 10 characters.";
    // 31 characters, one over the 30 allowed for ExternalID.
    QTest::newRow("member ID") << "ExternalID" << QString(31, QLatin1Char('7'))
                               << "Line 2: The ExternalID " + QString(31, QLatin1Char('7')) +
                                      " is longer than 30 characters.";
}

void TestInvitations::tooLongValueIsRefusedWhole() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    AddInvitee(*m_tables, "E1", "A000000014", "M1", false);
    AddInvitee(*m_tables, "E1", "A000000021", "M2", false);
    Invitations().Last();
    QCOMPARE(m_list->SetInvitationField(field, value), InvitationEntry::Refused);
    QCOMPARE(m_tables->shell.BoxTexts(), QStringList{"Attendra|" + problem});
    QCOMPARE(m_shownInvitations, 1);
    QCOMPARE(Invitations().State(), DataSetState::Browse);
    // The refusal leaves both records exactly as they were, and the table back in Browse.
    QCOMPARE(m_tables->AllValues(Invitations(), "CardSN"), (QStringList{"A000000014", "A000000021"}));
    QCOMPARE(m_tables->AllValues(Invitations(), "ExternalID"), (QStringList{"M1", "M2"}));
}

// Every field the sync sends: an edit of an uploaded invitation must go out with the next sync.
void TestInvitations::editOfUploadedInvitationGoesToTheSync_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("modified");
    QTest::newRow("card") << "CardSN"
                          << "A000000021" << true;
    QTest::newRow("member ID") << "ExternalID"
                               << "M9" << true;
    QTest::newRow("e-mail") << "EmailAddress"
                            << "ann@x.test" << true;
    QTest::newRow("user name") << "UserName"
                               << "ann" << true;
    QTest::newRow("registration date") << "RegistrationDate"
                                       << "1/2/2026" << true;
    // Writing the card the record already has leaves Modified false, so only a real change marks
    // the record.
    QTest::newRow("the same card again") << "CardSN"
                                         << "A000000014" << false;
}

void TestInvitations::editOfUploadedInvitationGoesToTheSync() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, modified);
    AddInvitee(*m_tables, "E1", "A000000014", "M1", true);
    Invitations().First();
    // Uploaded without pending changes, so any Modified seen afterwards comes from this edit.
    QVERIFY(!Invitations().FieldByName("Modified").AsBoolean());
    QCOMPARE(m_list->SetInvitationField(field, value), InvitationEntry::Stored);
    QCOMPARE(Invitations().FieldByName(field).AsString(), value);
    // The value is stored as given, and Modified follows the row's expectation.
    QCOMPARE(Invitations().FieldByName("Modified").AsBoolean(), modified);
}

QTEST_MAIN(TestInvitations)
#include "tst_invitations.moc"
