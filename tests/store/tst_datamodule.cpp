/*
 * Tests DataModule's table behaviour: which edits mark records Modified, how the current event
 * filters Attendance and Invitations, the Notes refresh driven by Timer1, lookup-table contents
 * and default index orders. init builds a new module over an empty temporary folder and runs
 * LoadTables, CreateIndexes and ActivateTables; cleanup destroys the module so it is gone before
 * the next init replaces that folder. The shared StoreFixtures helpers AddAttendance and Column
 * add attendance rows and read one field from every visible record in order.
 */
#include "ScriptedShell.h"
#include "StoreFixtures.h"

#include "store/DataModule.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Location is set to "Hall" so the "same Location" row can write an unchanged value.
void AddEvent(Table& events, const QString& id) {
    events.Append();
    events.FieldByName("EventID").SetAsString(id);
    events.FieldByName("Name").SetAsString("Event " + id);
    events.FieldByName("Location").SetAsString("Hall");
    events.Post();
}

// The deleted flag lets a test add an invitation that the event filter must hide.
void AddInvitation(Table& invitations, const QString& eventId, const QString& userName,
                   bool deleted = false) {
    invitations.Append();
    invitations.FieldByName("EventID").SetAsString(eventId);
    invitations.FieldByName("UserName").SetAsString(userName);
    invitations.FieldByName("Deleted").SetAsBoolean(deleted);
    invitations.Post();
}

} // namespace

using namespace StoreFixtures;

class TestDataModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newRecordsStartUnmodified();
    void eventEditSetsModifiedForTrackedFields_data();
    void eventEditSetsModifiedForTrackedFields();
    void selectedEventFiltersAttendanceAndInvitations();
    void eventIdHoldingQuoteSelectsOnlyItsRecords();
    void noEventShowsNothing();
    void notesEditMarksModifiedAndRefreshesAttendance();
    void invitationChangeTheSyncSendsMarksModified();
    void lookupTablesFilledInOrder();
    void defaultOrderings();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedShell m_shell;
    // Built in init and reset in cleanup, so each test gets a module with no records.
    std::unique_ptr<DataModule> m_dm;
};

void TestDataModule::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_dm = std::make_unique<DataModule>(m_shell, m_dir->path() + "/");
    QVERIFY(m_dm->LoadTables());
    m_dm->CreateIndexes();
    m_dm->ActivateTables();
}

void TestDataModule::cleanup() {
    m_dm.reset();
}

void TestDataModule::newRecordsStartUnmodified() {
    AddEvent(m_dm->cdsEvents, "E1");
    AddAttendance(m_dm->cdsAttendance, "E1", "A1");
    AddInvitation(m_dm->cdsInvitations, "E1", "ann");
    // Modified must be false, not null, on fresh records of all three tables.
    for (Table* table : {&m_dm->cdsEvents, &m_dm->cdsAttendance, &m_dm->cdsInvitations}) {
        QVERIFY2(!table->FieldByName("Modified").IsNull(), qPrintable(table->TableName()));
        QCOMPARE(table->FieldByName("Modified").AsBoolean(), false);
    }
}

// Only Location, Name, CEHours, RequireInvitation, Deleted and Description mark an event; writing
// the value it already holds does not, and neither does null to false, since AllowSNScan starts
// unset by AddEvent.
void TestDataModule::eventEditSetsModifiedForTrackedFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("modified");
    QTest::newRow("Location") << "Location" << QVariant("Elsewhere") << true;
    QTest::newRow("Name") << "Name" << QVariant("Renamed") << true;
    QTest::newRow("CEHours") << "CEHours" << QVariant(3) << true;
    QTest::newRow("RequireInvitation") << "RequireInvitation" << QVariant(true) << true;
    QTest::newRow("Deleted") << "Deleted" << QVariant(true) << true;
    QTest::newRow("Description") << "Description" << QVariant("About") << true;
    QTest::newRow("Hidden") << "Hidden" << QVariant(true) << false;
    QTest::newRow("Uploaded") << "Uploaded" << QVariant(true) << false;
    QTest::newRow("EventID") << "EventID" << QVariant("E9") << false;
    QTest::newRow("OwnerID") << "OwnerID" << QVariant("O1") << false;
    QTest::newRow("same Location") << "Location" << QVariant("Hall") << false;
    QTest::newRow("null to false") << "AllowSNScan" << QVariant(false) << false;
}

