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
#include <sqlite3.h>

namespace {
constexpr int kEvents = 1000;
constexpr int kAttendance = 50000;
constexpr int kInvitations = 20000;
constexpr int kPending = 10000;

QString EventId(int e) {
    return QStringLiteral("EV%1").arg(e, 6, 10, QLatin1Char('0'));
}

QString Reply() {
    QString xml =
        QStringLiteral("<Response><ResponseCode>200</ResponseCode><ResponseText/><Data><DownloadEvents>");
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
    const double received = double(reply.toUtf8().size()) / (1024 * 1024);
    // Memory freed earlier but kept by the allocator would hide what the reply needs.
    malloc_trim(0);
    const double before = StatusMegabytes("VmRSS:");
    ResetPeakMemory();
    sync.TakeReply(reply, "host", "pw", QString());
    const double added = StatusMegabytes("VmHWM:") - before;
    std::printf("memory added while taking the reply: %.1f MB for a reply of %.1f MB (target %.1f MB) %s\n",
                added, received, 2 * received, added <= 2 * received ? "ok" : "HIGH");
}

// A stored value as SQLite takes it, converted beforehand so the floor binds it as it is.
struct BareValue {
    enum { Null, Text, Real, Integer } kind = Null;
    QByteArray text;
    double real = 0;
    qint64 integer = 0;
};

BareValue ToBare(const QVariant& value, FieldType type) {
    BareValue bare;
    if (value.isNull())
        return bare;
    if (IsText(type)) {
        bare.kind = BareValue::Text;
        bare.text = value.toString().toUtf8();
    } else if (type == FieldType::DateTime) {
        bare.kind = BareValue::Real;
        bare.real = value.toDouble();
    } else {
        bare.kind = BareValue::Integer;
        bare.integer = value.toLongLong();
    }
    return bare;
}

// The rows a table holds, in its stored columns.
struct BareTable {
    QString name;
    QStringList columns;
    std::vector<std::vector<BareValue>> rows;
};

BareTable RowsOf(Table& table) {
    const std::vector<FieldType> types = table.Def().StoredTypes();
    BareTable bare{table.TableName(), {}, {}};
    for (int i = 0; i < int(types.size()); ++i)
        bare.columns << table.Def().fields[i].name;
    auto cursor = table.Clone();
    cursor->SetIndexName(QString());
    for (cursor->First(); !cursor->Eof(); cursor->Next()) {
        std::vector<BareValue> row;
        for (int i = 0; i < int(types.size()); ++i)
            row.push_back(ToBare(cursor->FieldByIndex(i).Value(), types[size_t(i)]));
        bare.rows.push_back(std::move(row));
    }
    return bare;
}

void Bind(sqlite3_stmt* insert, int parameter, const BareValue& value) {
    switch (value.kind) {
    case BareValue::Null:
        sqlite3_bind_null(insert, parameter);
        return;
    case BareValue::Text:
        sqlite3_bind_text(insert, parameter, value.text.constData(), int(value.text.size()), SQLITE_STATIC);
        return;
    case BareValue::Real:
        sqlite3_bind_double(insert, parameter, value.real);
        return;
    case BareValue::Integer:
        sqlite3_bind_int64(insert, parameter, value.integer);
        return;
    }
}

// The floor of taking a reply in: the same rows written by bare SQLite into a new file, in one
// transaction, with the durability the data files have (write-ahead log, synced at commit).
void BareInsert(const QString& path, const std::vector<BareTable>& tables) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; BEGIN", nullptr, nullptr, nullptr);
    for (const BareTable& table : tables) {
        QStringList marks;
        for (int i = 0; i < table.columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString create =
            QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, table.columns.join(','));
        sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr);
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table.name, marks.join(',')).toUtf8();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
        for (const std::vector<BareValue>& row : table.rows) {
            sqlite3_reset(insert);
            for (size_t i = 0; i < row.size(); ++i)
                Bind(insert, int(i) + 1, row[i]);
            sqlite3_step(insert);
        }
        sqlite3_finalize(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void AddPendingAttendance(DataModule& dm) {
    auto attendance = dm.cdsAttendance.Clone();
    for (int i = 0; i < kPending; ++i) {
        attendance->Append();
        attendance->FieldByName("EventID").SetAsString(EventId(i % kEvents));
        attendance->FieldByName("CardSN").SetAsString(QStringLiteral("C%1").arg(i, 9, 10, QLatin1Char('0')));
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
    Report("read the reply alone",
           Measure(
               3, [] {}, [&] { (void)ReadSyncReply(reply).hasData; }),
           1000);
    const std::vector<BareTable> bare{RowsOf(dm.cdsEvents), RowsOf(dm.cdsAttendance),
                                      RowsOf(dm.cdsInvitations)};
    const QString barePath = dir.filePath(QStringLiteral("bare.db"));
    Report("take a reply of 1,000 / 50,000 / 20,000 records", "  floor: read it, insert its rows bare",
           MeasureAgainstFloor(
               5, [] {}, [&] { sync.TakeReply(reply, "host", "pw", QString()); },
               [&] {
                   (void)ReadSyncReply(reply).hasData;
                   BareInsert(barePath, bare);
               }),
           400, 2);

    AddPendingAttendance(dm);
    Report("build a request of 10,000 pending attendances",
           Measure(
               7, [] {}, [&] { (void)SyncRequestDocument(dm).size(); }),
           200);
    return shell.boxes.isEmpty() ? 0 : 1;
}
