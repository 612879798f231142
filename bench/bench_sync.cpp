// Speed of a sync's documents: a reply of 1,000 events, 50,000 attendance records and 20,000
// invitations taken into full tables (read, replaced, indexed, saved), and a request carrying
// 10,000 pending attendance records.
#include "BenchFigures.h"
#include "EventTables.h"
#include "FixedClock.h"
#include "ProcessMemory.h"
#include "ScriptedShell.h"

#include "core/ProgramState.h"
#include "server/EventSync.h"
#include "server/SyncDocuments.h"
#include "store/DataModule.h"
#include "tracking/TrackingDisplay.h"
#include "tracking/TrackingScreen.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <malloc.h>

namespace {
// These are the sizes of the reply and the request. With 1,000 events, the loops below assign
// records by index modulo kEvents, giving each event 50 attendance records and 20 invitations.
constexpr int kEvents = 1000;
constexpr int kAttendance = 50000;
constexpr int kInvitations = 20000;
constexpr int kPending = 10000;

// Zero-padded to six digits so every id has the same width, e.g. 7 gives EV000007.
QString EventId(int e) {
    return QStringLiteral("EV%1").arg(e, 6, 10, QLatin1Char('0'));
}

// Builds the whole reply text in memory; only the varying fields change per record, so its size
// grows linearly with the three counts.
QString Reply() {
    QString xml =
        QStringLiteral("<Response><ResponseCode>200</ResponseCode><ResponseText/><Data><DownloadEvents>");
    // The day field is 1 + e % 28, which stays within 1 to 28, so e = 30 gives day 3.
    for (int e = 0; e < kEvents; ++e)
        xml += QStringLiteral(
                   "<Event><QvEventID>%1</QvEventID><Name>Open house at Maple Street %2</Name>"
                   "<Description>Tour</Description><Location>123 Maple Street</Location>"
                   "<QvEventType>Open House</QvEventType><RegistrationType>Open</RegistrationType>"
                   "<AttendanceProcessingType>Offline</AttendanceProcessingType>"
                   "<AllowSNScan>1</AllowSNScan><UTCQvEventDate>3/%3/2026 5:00:00 AM</UTCQvEventDate>"
                   "<RecordCheckout>1</RecordCheckout><RequirePINVerification>0</RequirePINVerification>"
                   "<RequireInvitation>0</RequireInvitation><DisplayPhotos>1</DisplayPhotos>"
                   "<CEHours>2</CEHours><Deleted>0</Deleted></Event>")
                   .arg(EventId(e))
                   .arg(e)
                   .arg(1 + e % 28);
    xml += QStringLiteral("</DownloadEvents><DownloadAttendance>");
    // Record i goes to event i % 1000 and takes a nine-digit number shared by its card, member,
    // email, user and names. For example, i = 1234 gives A000001234 for event EV000234, and the
    // minute i % 60 is padded to two digits, here 34.
    for (int i = 0; i < kAttendance; ++i)
        xml += QStringLiteral(
                   "<Attendance><QvEventID>%1</QvEventID><CardSN>A%2</CardSN>"
                   "<ExternalID>M%2</ExternalID><EmailAddress>agent%2@mail.com</EmailAddress>"
                   "<Telephone>555-0100</Telephone><QvEventUserID>U%2</QvEventUserID>"
                   "<UTCCheckIn>3/14/2026 9:%3:00 AM</UTCCheckIn><CheckInMethod>CardInsertion</CheckInMethod>"
                   "<UTCCheckOut>3/14/2026 11:%3:00 AM</UTCCheckOut><FirstName>First%2</FirstName>"
                   "<LastName>Last%2</LastName><Company>Acme Realty</Company><Notes></Notes></Attendance>")
                   .arg(EventId(i % kEvents))
                   .arg(i, 9, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'));
    xml += QStringLiteral("</DownloadAttendance><DownloadInvitations>");
    // Invitation cards start with B and use eight digits, so they never match an attendance card.
    for (int i = 0; i < kInvitations; ++i)
        xml += QStringLiteral(
                   "<Invitation><QvEventID>%1</QvEventID><CardSN>B%2</CardSN><UserName>Guest %2</UserName>"
                   "<ExternalID>X%2</ExternalID><RegistrationDate>3/1/2026</RegistrationDate>"
                   "<EmailAddress>guest%2@mail.com</EmailAddress><Deleted>0</Deleted></Invitation>")
                   .arg(EventId(i % kEvents))
                   .arg(i, 8, 10, QLatin1Char('0'));
    xml += QStringLiteral("</DownloadInvitations></Data></Response>");
    return xml;
}

// What taking the reply adds to the memory the full tables and the reply's text already hold.
void ReportMemory(EventSync& sync, const QString& reply) {
    // The reply size in megabytes of its UTF-8 encoding; the allowed growth is twice this.
    const double received = double(reply.toUtf8().size()) / (1024 * 1024);
    // Memory freed earlier but kept by the allocator would hide what the reply needs.
    malloc_trim(0);
    // This is resident memory before the call. The peak reading afterwards, reset just before the
    // call, minus this value gives what the call added.
    const double before = StatusMegabytes("VmRSS:");
    ResetPeakMemory();
    sync.TakeReply(reply, "host", "pw", QString());
    const double added = StatusMegabytes("VmHWM:") - before;
    std::printf("memory added while taking the reply: %.1f MB for a reply of %.1f MB (target %.1f MB) %s\n",
                added, received, 2 * received, added <= 2 * received ? "ok" : "HIGH");
}

void AddPendingAttendance(DataModule& dm) {
    auto attendance = dm.cdsAttendance.Clone();
    for (int i = 0; i < kPending; ++i) {
        attendance->Append();
        attendance->FieldByName("EventID").SetAsString(EventId(i % kEvents));
        // Cards start with C, so they differ from every card the reply brought in; each row is
        // posted with Uploaded false.
        attendance->FieldByName("CardSN").SetAsString(QStringLiteral("C%1").arg(i, 9, 10, QLatin1Char('0')));
        // Each row's check-in value steps by 1/10000 from the same base, so all 10,000 values
        // differ.
        attendance->FieldByName("UTCCheckIn").SetAsDateTime(46000 + i / 10000.0);
        attendance->FieldByName("CheckInMethod").SetAsString("CardInsertion");
        attendance->FieldByName("Notes").SetAsString("Offline");
        attendance->FieldByName("Uploaded").SetAsBoolean(false);
        attendance->Post();
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ScriptedShell shell;
    // The data module works in a temporary folder that is removed when dir goes out of scope; its
    // path is passed with a trailing separator.
    DataModule dm(shell, dir.path() + QLatin1Char('/'));
    if (!OpenTables(dm))
        return 1;
    ProgramState state;
    TrackingScreen screen;
    TrackingDisplay display(screen, state);
    FixedClock clock;
    TimeOuts timeOuts;
    ServiceClient client(shell, state);
    EventSync sync(shell, state, dm, display, clock, client, timeOuts);

    const QString reply = Reply();
    std::printf("reply of %lld characters\n", static_cast<long long>(reply.size()));
    // The first round fills the tables; each timed round replaces what the one before took.
    sync.TakeReply(reply, "host", "pw", QString());
    ReportMemory(sync, reply);
    // Parsing alone, without touching the tables, separates the cost of reading from that of
    // replacing, indexing and saving.
    Report("read the reply alone",
           Measure(
               3, [] {}, [&] { (void)ReadSyncReply(reply).hasData; }),
           1000);
    Report("take a reply of 1,000 / 50,000 / 20,000 records",
           Measure(
               5, [] {}, [&] { sync.TakeReply(reply, "host", "pw", QString()); }),
           1000);

    // Added only after the reply rounds, so those rounds time tables without these rows.
    AddPendingAttendance(dm);
    Report("build a request of 10,000 pending attendances",
           Measure(
               7, [] {}, [&] { (void)SyncRequestDocument(dm).size(); }),
           200);
    // Any entry in the shell's boxes makes the run end with 1, just as a failed table open does.
    return shell.boxes.isEmpty() ? 0 : 1;
}
