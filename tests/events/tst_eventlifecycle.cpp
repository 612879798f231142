/*
 * Tests EventLifecycle, which names and creates events, deletes the current event and clears all
 * events. It works on EventTables' data module, a scripted shell, a ScriptedSync server and a
 * FixedClock. Each test seeds rows, queues message-box answers, runs one operation, then checks
 * box texts, recorded sync calls and the rows left. Deleting an uploaded event and clearing with
 * pending records both go through the sync server. The test sets whether a sync succeeds, and
 * ScriptedSync can also clear every pending flag as a complete upload would.
 */
#include "EventTables.h"
#include "FakeServer.h"
#include "FixedClock.h"
#include "events/EventLifecycle.h"
#include "tracking/EventsListModel.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace {
// The one day used for both the clock and the seeded events, so dates the code stamps from the
// clock can be compared with DateToDayCount.
const QDate kToday(2026, 3, 14);

// A server whose syncs succeed when told to; a success can mark every record as taken by the server.
class ScriptedSync : public FakeServer {
public:
    // Installs the FakeServer sync hook: it optionally marks everything sent, then reports
    // succeed. By default a sync fails and changes nothing.
    explicit ScriptedSync(DataModule& dm) : m_dm(dm) {
        onSync = [this] {
            if (markAllSent)
                MarkAllSent();
            return succeed;
        };
    }

    bool succeed = false;
    bool markAllSent = false;

private:
    // Walks a cloned cursor over each table rather than the table itself, setting Uploaded and
    // clearing Modified on every row, as a sync that sent everything would leave them.
    void MarkAllSent() {
        for (Table* table : {&m_dm.cdsEvents, &m_dm.cdsAttendance, &m_dm.cdsInvitations}) {
            auto cursor = table->Clone();
            for (cursor->First(); !cursor->Eof(); cursor->Next()) {
                cursor->Edit();
                cursor->FieldByName(QStringLiteral("Uploaded")).SetAsBoolean(true);
                cursor->FieldByName(QStringLiteral("Modified")).SetAsBoolean(false);
                cursor->Post();
            }
        }
    }
    // Refers to the data module owned by EventTables, so cleanup deletes the sync before the
    // tables.
    DataModule& m_dm;
};

using Flags = EventTables::EventFlags;
} // namespace

class TestEventLifecycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void nextEventName_data();
    void nextEventName();
    void temporaryIdentifierFillsGaps();
    void newEventsGetNewEventValues();
    void hidingAnEventDoesNotMarkItModified();
    void deleteDeclinedChangesNothing_data();
    void deleteDeclinedChangesNothing();
    void deleteLocalEventTakesItsAttendanceAndInvitations();
    void deleteLocalEventWithoutAttendanceAsksOnce();
    void deleteUploadedEventSyncs();
    void deleteUploadedEventRestoredWhenSyncFails();
    void clearWithNothingShownAborts();
    void clearWithNothingPending();
    void clearWithPendingRecords_data();
    void clearWithPendingRecords();

private:
    EventTables* m_tables = nullptr;
    ScriptedSync* m_sync = nullptr;
    EventLifecycle* m_lifecycle = nullptr;
    // The fixed time lets NewEvent's stored date be predicted exactly.
    FixedClock m_clock{QDateTime(kToday, QTime(9, 30))};
};

// QVERIFY stops the test if the tables failed to load. The sync and the lifecycle are then built
// on the loaded data module, in that order.
void TestEventLifecycle::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    m_sync = new ScriptedSync(m_tables->dm);
    m_lifecycle = new EventLifecycle(m_tables->dm, m_tables->shell, *m_sync, m_clock);
}

void TestEventLifecycle::cleanup() {
    delete m_lifecycle;
    delete m_sync;
    delete m_tables;
}

