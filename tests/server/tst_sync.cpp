/*
 * Runs the event sync against a live HTTPS test service and checks three things: the local tables,
 * the statuses and message boxes shown, and the requests and records the service kept. A new
 * service object is made in init for every test function. Each Computer bundles its own tables,
 * state, display, clock and client around an EventSync, pointed at the service's address and
 * certificate file. Tests seed the service with SetState, make its next replies misbehave with
 * QueueFaults, then call Sync, DoSync, DoSyncEvents or TakeReply and read back Requests and
 * SyncRecords. A few cases skip the network and call the request writer or the reply reader
 * directly.
 */
#include "EventTables.h"
#include "FixedClock.h"
#include "LocalZone.h"
#include "ProcessMemory.h"
#include "TestWebService.h"
#include "core/ProgramState.h"
#include "server/EventSync.h"
#include "server/SyncDocuments.h"
#include "tracking/TrackingDisplay.h"
#include "tracking/TrackingScreen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

namespace {
// These must match the admin account that init writes into the service state.
const QString kUser = QStringLiteral("host@agency");
const QString kPassword = QStringLiteral("Secr3t pass");

// Text that is not valid JSON gives an empty object rather than an error, so a mistyped seed
// quietly seeds nothing.
QJsonObject Json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Builds the time in local time, as QDateTime does by default, so the day count it returns depends
// on any LocalZone active at the call.
double At(int year, int month, int day, int hour = 0, int minute = 0) {
    return DateTimeToDayCount(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// One computer: its own tables, signed in to the test service.
struct Computer {
    // The shell's login fields are preset to an accepted login with the test credentials, for
    // syncs that ask the shell for them.
    explicit Computer(const TestWebService& service) {
        state.sServerURL = service.Url();
        state.sTrustedCAFile = service.CAFile();
        tables.shell.loginFields = {mrOk, kUser, kPassword};
    }
    // The event ID is empty by default; when given, it is what the request's eventid field
    // carries.
    bool Sync(const QString& sEventID = QString()) { return sync.Sync(kUser, kPassword, sEventID); }
    Table& Events() { return tables.dm.cdsEvents; }
    Table& Attendance() { return tables.dm.cdsAttendance; }
    ScriptedShell& Shell() { return tables.shell; }
    // The fields of each attendance joined by ":", sorted; "EventID:CardSN:Uploaded:Modified"
    // unless others are named.
    QStringList AttendanceFacts(const QStringList& fields = {"EventID", "CardSN", "Uploaded", "Modified"}) {
        QStringList facts;
        // Walks a clone rather than the table itself.
        auto cursor = Attendance().Clone();
        for (cursor->First(); !cursor->Eof(); cursor->Next()) {
            QStringList values;
            for (const QString& field : fields)
                values << cursor->FieldByName(field).AsString();
            facts << values.join(QLatin1Char(':'));
        }
        // Sorted so that comparisons do not depend on the order of records in the table.
        facts.sort();
        return facts;
    }

    // Members are built in declaration order: display, client and sync take references to the
    // members declared above them, so this order has to stay.
    EventTables tables;
    ProgramState state;
    TrackingScreen screen;
    TrackingDisplay display{screen, state};
    FixedClock clock;
    TimeOuts timeOuts{5000, 5000};
    ServiceClient client{tables.shell, state};
    EventSync sync{tables.shell, state, tables.dm, display, clock, client, timeOuts};
};
} // namespace

// Syncs against the real test service over HTTPS.
class TestSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void nothingToUploadTakesTheReplyAsTheWholeTruth();
    void eventMadeHereReachesAnotherComputer();
    void checkInsFollowTheEventMadeHere_data();
    void checkInsFollowTheEventMadeHere();
    void invitedComesFromTheCheckInAlone();
    void deletionAndOfflineCheckOutReachTheService();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void badElementCostsOnlyItsRecord();
    void acceptedRecordsGoOutOnce();
    void recordChangedWhileItTravelsGoesAgain();
    void syncEventsOptions_data();
    void syncEventsOptions();
    void cancelledLoginSendsNothing();
    void eventDatesCrossZones_data();
    void eventDatesCrossZones();
    void requestDocumentElements();
    void emptyRecordsTakeLittleMemory();
    void eventElementsReachTheServiceInOrder();
    void replyValuesAreStoredAsTheFieldsKeepThem_data();
    void replyValuesAreStoredAsTheFieldsKeepThem();

private:
    // The service and a computer both holding the uploaded events EV1 and EV2.
    void ServeTwoEvents() {
        m_service->SetState(Json(R"({"sync": {"events": [{"QvEventID": "EV1", "Name": "One"},
            {"QvEventID": "EV2", "Name": "Two"}]}})"));
    }
    static void AddTwoEvents(Computer& pc) {
        pc.tables.AddEvent("EV1", "One", QDate(2026, 3, 14), {true});
        pc.tables.AddEvent("EV2", "Two", QDate(2026, 3, 14), {true});
    }

    // Replaced in init for every test function, so no test sees the requests or records of
    // another.
    std::unique_ptr<TestWebService> m_service;
};

