// Speed and memory of the table store with 100,000 attendance rows over 1,000 events and
// 1,000 cached photos of 30 KB: cold load, locate, event switch, one-row save, memory.
#include "ScriptedShell.h"

#include "store/DataModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
// With attendance rows assigned by i % kEvents, each of the 1,000 events gets exactly 100
// attendance rows.
constexpr int kEvents = 1000;
constexpr int kAttendance = 100000;
constexpr int kPhotos = 1000;

// Zero-pads to six digits, so event 42 becomes "EV000042"; the fixed width makes text order match
// numeric order.
QString EventId(int e) {
    return QStringLiteral("EV%1").arg(e, 6, 10, QLatin1Char('0'));
}
// The card number is i * 7 padded to nine digits, so row 3 gets "A000000021"; the largest, 99,999
// * 7 = 699,993, still fits in an int.
QString CardSN(int i) {
    return QStringLiteral("A%1").arg(i * 7, 9, 10, QLatin1Char('0'));
}

// Builds the four data files in the given folder through clones of the tables, then saves once at
// the end. main runs it in a child process, so none of its allocations show up in the memory that
// main measures.
void Generate(const QString& folder) {
    ScriptedShell shell;
    DataModule dm(shell, folder);
    dm.LoadTables();
    auto events = dm.cdsEvents.Clone();
    for (int e = 0; e < kEvents; ++e) {
        events->Append();
        events->FieldByName("EventID").SetAsString(EventId(e));
        events->FieldByName("Name").SetAsString(QStringLiteral("Open house at Maple Street %1").arg(e));
        events->FieldByName("QvEventType").SetAsString("Open House");
        events->FieldByName("RegistrationType").SetAsString("Open");
        events->FieldByName("AttendanceProcessingType").SetAsString("Offline");
        // The date cycles through 365 consecutive values, so events 0 and 365 share one.
        events->FieldByName("QvEventUTCDate").SetAsDateTime(45000 + e % 365);
        events->FieldByName("Location").SetAsString("123 Maple Street, Springfield");
        events->FieldByName("Deleted").SetAsBoolean(false);
        events->FieldByName("Hidden").SetAsBoolean(false);
        events->Post();
    }
    auto attendance = dm.cdsAttendance.Clone();
    QRandomGenerator random(7);
    for (int i = 0; i < kAttendance; ++i) {
        attendance->Append();
        attendance->FieldByName("EventID").SetAsString(EventId(i % kEvents));
        attendance->FieldByName("CardSN").SetAsString(CardSN(i));
        attendance->FieldByName("ExternalID").SetAsString(QStringLiteral("M%1").arg(i + 100000));
        attendance->FieldByName("UTCCheckIn").SetAsDateTime(45000 + random.generateDouble() * 365);
        attendance->FieldByName("CheckInMethod").SetAsString("CardInsertion");
        // Only odd rows get a check-out, so half of the 100,000 rows leave UTCCheckOut empty.
        if (i % 2)
            attendance->FieldByName("UTCCheckOut").SetAsDateTime(45000 + random.generateDouble() * 365);
        attendance->FieldByName("LastName").SetAsString(QStringLiteral("Lastname%1").arg(i % 977));
        attendance->FieldByName("FirstName").SetAsString(QStringLiteral("First%1").arg(i % 383));
        attendance->FieldByName("Uploaded").SetAsBoolean(true);
        attendance->FieldByName("Invited").SetAsBoolean(false);
        attendance->FieldByName("UserID").SetAsString(QStringLiteral("U%1").arg(i));
        attendance->FieldByName("Company").SetAsString(QStringLiteral("Realty Partners %1").arg(i % 101));
        // One row in ten carries a note.
        if (i % 10 == 0)
            attendance->FieldByName("Notes").SetAsString("Asked about the second open house.");
        attendance->FieldByName("EmailAddress")
            .SetAsString(QStringLiteral("agent%1@example-realty.com").arg(i));
        attendance->FieldByName("Telephone").SetAsString("(555) 010-2030");
        attendance->Post();
    }
    auto photos = dm.cdsAgentData.Clone();
    for (int i = 0; i < kPhotos; ++i) {
        photos->Append();
        photos->FieldByName("CardSN").SetAsString(CardSN(i));
        // Every photo is 30,720 bytes of the byte char(i), so the pictures alone add 1,000 ×
        // 30,720 = 30,720,000 bytes to the raw size.
        photos->FieldByName("Image").SetAsBytes(QByteArray(30 * 1024, char(i)));
        photos->FieldByName("PhotoURL")
            .SetAsString(QStringLiteral("https://photos.example.com/agent/%1.jpg").arg(i));
        photos->Post();
    }
    dm.SaveNow();
}

// Parses the resident set size, in kilobytes, from the VmRSS line. std::stol skips the spaces
// after the label and stops at " kB". If no such line exists, it returns 0.
long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The data's own size: text bytes (UTF-8), 8 per number or date, 1 per Boolean, picture bytes.
qint64 RawBytes(Table& table) {
    auto cursor = table.Clone();
    qint64 bytes = 0;
    for (cursor->First(); !cursor->Eof(); cursor->Next())
        for (int f = 0; f < table.Def().StoredFieldCount(); ++f) {
            const QVariant value = cursor->FieldByIndex(f).Value();
            switch (table.Def().fields[f].type) {
            case FieldType::String:
            case FieldType::Memo:
                bytes += value.toString().toUtf8().size();
                break;
            case FieldType::Graphic:
                bytes += value.toByteArray().size();
                break;
            case FieldType::Boolean:
                bytes += value.isNull() ? 0 : 1;
                break;
            default:
                bytes += value.isNull() ? 0 : 8;
            }
        }
    return bytes;
}