// The rows show the numbering rule: a name counts when it matches "new event" in any case,
// followed by optional spaces and a number. The bare name counts as 1, and any other suffix is
// ignored. The result is the highest count plus one, or the bare name when nothing counts. For
// example, "New Event" and "New Event2" give 1 and 2, so the result is "New Event3".
void TestEventLifecycle::nextEventName_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no events") << QStringList() << "New Event";
    QTest::newRow("other names only") << QStringList{"Board meeting"} << "New Event";
    QTest::newRow("bare name counts as 1") << QStringList{"New Event"} << "New Event2";
    QTest::newRow("two") << QStringList{"New Event", "New Event2"} << "New Event3";
    QTest::newRow("letters count as -1") << QStringList{"New Event5", "new eventX"} << "New Event6";
    QTest::newRow("leading space allowed") << QStringList{"New Event 7"} << "New Event8";
    QTest::newRow("only non-numbers") << QStringList{"New Event7a"} << "New Event";
    QTest::newRow("case ignored") << QStringList{"NEW EVENT3"} << "New Event4";
}

void TestEventLifecycle::nextEventName() {
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    // Only the names vary; IDs E0, E1 and so on just keep the rows distinct.
    for (int i = 0; i < names.size(); ++i)
        m_tables->AddEvent(QStringLiteral("E%1").arg(i), names.at(i), kToday, {});
    QCOMPARE(m_lifecycle->GetNextEventName(), expected);
}

// A temporary ID takes the lowest free TEMPn. TEMP2 and TEMP3 leave TEMP1 free, even though TEMP3
// carries flags. Once TEMP1 is added, 1 to 3 are taken and TEMP4 follows.
void TestEventLifecycle::temporaryIdentifierFillsGaps() {
    QCOMPARE(m_lifecycle->NextTemporaryEventID(), QStringLiteral("TEMP1"));
    m_tables->AddEvent(QStringLiteral("TEMP2"), QStringLiteral("A"), kToday, {});
    m_tables->AddEvent(QStringLiteral("TEMP3"), QStringLiteral("B"), kToday, Flags{false, false, true, true});
    QCOMPARE(m_lifecycle->NextTemporaryEventID(), QStringLiteral("TEMP1"));
    m_tables->AddEvent(QStringLiteral("TEMP1"), QStringLiteral("C"), kToday, {});
    QCOMPARE(m_lifecycle->NextTemporaryEventID(), QStringLiteral("TEMP4"));
    // A deleted event that is still on the server keeps counting for the name.
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("New Event9"), kToday,
                       Flags{true, true, true, false});
    // S2 differs from S1 only in its first flag. The expected New Event10 shows that S1's 9 counts
    // while S2's 12 does not.
    m_tables->AddEvent(QStringLiteral("S2"), QStringLiteral("New Event12"), kToday,
                       Flags{false, true, true, false});
    QCOMPARE(m_lifecycle->GetNextEventName(), QStringLiteral("New Event10"));
}

// The second NewEvent leaves its own row current as TEMP2 and "New Event2". This shows both the ID
// and the name see the first new row. The first row is then located to check every default value.
void TestEventLifecycle::newEventsGetNewEventValues() {
    m_lifecycle->NewEvent();
    m_lifecycle->NewEvent();
    Table& events = m_tables->dm.cdsEvents;
    QCOMPARE(events.FieldByName("EventID").AsString(), QStringLiteral("TEMP2"));
    QCOMPARE(events.FieldByName("Name").AsString(), QStringLiteral("New Event2"));
    QVERIFY(events.Locate("EventID", QStringLiteral("TEMP1"), LocateMode::Exact));
    const QList<QPair<QString, QVariant>> expected = {
        {"Name", "New Event"},
        {"QvEventType", "Open House"},
        {"RegistrationType", "Open"},
        {"AttendanceProcessingType", "Online"},
        {"AllowSNScan", true},
        {"QvEventUTCDate", DateToDayCount(kToday)},
        {"RecordCheckout", false},
        {"CEHours", 0},
        {"RequirePINVerification", false},
        {"DisplayPhotos", true},
        {"Hidden", false},
        {"RequireInvitation", false},
        {"Uploaded", false},
        {"Deleted", false},
        {"Modified", true},
    };
    // Each field is checked separately, and its name is printed on failure, so a wrong default is
    // named directly.
    for (const auto& [field, value] : expected)
        QVERIFY2(events.FieldByName(field).Value() == value, qPrintable(field));
    for (const char* field : {"OwnerID", "AssocID", "Location", "ExternalID", "Description"})
        QVERIFY2(events.FieldByName(QLatin1String(field)).IsNull(), field);
    // The sync reminder box is shown when an event is added; its text is compared whole.
    QCOMPARE(m_tables->shell.BoxTexts().first(),
             QStringLiteral(
                 "Attendra|If you are syncing your Events, remember to do so before adding another Event."));
    // Reopening wrote the table.
    QVERIFY(QFileInfo::exists(m_tables->dir.filePath(QStringLiteral("Events.cds"))));
}