void TestSync::init() {
    m_service = std::make_unique<TestWebService>(QString::fromLatin1(QTest::currentTestFunction()));
    // A failure here fails the current test before its body runs, with a message naming the
    // fixture.
    QVERIFY2(m_service->Available(), "the web_service fixture did not start");
    // Only the admin account is seeded here; tests that need events or attendance on the service
    // seed them afterwards.
    m_service->SetState(Json(R"({"admin": {"user": "host@agency", "password": "Secr3t pass"}})"));
}

void TestSync::nothingToUploadTakesTheReplyAsTheWholeTruth() {
    Computer pc(*m_service);
    pc.tables.AddEvent("EV1", "Open House", QDate(2026, 3, 14), {true});
    // The attendance for EV2 belongs to an event the computer does not hold.
    pc.tables.AddAttendance({"EV1", "A000000007", "Lee", At(2026, 3, 14, 9)});
    pc.tables.AddAttendance({"EV2", "A000000014", "Kim", At(2026, 3, 14, 9)});
    // The next reply is this body: response code 200 and an empty Data element.
    m_service->QueueFaults(
        QJsonArray{QJsonObject{{"body", "<R><ResponseCode>200</ResponseCode><ResponseText/><Data/></R>"}}});

    QVERIFY(pc.Sync("EV1"));
    // With nothing to upload, the empty reply removes the event and the attendance of EV1, while
    // the attendance of EV2 is left as it was.
    QVERIFY(pc.Events().IsEmpty());
    QCOMPARE(pc.AttendanceFacts(), QStringList{"EV2:A000000014:True:False"});
    QCOMPARE(pc.Shell().LastStatus(), QStringLiteral("Sync complete."));
    const QJsonObject request = m_service->Requests().last();
    // The request's fields, in the order they were sent.
    QCOMPARE(TestWebService::FieldNames(request),
             (QStringList{"api_user", "api_secret", "datatype", "data", "version", "eventid"}));
    // With nothing pending, the data field holds only the XML declaration and an empty Data
    // element.
    QCOMPARE(TestWebService::Field(request, "data"), QStringLiteral("<?xml version=\"1.0\"?>\n<Data/>"));
    QCOMPARE(TestWebService::Field(request, "version"), QStringLiteral("2"));
    QCOMPARE(TestWebService::Field(request, "eventid"), QStringLiteral("EV1"));
    // A successful sync records the user as sAdminUser.
    QCOMPARE(pc.state.sAdminUser, kUser);
}

void TestSync::eventMadeHereReachesAnotherComputer() {
    Computer here(*m_service);
    // TEMP1 is an event made here that does not yet have an identifier from the service; its
    // attendance is pending.
    here.tables.AddEvent("TEMP1", "Broker Tour", QDate(2026, 3, 14), {});
    here.tables.AddAttendance({"TEMP1", "A000000007", "Lee", At(2026, 3, 14, 9), 0, false});
    here.tables.AddAttendance({"TEMP1", "A000000014", "Kim", At(2026, 3, 14, 10), 0, false});
    QVERIFY(here.sync.DoSync(false, false));

    // The service answered with its own identifier, and the event and both attendances took it,
    // marked uploaded and not modified.
    QCOMPARE(here.tables.AllValues(here.Events(), "EventID"), QStringList{"EV100"});
    QCOMPARE(here.tables.AllValues(here.Events(), "Uploaded"), QStringList{"True"});
    QCOMPARE(here.tables.AllValues(here.Events(), "Modified"), QStringList{"False"});
    QCOMPARE(here.AttendanceFacts(),
             (QStringList{"EV100:A000000007:True:False", "EV100:A000000014:True:False"}));
    // Saved at once, not later.
    QVERIFY(!here.tables.dm.tmrSave()->isActive());
    QVERIFY(!here.Events().ChangedSinceSave());
    QVERIFY(!here.Attendance().ChangedSinceSave());

    // A second computer with empty tables gets the event and its attendance from the service
    // alone.
    Computer there(*m_service);
    QVERIFY(there.sync.DoSync(false, false));
    QCOMPARE(there.tables.AllValues(there.Events(), "Name"), QStringList{"Broker Tour"});
    QCOMPARE(there.AttendanceFacts(),
             (QStringList{"EV100:A000000007:True:False", "EV100:A000000014:True:False"}));
    // Nothing is pending, so the event is not created a second time.
    QVERIFY(here.sync.DoSync(false, false));
    // After the third pass the service holds one event record.
    QCOMPARE(m_service->SyncRecords().value("events").toArray().size(), 1);
}

void TestSync::checkInsFollowTheEventMadeHere_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("selectedAfter");
    QTest::newRow("the event made here") << "TEMP1"
                                         << "EV101";
    QTest::newRow("another event") << "EV1"
                                   << "EV1";
}

