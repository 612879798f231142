// "Export CSV" of one event with 50,000 check-ins and 50,000 invitations (target: 200 ms median and
// at most three times its floor, a plain write of the same bytes to a file the way the export
// writes it). A third of the attendees carry their own member ID, a third are found by card and a
// third by e-mail in another letter case, so every look-up rule runs.
#include "BenchFigures.h"
#include "EventTables.h"
#include "FakeServer.h"

#include "core/ProgramState.h"
#include "reports/AttendanceExport.h"
#include "tracking/TrackingDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr int kRows = 50000;
constexpr int kRounds = 9;
constexpr double kTargetMs = 200;
constexpr double kTargetRatio = 3;

QString Email(int i) {
    return QStringLiteral("agent%1@example.test").arg(i);
}

void AddRows(DataModule& dm) {
    auto attendance = dm.cdsAttendance.Clone();
    auto invitations = dm.cdsInvitations.Clone();
    for (int i = 0; i < kRows; ++i) {
        const double checkIn = 46000.3 + i / double(kRows * 4);
        QVariantMap person{{"EventID", "BIG"},
                           {"FirstName", QStringLiteral("First%1").arg(i)},
                           {"LastName", QStringLiteral("Last%1").arg(i)},
                           {"UTCCheckIn", checkIn}};
        if (i % 2)
            person.insert(QStringLiteral("UTCCheckOut"), checkIn + 0.1);
        switch (i % 3) {
        case 0:
            person.insert(QStringLiteral("ExternalID"), QStringLiteral("M%1").arg(i));
            person.insert(QStringLiteral("EmailAddress"), Email(i));
            break;
        case 1:
            person.insert(QStringLiteral("CardSN"), CardOf(i));
            break;
        default:
            person.insert(QStringLiteral("EmailAddress"), Email(i).toUpper());
        }
        AddRecord(*attendance, person);
        AddRecord(*invitations, {{"EventID", "BIG"},
                                 {"CardSN", CardOf(i)},
                                 {"EmailAddress", Email(i)},
                                 {"ExternalID", QStringLiteral("M%1").arg(i)},
                                 {"RegistrationDate", "3/1/2026"},
                                 {"Deleted", false}});
    }
}
// The floor: the bytes the export produced, written in one go the way the export writes its file
// (beside the target, synced, renamed over it).
void WritePlain(const QString& sPath, const QByteArray& bytes) {
    QSaveFile file(sPath);
    file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    file.write(bytes);
    file.commit();
}

QByteArray Contents(const QString& sPath) {
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    EventTables tables;
    if (!tables.loaded)
        return 1;
    tables.AddEvent(QStringLiteral("BIG"), QStringLiteral("Convention"), QDate(2026, 3, 14), {});
    AddRows(tables.dm);
    tables.dm.cdsEvents.Locate(QStringLiteral("EventID"), QStringLiteral("BIG"), LocateMode::Exact);

    ProgramState state;
    TrackingScreen screen;
    TrackingDisplay display(screen, state);
    FakeServer server;
    AttendanceExport exporter(tables.dm, state, tables.shell, server, display);
    const QString sPath = tables.dir.filePath(QStringLiteral("attendance.csv"));

    const auto exportOnce = [&] {
        tables.shell.QueueAnswer(mrCancel); // skip the sync
        tables.shell.QueueAnswer(mrOk);
        if (QFile::exists(sPath))
            tables.shell.QueueAnswer(mrYes); // overwrite the previous round's file
        tables.shell.saveFileAnswers.enqueue(sPath);
        exporter.DoExportCSV();
        return tables.shell.LastStatus() == QLatin1String("Created CSV.");
    };
    if (!exportOnce())
        return 2;
    const QByteArray bytes = Contents(sPath);
    const QString sPlainPath = tables.dir.filePath(QStringLiteral("plain.csv"));

    std::vector<double> ms, cpuMs, floorMs;
    bool exported = true;
    for (int round = 0; round < Rounds(kRounds); ++round) {
        const std::clock_t cpuStart = std::clock();
        ms.push_back(TimeOnce([&] { exported = exportOnce() && exported; }));
        cpuMs.push_back(double(std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC);
        floorMs.push_back(TimeOnce([&] { WritePlain(sPlainPath, bytes); }));
    }
    if (!exported)
        return 2;
    if (Contents(sPath) != bytes)
        return 3;
    const AgainstFloor figures{Summarise(ms), Summarise(floorMs)};
    const Figures cpu = Summarise(cpuMs);
    std::printf(
        "Export CSV, %d check-ins and %d invitations of one event (%d rounds, %lld lines, %lld bytes)\n",
        kRows, kRows, Rounds(kRounds), static_cast<long long>(bytes.count('\n')),
        static_cast<long long>(bytes.size()));
    Report("export to file", "  floor: a plain write of the same bytes", figures, kTargetMs, kTargetRatio);
    std::printf("%-52s median %7.1f ms  (processor time; the wall time above varies with machine load)\n",
                "  (processor time)", cpu.median);
    return 0;
}