// Hidden is set straight through the table on an uploaded event, and Modified stays false. Clear
// therefore finds nothing pending and asks only its plain confirmation, which is declined.
void TestEventLifecycle::hidingAnEventDoesNotMarkItModified() {
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    Table& events = m_tables->dm.cdsEvents;
    QVERIFY(events.Locate("EventID", QStringLiteral("S1"), LocateMode::Exact));
    events.Edit();
    events.FieldByName("Hidden").SetAsBoolean(true);
    events.Post();
    QVERIFY(!events.FieldByName("Modified").AsBoolean());
    m_tables->shell.QueueAnswer(mrNo);
    m_lifecycle->DoClearEvents();
    QCOMPARE(
        m_tables->shell.BoxTexts(),
        QStringList{
            "Clear Events|Are you sure that you wish to clear the events? You can sync to restore them."});
}

// Each row declines at a later box: Cancel at the first confirmation, No at the attendance count,
// and No at the sync prompt. The sync prompt only appears for an uploaded event and ends with
// "Delete aborted.". The count of 2 matches the two attendance rows seeded below.
void TestEventLifecycle::deleteDeclinedChangesNothing_data() {
    QTest::addColumn<bool>("uploaded");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("boxes");
    const QString sure =
        QStringLiteral("Delete Event|Are you sure that you wish to delete the event 'Open house'?");
    const QString attendances =
        QStringLiteral("Delete Attendances|The selected event has 2 attendance records. Are you sure?");
    QTest::newRow("first confirmation") << false << QList<int>{mrCancel} << QStringList{sure};
    QTest::newRow("attendance confirmation")
        << false << QList<int>{mrYes, mrNo} << QStringList{sure, attendances};
    QTest::newRow("sync declined")
        << true << QList<int>{mrYes, mrYes, mrNo}
        << QStringList{
               sure, attendances,
               "Sync Required|You must sync the records to delete the uploaded event from the server.\r\n"
               "Do you wish to sync the records now?",
               "Sync Required|Delete aborted."};
}

// After any refusal the event is not marked deleted, both attendance rows remain, and no sync is
// attempted.
void TestEventLifecycle::deleteDeclinedChangesNothing() {
    QFETCH(bool, uploaded);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, boxes);
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday,
                       Flags{uploaded, false, false, false});
    m_tables->AddAttendance({"E1", "A000000007", "Smith"});
    m_tables->AddAttendance({"E1", "A000000014", "Jones"});
    for (int answer : answers)
        m_tables->shell.QueueAnswer(answer);
    m_lifecycle->DoDeleteEvent();
    QCOMPARE(m_tables->shell.BoxTexts(), boxes);
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsEvents, "Deleted"), QStringList{"False"});
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsAttendance, "EventID").size(), 2);
    QVERIFY(m_sync->calls.isEmpty());
}