// A "Selected Event" sync while an event made here waits to be uploaded: the service gives the
// event its own identifier, and the event's check-ins go with it, whichever event was named.
void TestSync::checkInsFollowTheEventMadeHere() {
    QFETCH(QString, selected);
    QFETCH(QString, selectedAfter);
    m_service->SetState(Json(R"({"sync": {"events": [{"QvEventID": "EV1", "Name": "Open House"}],
        "attendance": [{"QvEventID": "EV1", "CardSN": "A000000021", "UTCCheckIn": "3/14/2026 8:00:00 AM"}]}})"));
    Computer pc(*m_service);
    pc.tables.AddEvent("EV1", "Open House", QDate(2026, 3, 14), {true});
    pc.tables.AddEvent("TEMP1", "Broker Tour", QDate(2026, 3, 14), {});
    pc.tables.AddAttendance({"EV1", "A000000021", "Ray", At(2026, 3, 14, 8)});
    pc.tables.AddAttendance({"TEMP1", "A000000007", "Lee", At(2026, 3, 14, 9), 0, false});
    pc.tables.AddAttendance({"TEMP1", "A000000014", "Kim", At(2026, 3, 14, 10), 0, false});
    // Locate makes the named event the current record, and DoSync(true, false) sends that event as
    // eventid.
    QVERIFY(pc.Events().Locate("EventID", selected, LocateMode::Exact));

    QVERIFY(pc.sync.DoSync(true, false));
    // The eventid sent is the name before any change, so it is TEMP1 in the first row.
    QCOMPARE(TestWebService::Field(m_service->Requests().last(), "eventid"), selected);
    QCOMPARE(pc.tables.AllValues(pc.Events(), "EventID"), (QStringList{"EV1", "EV101"}));
    QCOMPARE(pc.AttendanceFacts({"EventID", "CardSN"}),
             (QStringList{"EV101:A000000007", "EV101:A000000014", "EV1:A000000021"}));
    // The current record after the sync, which the first row expects to be the renamed event.
    QCOMPARE(pc.Events().FieldByName("EventID").AsString(), selectedAfter);
}

void TestSync::invitedComesFromTheCheckInAlone() {
    m_service->SetState(Json(R"({"sync": {"events": [{"QvEventID": "EV1", "Name": "Open House"}],
        "attendance": [
            {"QvEventID": "EV1", "CardSN": "A000000007", "UTCCheckOut": "3/14/2026 11:00:00 AM"},
            {"QvEventID": "EV1", "CardSN": "A000000014", "UTCCheckIn": "3/14/2026 9:00:00 AM"}]}})"));
    Computer pc(*m_service);
    // The local tables are empty; everything comes from the service.
    QVERIFY(pc.Sync());
    // A check-out without a check-in is still someone who has not checked in.
    QCOMPARE(pc.AttendanceFacts({"CardSN", "Invited"}), (QStringList{"A000000007:True", "A000000014:False"}));
}

void TestSync::deletionAndOfflineCheckOutReachTheService() {
    m_service->SetState(Json(R"({"sync": {"events": [
        {"QvEventID": "EV1", "Name": "Gone", "Deleted": "0"}, {"QvEventID": "EV2", "Name": "Kept"}],
        "attendance": [{"QvEventID": "EV2", "CardSN": "A000000007", "UTCCheckIn": "3/14/2026 9:00:00 AM"}]}})"));
    Computer pc(*m_service);
    // EV1 is deleted here while the service still lists it; after the sync it is gone locally and
    // the service keeps one event.
    pc.tables.AddEvent("EV1", "Gone", QDate(2026, 3, 14), {true, true, true});
    pc.tables.AddEvent("EV2", "Kept", QDate(2026, 3, 14), {true});
    // The attendance carries a check-out time that the service's copy lacks, so the check-out has
    // to be sent.
    pc.tables.AddAttendance(
        {"EV2", "A000000007", "Lee", At(2026, 3, 14, 9), At(2026, 3, 14, 11), true, true});

    QVERIFY(pc.Sync());
    QCOMPARE(pc.tables.AllValues(pc.Events(), "EventID"), QStringList{"EV2"});
    const QJsonObject records = m_service->SyncRecords();
    QCOMPARE(records.value("events").toArray().size(), 1);
    // The service's copy holds the check-out in the wire form: month/day/year with 12-hour time.
    QCOMPARE(records.value("attendance").toArray().at(0).toObject().value("UTCCheckOut").toString(),
             QStringLiteral("3/14/2026 11:00:00 AM"));
    QCOMPARE(pc.tables.AllValues(pc.Attendance(), "UTCCheckOut").size(), 1);
    QCOMPARE(pc.AttendanceFacts(), QStringList{"EV2:A000000007:True:False"});
}