void TestDataModule::eventEditSetsModifiedForTrackedFields() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, modified);
    Table& events = m_dm->cdsEvents;
    AddEvent(events, "E1");
    events.Edit();
    events.FieldByName(field).SetValue(value);
    events.Post();
    QCOMPARE(events.FieldByName("Modified").AsBoolean(), modified);
}

void TestDataModule::selectedEventFiltersAttendanceAndInvitations() {
    AddEvent(m_dm->cdsEvents, "E1");
    AddEvent(m_dm->cdsEvents, "E2");
    AddAttendance(m_dm->cdsAttendance, "E1", "A1");
    AddAttendance(m_dm->cdsAttendance, "E2", "A2");
    AddAttendance(m_dm->cdsAttendance, "E2", "A3");
    AddInvitation(m_dm->cdsInvitations, "E2", "ann");
    AddInvitation(m_dm->cdsInvitations, "E2", "bob", true);
    AddInvitation(m_dm->cdsInvitations, "E1", "cat");
    // Ordering by EventID makes First land on E1 and Next on E2.
    m_dm->cdsEvents.SetIndexName("EventID");
    m_dm->cdsEvents.First();
    QCOMPARE(Column(m_dm->cdsAttendance, "CardSN"), QStringList({"A1"}));
    QCOMPARE(Column(m_dm->cdsInvitations, "UserName"), QStringList({"cat"}));
    m_dm->cdsEvents.Next();
    QCOMPARE(m_dm->cdsAttendance.RecordCount(), 2);
    // E2's deleted invitation for bob is hidden, leaving only ann.
    QCOMPARE(Column(m_dm->cdsInvitations, "UserName"), QStringList({"ann"}));
}

void TestDataModule::eventIdHoldingQuoteSelectsOnlyItsRecords() {
    // The event ID holds quotes and an always-true clause; only its own attendance shows and no
    // invitation, so the ID is compared as a value.
    AddEvent(m_dm->cdsEvents, "X' OR 'a'='a");
    AddAttendance(m_dm->cdsAttendance, "X' OR 'a'='a", "A1");
    AddAttendance(m_dm->cdsAttendance, "other", "A2");
    AddInvitation(m_dm->cdsInvitations, "other", "ann");
    m_dm->cdsEvents.First();
    QCOMPARE(Column(m_dm->cdsAttendance, "CardSN"), QStringList({"A1"}));
    QVERIFY(m_dm->cdsInvitations.IsEmpty());
}

void TestDataModule::noEventShowsNothing() {
    AddAttendance(m_dm->cdsAttendance, "", "A1"); // a record with no event is not shown either
    AddInvitation(m_dm->cdsInvitations, "E1", "ann");
    m_dm->cdsEvents.First();
    QVERIFY(m_dm->cdsEvents.IsEmpty());
    QVERIFY(m_dm->cdsAttendance.IsEmpty());
    QVERIFY(m_dm->cdsInvitations.IsEmpty());
    // With no current event the filter text is "EventID = 0", which matches nothing, not even a
    // record with an empty EventID.
    QCOMPARE(m_dm->cdsAttendance.GetFilter().Text(), QString("EventID = 0"));
}