// The event is located so DoDeleteEvent acts on TEMP1. It was never uploaded, so two Yes answers
// remove it outright with its attendance and invitation rows. OTHER's rows stay, and a save is
// scheduled on tmrSave instead of syncing.
void TestEventLifecycle::deleteLocalEventTakesItsAttendanceAndInvitations() {
    m_tables->AddEvent(QStringLiteral("OTHER"), QStringLiteral("Other"), kToday.addDays(-1), {});
    m_tables->AddEvent(QStringLiteral("TEMP1"), QStringLiteral("Local"), kToday, {});
    m_tables->AddAttendance({"TEMP1", "A000000007", "Smith"});
    m_tables->AddAttendance({"OTHER", "A000000014", "Jones"});
    m_tables->AddInvitation(QStringLiteral("TEMP1"), QStringLiteral("A000000021"));
    m_tables->AddInvitation(QStringLiteral("OTHER"), QStringLiteral("A000000028"));
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("TEMP1"), LocateMode::Exact));
    m_tables->shell.QueueAnswer(mrYes);
    m_tables->shell.QueueAnswer(mrYes);
    m_lifecycle->DoDeleteEvent();
    QCOMPARE(m_tables->shell.boxes.size(), 2);
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsEvents, "EventID"), QStringList{"OTHER"});
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsAttendance, "EventID"), QStringList{"OTHER"});
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsInvitations, "EventID"), QStringList{"OTHER"});
    QVERIFY(m_tables->dm.tmrSave()->isActive());
}

// Without attendance, the attendance box is skipped, so a single Yes removes the event.
void TestEventLifecycle::deleteLocalEventWithoutAttendanceAsksOnce() {
    m_tables->AddEvent(QStringLiteral("TEMP1"), QStringLiteral("Local"), kToday, {});
    m_tables->shell.QueueAnswer(mrYes);
    m_lifecycle->DoDeleteEvent();
    QCOMPARE(m_tables->shell.boxes.size(), 1);
    QVERIFY(m_tables->dm.cdsEvents.IsEmpty());
}

// An uploaded event with no attendance asks for confirmation and then the sync prompt; both are
// answered Yes. A single sync is recorded with the current event selected.
void TestEventLifecycle::deleteUploadedEventSyncs() {
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    m_tables->shell.QueueAnswer(mrYes);
    m_tables->shell.QueueAnswer(mrYes);
    m_sync->succeed = true;
    m_lifecycle->DoDeleteEvent();
    QCOMPARE(m_sync->calls, QStringList{"selected=1 prompt=1"});
    // The pending deletion is what the sync sends; this scripted sync leaves it in place.
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsEvents, "Deleted"), QStringList{"True"});
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsEvents, "Modified"), QStringList{"True"});
}

// A list model hiding hidden events sits on the table, and an earlier event gives the cursor
// somewhere else to land. The default sync fails, so the delete is undone: S1 is current again,
// not deleted, still uploaded and modified, and the table file was written.
void TestEventLifecycle::deleteUploadedEventRestoredWhenSyncFails() {
    EventsListModel list(m_tables->dm.cdsEvents);
    list.DoShowHiddenEvents(false);
    m_tables->AddEvent(QStringLiteral("A"), QStringLiteral("Earlier"), kToday.addDays(-2), {});
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("S1"), LocateMode::Exact));
    m_tables->shell.QueueAnswer(mrYes);
    m_tables->shell.QueueAnswer(mrYes);
    m_lifecycle->DoDeleteEvent();
    QCOMPARE(m_sync->calls.size(), 1);
    QCOMPARE(m_tables->shell.BoxTexts().last(),
             QStringLiteral("Sync Required|Unable to delete the uploaded event from the server.\r\n"
                            "Delete aborted. You can try again."));
    Table& events = m_tables->dm.cdsEvents;
    QCOMPARE(events.FieldByName("EventID").AsString(), QStringLiteral("S1"));
    QVERIFY(!events.FieldByName("Deleted").AsBoolean());
    QVERIFY(events.FieldByName("Uploaded").AsBoolean());
    QVERIFY(events.FieldByName("Modified").AsBoolean());
    QVERIFY(QFileInfo::exists(m_tables->dir.filePath(QStringLiteral("Events.cds"))));
}

// The only event is hidden while hidden events are not shown, so Clear has nothing to act on. It
// logs a status instead of asking, and keeps the row.
void TestEventLifecycle::clearWithNothingShownAborts() {
    EventsListModel list(m_tables->dm.cdsEvents);
    list.DoShowHiddenEvents(false);
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Hidden"), kToday,
                       Flags{true, false, false, true});
    m_lifecycle->DoClearEvents();
    QVERIFY(m_tables->shell.boxes.isEmpty());
    QCOMPARE(m_tables->shell.LastStatus(), QStringLiteral("No events to clear. Clear action aborted."));
    QVERIFY(m_tables->shell.statuses.last().logged);
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsEvents, "EventID").size(), 1);
}