void TestSync::failuresChangeNothing_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("box"); // empty: no box
    // A 401 is reported in the status only, with no message box.
    QTest::newRow("401") << QByteArray(R"({"status": 401, "body": ""})")
                         << "Error: Failed to sync. Invalid username or password."
                         << "";
    QTest::newRow("500 without text")
        << QByteArray(R"({"code": "500"})") << "Failed to upload. Server reported an error."
        << "Failed to upload. Server reported an error.";
    // Status and box wording differ in case and detail, and the test matches both only by their
    // start.
    QTest::newRow("not XML") << QByteArray(R"({"body": "Service Unavailable"})")
                             << "Failed to sync data. Invalid XML response. "
                             << "Failed to Sync data. ";
    QTest::newRow("no document element")
        << QByteArray(R"({"body": ""})") << "Failed to sync data. Server response: "
        << "Failed to Sync data. Server response: ";
    QTest::newRow("no ResponseCode") << QByteArray(R"({"code": null, "text": "whatever"})")
                                     << "Failed to upload. Server didn't provide response code."
                                     << "Failed to upload. Server didn't provide response code.";
    // A reply that stops partway through is invalid XML, even though its response code of 200
    // could already be read.
    QTest::newRow("cut off")
        << QByteArray(
               R"({"body": "<R><ResponseCode>200</ResponseCode><Data><DownloadEvents><Event><QvEventID>EV9</QvEventID></Event>"})")
        << "Failed to sync data. Invalid XML response. "
        << "Failed to Sync data. ";
    // Read to the end, a value this deep would overflow the stack.
    QTest::newRow("value nested 60,000 deep")
        << TestWebService::BodyFault(
               "<R><ResponseCode>200</ResponseCode><Data><DownloadEvents><Event><Name>" +
               TestWebService::Nested(60000) + "</Name></Event></DownloadEvents></Data></R>")
        << "Failed to sync data. Invalid XML response. Elements nested too deeply"
        << "Failed to Sync data. Elements nested too deeply";
    // Refused by QXmlStreamReader, so by the quick reader too.
    const auto refused = [](const char* name, const QString& reply) {
        QTest::newRow(name) << TestWebService::BodyFault(reply)
                            << "Failed to sync data. Invalid XML response. "
                            << "Failed to Sync data. ";
    };
    refused("XML 1.1", "<?xml version=\"1.1\"?><R><ResponseCode>200</ResponseCode></R>");
    refused("empty prefixed namespace", "<R xmlns:p=''><ResponseCode>200</ResponseCode></R>");
    refused("prefix xml rebound", "<R xmlns:xml='urn:x'><ResponseCode>200</ResponseCode></R>");
    refused("reserved namespace",
            "<R xmlns='http://www.w3.org/2000/xmlns/'><ResponseCode>200</ResponseCode></R>");
}

void TestSync::failuresChangeNothing() {
    QFETCH(QByteArray, fault);
    QFETCH(QString, status);
    QFETCH(QString, box);
    Computer pc(*m_service);
    // Local tables: one uploaded event, one event made here and one pending attendance. After any
    // failure all of them are unchanged.
    pc.tables.AddEvent("EV1", "Open House", QDate(2026, 3, 14), {true});
    pc.tables.AddEvent("TEMP1", "New Event", QDate(2026, 3, 15), {});
    pc.tables.AddAttendance({"EV1", "A000000007", "Lee", At(2026, 3, 14, 9), 0, false});
    // A single fault, so the single exchange of this sync fails.
    m_service->QueueFaults(QJsonArray{QJsonDocument::fromJson(fault).object()});

    QVERIFY(!pc.Sync());
    // Matched by its start; on failure the full status is printed.
    QVERIFY2(pc.Shell().statuses.last().text.startsWith(status), qPrintable(pc.Shell().LastStatus()));
    QCOMPARE(pc.Shell().boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QVERIFY(pc.Shell().boxes.first().text.startsWith(box));
        QCOMPARE(pc.Shell().boxes.first().caption, QStringLiteral("Sync Error"));
    }
    QCOMPARE(pc.tables.AllValues(pc.Events(), "EventID"), (QStringList{"EV1", "TEMP1"}));
    QCOMPARE(pc.AttendanceFacts(), QStringList{"EV1:A000000007:False:False"});
    // The in-progress flag must be cleared on this failure path as well.
    QVERIFY(!pc.state.bSyncInProgress);
}

void TestSync::badElementCostsOnlyItsRecord() {
    Computer pc(*m_service);
    // EV1 has a flag that is not a Boolean and EV2 a date that cannot be read, so each costs one
    // box and is left out. EV3 is kept despite its unknown element: its empty Deleted reads as
    // False and its fractional CEHours is stored as 0.
    m_service->QueueFaults(QJsonArray{QJsonObject{
        {"body",
         "<R><ResponseCode>200</ResponseCode><ResponseText>3 events</ResponseText><Data><DownloadEvents>"
         "<Event><QvEventID>EV1</QvEventID><AllowSNScan>maybe</AllowSNScan></Event>"
         "<Event><QvEventID>EV2</QvEventID><UTCQvEventDate>soon</UTCQvEventDate></Event>"
         "<Event><QvEventID>EV3</QvEventID><Unknown>x</Unknown><Deleted/><CEHours>2.5</CEHours></Event>"
         "</DownloadEvents><DownloadAttendance><Invitee><QvEventID>EV3</QvEventID><CardSN>A000000007</CardSN>"
         "<PhotoURL>https://photos.example/a.png</PhotoURL></Invitee></DownloadAttendance></Data></R>"}}});

    QVERIFY(pc.Sync());
    QCOMPARE(pc.tables.AllValues(pc.Events(), "EventID"), QStringList{"EV3"});
    QCOMPARE(pc.tables.AllValues(pc.Events(), "Deleted"), QStringList{"False"});
    QCOMPARE(pc.tables.AllValues(pc.Events(), "CEHours"), QStringList{"0"});
    QCOMPARE(pc.Shell().boxes.size(), 2);
    for (const ScriptedShell::Box& box : pc.Shell().boxes)
        QVERIFY2(box.text.startsWith("Error downloading events. "), qPrintable(box.text));
    // The invitee for EV3 is stored as an invited attendance, and its photo address goes into the
    // agent data table.
    QCOMPARE(pc.tables.AllValues(pc.Attendance(), "Invited"), QStringList{"True"});
    QCOMPARE(pc.tables.AllValues(pc.tables.dm.cdsAgentData, "PhotoURL"),
             QStringList{"https://photos.example/a.png"});
    // The reply's ResponseText is added to the end of the completion status.
    QCOMPARE(pc.Shell().LastStatus(), QStringLiteral("Sync complete. 3 events"));
}