// Returns the CPU time of the whole process, all threads included, in milliseconds.
double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Takes its vector by value so the caller's samples stay unsorted. It needs at least one value,
// and for an even count it returns the upper middle one: of 2,000 samples, index 1,000.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Appends "OVER TARGET" only when the value exceeds the limit; a value equal to the limit passes.
void Report(const char* what, double value, const char* unit, double limit) {
    std::printf("%-52s %10.3f %-3s (target <= %g %s)%s\n", what, value, unit, limit, unit,
                value <= limit ? "" : "  OVER TARGET");
}
} // namespace

// With "--generate <folder>" it only writes the data; otherwise it runs every measurement on data
// written by a child process.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--generate") {
        Generate(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // The child's exit code is checked, so a failed generation stops the run before anything is
    // measured.
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {"--generate", folder}) != 0)
        return 1;

    // Sampled before the DataModule exists, so rssAfter - rssBefore covers the load and nothing
    // earlier.
    const long rssBefore = ResidentKilobytes();
    ScriptedShell shell;
    DataModule dm(shell, folder);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = CpuMs();
    dm.FillLookupTables();
    if (!dm.LoadTables())
        return 1;
    dm.CreateIndexes();
    dm.ActivateTables();
    const double loadMs = timer.nsecsElapsed() / 1e6;
    const double loadCpuMs = CpuMs() - cpuStart;
    const long rssAfter = ResidentKilobytes();
    Report("cold load of the four files", loadMs, "ms", 500);
    std::printf("%-52s %10.3f ms (processor time; the wall time above varies with machine load)\n",
                "  (processor time)", loadCpuMs);

    // Locate (event, card) case-insensitively, on the event's list and on the whole table.
    QRandomGenerator random(11);
    auto whole = dm.cdsAttendance.Clone();
    std::vector<double> locateUs, wholeUs;
    for (int n = 0; n < 2000; ++n) {
        const int i = int(random.bounded(kAttendance));
        // Both parts are lowercased while the stored values are upper case, so a match depends on
        // case-insensitive comparison.
        const QVariantList key{EventId(i % kEvents).toLower(), CardSN(i).toLower()};
        // Selecting the event first limits cdsAttendance to that event's 100 rows. This happens
        // before the timer restarts and is not counted.
        dm.cdsEvents.Locate("EventID", EventId(i % kEvents), LocateMode::Exact);
        timer.restart();
        const bool found = dm.cdsAttendance.Locate("EventID;CardSN", key, LocateMode::CaseInsensitive);
        locateUs.push_back(timer.nsecsElapsed() / 1e3);
        timer.restart();
        const bool foundWhole = whole->Locate("EventID;CardSN", key, LocateMode::CaseInsensitive);
        wholeUs.push_back(timer.nsecsElapsed() / 1e3);
        if (!found || !foundWhole)
            return 2;
    }
    Report("locate (event, card), event's list, median", Median(locateUs), "us", 20);
    Report("locate (event, card), all 100,000 rows, median", Median(wholeUs), "us", 20);

    // Switching the selected event: both lists refiltered, then counted.
    std::vector<double> switchMs;
    // Moving forward 500 times from the first of 1,000 events never reaches the end. Each event
    // has 100 attendance rows, so a count of 0 means the filter failed.
    dm.cdsEvents.First();
    for (int n = 0; n < 500; ++n) {
        timer.restart();
        dm.cdsEvents.Next();
        const int count = dm.cdsAttendance.RecordCount() + dm.cdsInvitations.RecordCount();
        switchMs.push_back(timer.nsecsElapsed() / 1e6);
        if (count == 0)
            return 3;
    }
    Report("switch selected event (filter, count), median", Median(switchMs), "ms", 1);

    // One changed attendance row, saved durably.
    std::vector<double> saveMs;
    for (int n = 0; n < 200; ++n) {
        // Edits whichever attendance row is current after the switches above and writes a
        // different number each time, so every save has a real change. The timer starts after
        // Post, so only SaveNow is measured.
        dm.cdsAttendance.Edit();
        dm.cdsAttendance.FieldByName("Telephone").SetAsString(QString::number(n));
        dm.cdsAttendance.Post();
        timer.restart();
        if (!dm.SaveNow())
            return 4;
        saveMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    Report("SaveNow after one changed attendance row, median", Median(saveMs), "ms", 5);
    std::sort(saveMs.begin(), saveMs.end());
    // 200 sorted samples give index 200 * 95 / 100 = 190.
    std::printf("%-52s %10.3f ms\n", "  (95th percentile)", saveMs[saveMs.size() * 95 / 100]);

    qint64 raw = 0;
    for (Table* table : {&dm.cdsEvents, &dm.cdsInvitations, &dm.cdsAttendance, &dm.cdsAgentData})
        raw += RawBytes(*table);
    // The resident growth is converted from kilobytes to bytes and divided by the raw bytes; for
    // example, 60 MB added over 30 MB of data gives 2.0, exactly on target.
    const double ratio = double(rssAfter - rssBefore) * 1024 / double(raw);
    std::printf("%-52s %10.1f MB\n", "raw size of the data", raw / 1048576.0);
    std::printf("%-52s %10.1f MB\n", "memory added by loading (resident)", (rssAfter - rssBefore) / 1024.0);
    Report("memory / raw size", ratio, "x", 2);
    return 0;
}