void TestDataModule::notesEditMarksModifiedAndRefreshesAttendance() {
    AddEvent(m_dm->cdsEvents, "E1");
    Table& attendance = m_dm->cdsAttendance;
    AddAttendance(attendance, "E1", "A1");
    AddAttendance(attendance, "E1", "A2");
    // Exact match positions on A2 so the later check can show the refresh keeps the current
    // record.
    QVERIFY(attendance.Locate("CardSN", "A2", LocateMode::Exact));
    attendance.Edit();
    attendance.FieldByName("LastName").SetAsString("Smith");
    attendance.Post();
    QCOMPARE(attendance.FieldByName("Modified").AsBoolean(), false);
    // LastName is not tracked: no mark and no refresh timer.
    QVERIFY(!m_dm->Timer1()->isActive());

    attendance.Edit();
    attendance.FieldByName("Notes").SetAsString("VIP");
    attendance.Post();
    QCOMPARE(attendance.FieldByName("Modified").AsBoolean(), true);
    // A Notes change marks the record and starts Timer1; when it runs out the attendance refresh
    // keeps A2 current and writes the table, clearing ChangedSinceSave.
    QVERIFY(m_dm->Timer1()->isActive());
    QTRY_VERIFY(!m_dm->Timer1()->isActive());
    QTest::qWait(10);
    QCOMPARE(attendance.FieldByName("CardSN").AsString(), QString("A2"));
    QVERIFY(!attendance.ChangedSinceSave()); // the refresh wrote the table

    // Clearing notes to null is not a change that marks the record.
    attendance.Edit();
    // Reset by hand first, so a true value afterwards could only come from clearing Notes.
    attendance.FieldByName("Modified").SetAsBoolean(false);
    attendance.FieldByName("Notes").Clear();
    attendance.Post();
    QCOMPARE(attendance.FieldByName("Modified").AsBoolean(), false);
    QVERIFY(!m_dm->Timer1()->isActive());
}

// Whatever the sync sends of an invitation marks it, so an uploaded one goes out again.
void TestDataModule::invitationChangeTheSyncSendsMarksModified() {
    AddEvent(m_dm->cdsEvents, "E1");
    Table& invitations = m_dm->cdsInvitations;
    AddInvitation(invitations, "E1", "ann");
    // Edits through the clone reach the same records, as the final emptiness check on invitations
    // shows.
    auto clone = invitations.Clone();
    clone->First();
    clone->Edit();
    clone->FieldByName("Uploaded").SetAsBoolean(true);
    clone->Post();
    // Setting Uploaded alone does not mark the invitation.
    QCOMPARE(clone->FieldByName("Modified").AsBoolean(), false);
    clone->Edit();
    clone->FieldByName("UserName").SetAsString("anne");
    clone->Post();
    QCOMPARE(clone->FieldByName("Modified").AsBoolean(), true);
    clone->Edit();
    clone->FieldByName("Modified").SetAsBoolean(false);
    clone->Post();
    // A manual reset to false stands and is not turned back to true by the Post.
    QCOMPARE(clone->FieldByName("Modified").AsBoolean(), false);
    clone->Edit();
    clone->FieldByName("Deleted").SetAsBoolean(true);
    clone->Post();
    QCOMPARE(clone->FieldByName("Modified").AsBoolean(), true);
    QVERIFY(invitations.IsEmpty()); // deleted invitations leave the list
}

void TestDataModule::lookupTablesFilledInOrder() {
    // Each lookup table lists its values in the order checked below.
    m_dm->FillLookupTables();
    QCOMPARE(Column(m_dm->cdsEventTypes, "EventType"),
             QStringList({"CE Course", "Custom Event", "Meeting", "Open House", "Training"}));
    QCOMPARE(Column(m_dm->cdsAttendanceProcessingTypes, "AttendanceProcessingType"),
             QStringList({"Offline", "Online"}));
    QCOMPARE(Column(m_dm->cdsCheckInMethods, "CheckInMethod"), QStringList({"CardInsertion", "Keyed"}));
}

void TestDataModule::defaultOrderings() {
    QCOMPARE(m_dm->cdsEvents.IndexName(), QString("Event Date"));
    QCOMPARE(m_dm->cdsAttendance.IndexName(), QString("UTCCheckIn"));
    QCOMPARE(m_dm->cdsAgentData.IndexName(), QString("CardSN"));
    QCOMPARE(m_dm->cdsInvitations.IndexName(), QString());
    Table& events = m_dm->cdsEvents;
    // Dates 3, 1 and 2 make the "Event Date" order E2, E3, E1, not insertion order.
    for (const auto& [id, day] : {std::pair{"E1", 3.0}, {"E2", 1.0}, {"E3", 2.0}}) {
        events.Append();
        events.FieldByName("EventID").SetAsString(id);
        events.FieldByName("QvEventUTCDate").SetAsDateTime(day);
        events.Post();
    }
    QCOMPARE(Column(events, "EventID"), QStringList({"E2", "E3", "E1"}));
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