// Every exchange carries every pending record, whatever event it names; what the service took
// is not sent again: one "Selected Event" sync, then the other, then the empty pass of "Last".
void TestSync::acceptedRecordsGoOutOnce() {
    ServeTwoEvents();
    Computer pc(*m_service);
    AddTwoEvents(pc);
    pc.tables.AddAttendance({"EV1", "A000000007", "Lee", At(2026, 3, 14, 9), 0, false});
    pc.tables.AddAttendance({"EV2", "A000000014", "Kim", At(2026, 3, 14, 10), 0, false});
    Table& invitations = pc.tables.dm.cdsInvitations;
    AddRecord(*invitations.Clone(),
              {{"EventID", "EV2"}, {"CardSN", "B000000021"}, {"ExternalID", "M1"}, {"Uploaded", false}});
    // Already uploaded, then changed and deleted: a deletion waiting to be sent.
    AddRecord(*invitations.Clone(), {{"EventID", "EV2"},
                                     {"CardSN", "C000000028"},
                                     {"ExternalID", "M2"},
                                     {"Uploaded", true},
                                     {"Modified", true},
                                     {"Deleted", true}});

    QVERIFY(pc.Sync("EV1"));
    QCOMPARE(pc.AttendanceFacts(), (QStringList{"EV1:A000000007:True:False", "EV2:A000000014:True:False"}));
    // The carried deletion is done; the carried invitation is the service's now.
    QCOMPARE(pc.tables.AllValues(invitations, "CardSN"), QStringList{"B000000021"});
    QCOMPARE(pc.tables.AllValues(invitations, "Uploaded"), QStringList{"True"});
    QVERIFY(pc.Sync("EV2"));
    // DUMMY names no event held here; this third pass must still send nothing the service has
    // already taken.
    QVERIFY(pc.Sync("DUMMY"));

    QString sent;
    for (const QJsonObject& request : m_service->Requests())
        sent += TestWebService::Field(request, "data");
    // Each card appears exactly once across the data of all requests: sent with the first exchange
    // and never again.
    for (const char* card : {"A000000007", "A000000014", "B000000021", "C000000028"})
        QVERIFY2(sent.count(QStringLiteral("<CardSN>%1</CardSN>").arg(QLatin1String(card))) == 1, card);
    // The service holds one record per attendance and no duplicates.
    QCOMPARE(m_service->SyncRecords().value("attendance").toArray().size(), 2);
    QCOMPARE(pc.AttendanceFacts(), (QStringList{"EV1:A000000007:True:False", "EV2:A000000014:True:False"}));
}

// A check-out made while the exchange waits for its reply is not what the service took: it
// stays to be sent.
void TestSync::recordChangedWhileItTravelsGoesAgain() {
    ServeTwoEvents();
    Computer pc(*m_service);
    AddTwoEvents(pc);
    pc.tables.AddAttendance({"EV2", "A000000014", "Kim", At(2026, 3, 14, 10), 0, false});
    // The service's reply is held back, giving the timer below time to edit the record while the
    // exchange waits.
    m_service->QueueFaults(QJsonArray{QJsonObject{{"delay", 1}}});
    // This fires only if the sync lets the event loop run while it waits for the reply.
    QTimer::singleShot(200, [&pc] {
        auto kim = pc.Attendance().Clone();
        kim->Edit();
        kim->FieldByName("UTCCheckOut").SetAsDateTime(At(2026, 3, 14, 11));
        kim->FieldByName("Modified").SetAsBoolean(true);
        kim->Post();
    });

    QVERIFY(pc.Sync("EV1"));
    // The record stays not uploaded and changed: the acceptance covers what was sent, not the
    // record as it was edited.
    QCOMPARE(pc.AttendanceFacts(), QStringList{"EV2:A000000014:False:True"});
    QVERIFY(pc.Sync("EV2"));
    const QJsonArray taken = m_service->SyncRecords().value("attendance").toArray();
    // The second sync sends the edited check-out, and the service keeps a single record for it.
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken.at(0).toObject().value("UTCCheckOut").toString(), QStringLiteral("3/14/2026 11:00:00 AM"));
    QCOMPARE(pc.AttendanceFacts(), QStringList{"EV2:A000000014:True:False"});
}