// Nothing is pending, so one Yes clears without syncing. Events, attendance, invitations and agent
// data all end up empty. The first field of each table is used only to list its rows.
void TestEventLifecycle::clearWithNothingPending() {
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    m_tables->AddAttendance({"S1", "A000000007", "Smith"});
    m_tables->AddInvitation(QStringLiteral("S1"), QStringLiteral("A000000014"));
    m_tables->AddPhoto(QStringLiteral("A000000007"));
    m_tables->shell.QueueAnswer(mrYes);
    m_lifecycle->DoClearEvents();
    QVERIFY(m_sync->calls.isEmpty());
    for (Table* table : {&m_tables->dm.cdsEvents, &m_tables->dm.cdsAttendance, &m_tables->dm.cdsInvitations,
                         &m_tables->dm.cdsAgentData})
        QVERIFY2(m_tables->AllValues(*table, table->Def().fields.first().name).isEmpty(),
                 qPrintable(table->TableName()));
    QCOMPARE(m_tables->shell.LastStatus(), QStringLiteral("Events cleared. Sync to restore them."));
}

// The first box counts the never-uploaded TEMP1 as the one pending event, and two of the three
// attendance rows. After a failed sync the same counts come back with a "clear anyway" question.
// When the sync marks everything sent, only the plain confirmation follows.
void TestEventLifecycle::clearWithPendingRecords_data() {
    QTest::addColumn<bool>("syncSends");
    QTest::addColumn<int>("lastAnswer");
    QTest::addColumn<QString>("lastBox");
    QTest::addColumn<bool>("cleared");
    const QString failed =
        QStringLiteral("Failed to Sync|1 events failed to sync. 2 attendances failed to sync.\r\n"
                       "Do you wish to clear the events anyway?");
    const QString plain = QStringLiteral(
        "Clear Events|Are you sure that you wish to clear the events? You can sync to restore them.");
    QTest::newRow("sync fails, clear anyway") << false << int(mrYes) << failed << true;
    QTest::newRow("sync fails, keep") << false << int(mrCancel) << failed << false;
    QTest::newRow("sync sends everything") << true << int(mrYes) << plain << true;
}

void TestEventLifecycle::clearWithPendingRecords() {
    QFETCH(bool, syncSends);
    QFETCH(int, lastAnswer);
    QFETCH(QString, lastBox);
    QFETCH(bool, cleared);
    m_tables->AddEvent(QStringLiteral("TEMP1"), QStringLiteral("Local"), kToday, {});
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    m_tables->AddAttendance({"S1", "A000000007", "Smith", 0, 0, false, false});
    m_tables->AddAttendance({"S1", "A000000014", "Jones", 0, 0, true, true});
    m_tables->AddAttendance({"S1", "A000000021", "Brown", 0, 0, true, false});
    m_sync->succeed = syncSends;
    m_sync->markAllSent = syncSends;
    m_tables->shell.QueueAnswer(mrYes);
    // The first Yes starts the sync, and lastAnswer replies to whichever box follows it.
    m_tables->shell.QueueAnswer(lastAnswer);
    m_lifecycle->DoClearEvents();
    QCOMPARE(
        m_tables->shell.BoxTexts(),
        QStringList(
            {"Sync Required|You have 1 events that are modified or not uploaded. You have 2 attendances "
             "that are modified or not uploaded.\r\nYou must sync before clearing. Click Yes to sync and "
             "continue.\r\nClick cancel and use 'Delete Event' to delete events.",
             lastBox}));
    // Clearing records one whole-table sync, a different call string from the single-event
    // delete's "selected=1" call.
    QCOMPARE(m_sync->calls, QStringList{"DUMMY prompt=1"});
    QCOMPARE(m_tables->dm.cdsEvents.IsEmpty(), cleared);
}

QTEST_GUILESS_MAIN(TestEventLifecycle)
#include "tst_eventlifecycle.moc"