void TestSync::syncEventsOptions_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("eventIDs"); // "-" for no eventid
    // All sends one request with no eventid.
    QTest::newRow("All") << int(SyncOption::All) << 1 << QStringList{"-"};
    // Selected sends the current event, which is today's.
    QTest::newRow("Selected") << int(SyncOption::Selected) << 1 << QStringList{"EV2"};
    // Last with a count of 2 takes the two latest events not deleted, EV3 then EV2, after an
    // opening DUMMY pass. Dated takes the events after the chosen day: the same two, since EV1
    // falls before that day and EV4 is deleted.
    QTest::newRow("Last 2") << int(SyncOption::Last) << 2 << QStringList{"DUMMY", "EV3", "EV2"};
    QTest::newRow("Dated") << int(SyncOption::Dated) << 1 << QStringList{"DUMMY", "EV3", "EV2"};
}

void TestSync::syncEventsOptions() {
    QFETCH(int, option);
    QFETCH(int, count);
    QFETCH(QStringList, eventIDs);
    m_service->SetState(Json(R"({"sync": {"events": [
        {"QvEventID": "EV1", "Name": "March", "UTCQvEventDate": "3/1/2026"},
        {"QvEventID": "EV2", "Name": "Today", "UTCQvEventDate": "3/14/2026"},
        {"QvEventID": "EV3", "Name": "Later", "UTCQvEventDate": "3/20/2026"},
        {"QvEventID": "EV4", "Name": "Gone", "UTCQvEventDate": "3/30/2026", "Deleted": "1"}]}})"));
    Computer pc(*m_service);
    // UTC, so the event dates from the service are compared with the clock's day without any
    // shift.
    LocalZone utc("UTC0");
    QVERIFY(pc.sync.DoSync(false, false)); // brings the events, today's selected
    QCOMPARE(pc.Events().FieldByName("EventID").AsString(), QStringLiteral("EV2"));
    // Requests made so far are counted, so that only those from DoSyncEvents are compared.
    const qsizetype before = m_service->Requests().size();

    // One answer each for the login and sync-events dialogs, taken as the dialogs are asked for.
    pc.Shell().loginAnswers.enqueue({mrOk, kUser, kPassword});
    pc.Shell().syncEventsAnswers.enqueue({mrOk, SyncOption(option), count, QDate(2026, 3, 10)});
    pc.sync.DoSyncEvents(true);
    // The options dialog is asked for once, with the Selected row shown and named after the
    // current event. The login is shown once, even for options that make several requests.
    QCOMPARE(pc.Shell().syncEventsRequests.size(), 1);
    QVERIFY(pc.Shell().syncEventsRequests.first().bShowSelected);
    QCOMPARE(pc.Shell().syncEventsRequests.first().sEventName, QStringLiteral("Today"));
    QCOMPARE(pc.Shell().loginShowings, 1);
    QStringList sent;
    for (const QJsonObject& request : m_service->Requests().mid(before))
        sent << (TestWebService::FieldNames(request).contains("eventid")
                     ? TestWebService::Field(request, "eventid")
                     : QStringLiteral("-"));
    QCOMPARE(sent, eventIDs);
}

void TestSync::cancelledLoginSendsNothing() {
    Computer pc(*m_service);
    // Neither call may reach the service: DoSync with both flags set fails, and
    // DoSyncEvents(false) stops as a cancelled dialog does.
    QVERIFY(!pc.sync.DoSync(true, true));
    pc.sync.DoSyncEvents(false); // the dialog cancelled
    QVERIFY(m_service->Requests().isEmpty());
}

void TestSync::eventDatesCrossZones_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<double>("local");
    QTest::addColumn<QString>("wire");
    // The zones are POSIX TZ strings. Local midnight in a zone five hours behind UTC is 5 AM UTC
    // on the same day, and at UTC a midnight is written as the date alone.
    QTest::newRow("5 hours behind") << QByteArray("EST5") << At(2026, 3, 7) << "3/7/2026 5:00:00 AM";
    QTest::newRow("at UTC") << QByteArray("UTC0") << At(2026, 3, 7) << "3/7/2026";
    // Read back in a zone two hours ahead, 11:30 PM UTC is 1:30 AM local on the next day, and the
    // field keeps that next day at midnight.
    QTest::newRow("2 hours ahead, read back")
        << QByteArray("<+02>-2") << At(2026, 3, 8) << "3/7/2026 11:30:00 PM";
}

void TestSync::eventDatesCrossZones() {
    QFETCH(QByteArray, zone);
    QFETCH(double, local);
    QFETCH(QString, wire);
    LocalZone inZone(zone.constData());
    EventTables tables;
    // Rows are split by their wire text: the row ending in 11:30 PM is read back, and the others
    // are written.
    if (!wire.endsWith("11:30:00 PM")) {
        tables.AddEvent("TEMP1", "New Event", QDate(2026, 3, 7), {});
        // An event made here goes into the request document, and its date must appear exactly in
        // the wire form.
        QVERIFY(SyncRequestDocument(tables.dm).contains("<UTCQvEventDate>" + wire + "</UTCQvEventDate>"));
        return;
    }
    const SyncReply reply = ReadSyncReply("<R><Data><DownloadEvents><Event><UTCQvEventDate>" + wire +
                                          "</UTCQvEventDate></Event></DownloadEvents></Data></R>");
    QVERIFY(reply.events && reply.events->size() == 1);
    auto events = tables.dm.cdsEvents.Clone();
    events->Append();
    // The reply is filled into an appended record, which is cancelled afterwards so the table is
    // left unchanged.
    FillEvent(*events, reply.events->front());
    QCOMPARE(events->FieldByName("QvEventUTCDate").AsDateTime(), local);
    events->Cancel();
}

void TestSync::requestDocumentElements() {
    EventTables tables;
    // An empty card serial leaves CardSN out of the attendance, while the invitation writes None
    // for its card, email and user name. The attendance that is not pending is left out.
    tables.AddAttendance({"EV1", "", "Lee", At(2026, 3, 14, 9), 0, false});
    tables.AddInvitation("EV1", "", false);
    tables.AddAttendance({"EV1", "A000000007", "Kim", At(2026, 3, 14, 9), 0, true, false}); // not pending
    QCOMPARE(
        SyncRequestDocument(tables.dm),
        QStringLiteral("<?xml version=\"1.0\"?>\n<Data><UploadBatchedAttendances><Attendance>"
                       "<QvEventID>EV1</QvEventID><UTCCheckIn>3/14/2026 9:00:00 AM</UTCCheckIn>"
                       "<CheckInMethod></CheckInMethod></Attendance></UploadBatchedAttendances>"
                       "<UploadBatchedInvitations><Invitation><QvEventID>EV1</QvEventID><CardSN>None</CardSN>"
                       "<ExternalID></ExternalID><EmailAddress>None</EmailAddress><UserName>None</UserName>"
                       "<RegistrationDate></RegistrationDate><Deleted>0</Deleted></Invitation>"
                       "</UploadBatchedInvitations></Data>"));
}

// Every element of an event made here, as the service decoded the request: a swap of two
// elements or of two values shows.
void TestSync::eventElementsReachTheServiceInOrder() {
    // In a zone five hours behind UTC, the event's local midnight goes out as 5 AM UTC, and
    // Booleans go out as 1 or 0.
    LocalZone inZone("EST5");
    Computer pc(*m_service);
    AddRecord(pc.Events(), {{"EventID", "TEMP1"},
                            {"Name", "Broker Tour"},
                            {"Description", "Homes on the hill"},
                            {"ExternalID", "X-9"},
                            {"Location", "12 Elm St"},
                            {"QvEventType", "Open House"},
                            {"RegistrationType", "Open"},
                            {"AttendanceProcessingType", "Offline"},
                            {"QvEventUTCDate", At(2026, 3, 14)},
                            {"RecordCheckout", true},
                            {"DisplayPhotos", false},
                            {"AllowSNScan", true},
                            {"RequirePINVerification", false},
                            {"CEHours", 3},
                            {"Deleted", false},
                            {"RequireInvitation", true},
                            {"Uploaded", false},
                            {"Modified", false}});
    QVERIFY(pc.Sync());
    // Uploaded and Modified are not sent, and every other element keeps this fixed order.
    QCOMPARE(TestWebService::Field(m_service->Requests().last(), "data"),
             QStringLiteral(
                 "<?xml version=\"1.0\"?>\n<Data><UploadEvents><Event><QvEventID>TEMP1</QvEventID>"
                 "<Name>Broker Tour</Name><Description>Homes on the hill</Description>"
                 "<ExternalID>X-9</ExternalID><Location>12 Elm St</Location>"
                 "<QvEventType>Open House</QvEventType><RegistrationType>Open</RegistrationType>"
                 "<AttendanceProcessingType>Offline</AttendanceProcessingType>"
                 "<UTCQvEventDate>3/14/2026 5:00:00 AM</UTCQvEventDate><RecordCheckout>1</RecordCheckout>"
                 "<DisplayPhotos>0</DisplayPhotos><AllowSNScan>1</AllowSNScan>"
                 "<RequirePINVerification>0</RequirePINVerification><CEHours>3</CEHours>"
                 "<Deleted>0</Deleted><RequireInvitation>1</RequireInvitation></Event>"
                 "</UploadEvents></Data>"));
}

void TestSync::replyValuesAreStoredAsTheFieldsKeepThem_data() {
    QTest::addColumn<QString>("list");    // the reply's list element, its records' tables
    QTest::addColumn<QString>("element"); // written as it stands; empty: none
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    const auto add = [](const char* name, const char* list, const QString& element, const char* field,
                        const QVariant& stored) {
        QTest::newRow(name) << list << element << field << stored;
    };
    // The smiley is one character outside the Basic Multilingual Plane, so it takes two UTF-16
    // units.
    const QString smiley = QString::fromUtf8("\U0001F600");
    // 29 letters plus the first half of the smiley make 30 UTF-16 units. The name built from this
    // and a whole smiley is therefore cut at 30 units, in the middle of a pair, and the expected
    // value is that cut text after a round trip through UTF-8.
    const QString cutPair = QString(29, QLatin1Char('x')) + smiley.left(1);
    add("text", "Attendance", "<FirstName>Zo\u00eb " + smiley + "</FirstName>", "FirstName",
        QString::fromUtf8("Zo\u00eb ") + smiley);
    add("empty text", "Attendance", "<FirstName/>", "FirstName", QString(""));
    add("absent text", "Attendance", "", "FirstName", QVariant());
    add("reference", "Attendance", "<Telephone>555 &amp; 7</Telephone>", "Telephone", "555 & 7");
    // CardSN keeps its first 12 characters.
    add("text cut to the width", "Attendance", "<CardSN>A1234567890123456789</CardSN>", "CardSN",
        "A12345678901");
    add("pair cut in two", "Attendance", "<FirstName>" + cutPair + smiley + "</FirstName>", "FirstName",
        QString::fromUtf8(cutPair.toUtf8()));
    // A memo field is not cut, even at 300 characters.
    add("memo kept whole", "Attendance", "<Notes>" + QString(300, QLatin1Char('n')) + "</Notes>", "Notes",
        QString(300, QLatin1Char('n')));
    add("time", "Attendance", "<UTCCheckIn>3/14/2026 9:05:00 PM</UTCCheckIn>", "UTCCheckIn",
        At(2026, 3, 14, 21, 5));
    add("absent time", "Attendance", "", "UTCCheckOut", QVariant());
    // Absent and empty flags read as False; spaces around a word are trimmed, and -1 counts as
    // True.
    add("flag absent", "Invitations", "", "Deleted", false);
    add("flag empty", "Invitations", "<Deleted/>", "Deleted", false);
    add("flag word", "Invitations", "<Deleted> True </Deleted>", "Deleted", true);
    add("flag number", "Invitations", "<Deleted>-1</Deleted>", "Deleted", true);
    add("Boolean", "Events", "<AllowSNScan>false</AllowSNScan>", "AllowSNScan", false);
    add("whole number", "Events", "<CEHours>7</CEHours>", "CEHours", 7);
    // 2.5 is not a whole number, so it is stored as 0 rather than rounded.
    add("not a whole number", "Events", "<CEHours>2.5</CEHours>", "CEHours", 0);
}

// Values are put into the records in the form their fields keep, without the general
// conversion each assignment makes: what is stored must be what that conversion gives.
void TestSync::replyValuesAreStoredAsTheFieldsKeepThem() {
    QFETCH(QString, list);
    QFETCH(QString, element);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    // The records of the Events list are named Event; the records of the other lists take the
    // list's own name.
    const QString record = list == "Events" ? "Event" : list;
    const QString reply = "<R><ResponseCode>200</ResponseCode><Data><Download" + list + "><" + record +
                          "><QvEventID>EV1</QvEventID>" + element + "</" + record + "></Download" + list +
                          "></Data></R>";
    Computer pc(*m_service);
    // TakeReply applies a reply string directly, with no request sent.
    QVERIFY(pc.sync.TakeReply(reply, kUser, kPassword, QString()));
    QVERIFY2(pc.Shell().boxes.isEmpty(), qPrintable(pc.Shell().boxes.value(0).text));
    Table& table = list == "Events"       ? pc.Events()
                   : list == "Attendance" ? pc.Attendance()
                                          : pc.tables.dm.cdsInvitations;
    auto cursor = table.Clone();
    QCOMPARE(cursor->RecordCount(), 1);
    const QVariant value = cursor->FieldByName(field).Value();
    // Null must match first; type and value are then both compared, so the integer 7 and the
    // double 7 would not count as equal.
    QCOMPARE(value.isNull(), stored.isNull());
    if (!stored.isNull()) {
        QCOMPARE(value.typeId(), stored.typeId());
        QCOMPARE(value, stored);
    }
}

QTEST_MAIN(TestSync)
// Each record once took a slot for every element it might hold: a 10 MB reply of millions of
// empty records took 1.6 GB while it was read.
void TestSync::emptyRecordsTakeLittleMemory() {
    // One million empty records make a reply of roughly 4 MB.
    constexpr int kRecords = 1000000;
    const QString reply = "<R><ResponseCode>200</ResponseCode><Data><DownloadEvents>" +
                          QStringLiteral("<a/>").repeated(kRecords) + "</DownloadEvents></Data></R>";
    const double replyMegabytes = double(reply.toUtf8().size()) / (1024 * 1024);
    // VmRSS and VmHWM are the current and peak resident sizes from the Linux process status. The
    // peak is reset here so that it afterwards covers only the read.
    const double before = StatusMegabytes("VmRSS:");
    ResetPeakMemory();
    {
        const SyncReply read = ReadSyncReply(reply);
        QVERIFY(read.wellFormed && read.events);
        QCOMPARE(read.events->size(), size_t(kRecords));
    }
    const double added = StatusMegabytes("VmHWM:") - before;
    // The peak gain must stay under ten times the reply's UTF-8 size, about 38 MB for this reply.
    QVERIFY2(added < 10 * replyMegabytes,
             qPrintable(QStringLiteral("%1 MB for a reply of %2 MB").arg(added).arg(replyMegabytes)));
}

#include "tst_sync.moc"
