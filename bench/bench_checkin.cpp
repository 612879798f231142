// Offline check-in of a new card and check-out of a known one, on a store holding 100,000
// attendance rows, from the call of CheckInOut until the record is on disk.

#include "BenchFigures.h"
#include "FixedClock.h"
#include "ScriptedShell.h"
#include "UnreachableServer.h"
#include "core/ProgramState.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "tracking/CheckInEngine.h"
#include "tracking/TrackingDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRows = 100000;
constexpr int kRuns = 200;

void AddEvent(Table& events, const QString& id, double today) {
    events.Append();
    events.FieldByName(QStringLiteral("EventID")).SetAsString(id);
    events.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Event ") + id);
    events.FieldByName(QStringLiteral("RegistrationType")).SetAsString(QStringLiteral("Open"));
    events.FieldByName(QStringLiteral("AttendanceProcessingType")).SetAsString(QStringLiteral("Online"));
    events.FieldByName(QStringLiteral("RecordCheckout")).SetAsBoolean(true);
    events.FieldByName(QStringLiteral("QvEventUTCDate")).SetAsDateTime(today);
    events.Post();
}

// kRows attendance rows spread over kEvents events, written to disk once.
void Fill(DataModule& dm, int kEvents, double today, double now) {
    for (int e = 0; e < kEvents; ++e)
        AddEvent(dm.cdsEvents, QStringLiteral("E%1").arg(e), today);
    Table& attendance = dm.cdsAttendance;
    attendance.SetFiltered(false);
    for (int i = 0; i < kRows; ++i) {
        attendance.Append();
        attendance.FieldByName(QStringLiteral("EventID")).SetAsString(QStringLiteral("E%1").arg(i % kEvents));
        attendance.FieldByName(QStringLiteral("CardSN")).SetAsString(CardOf(1000000 + i));
        attendance.FieldByName(QStringLiteral("UTCCheckIn")).SetAsDateTime(now - 0.5);
        attendance.FieldByName(QStringLiteral("CheckInMethod")).SetAsString(QStringLiteral("CardInsertion"));
        attendance.Post();
    }
    dm.cdsEvents.First();
    dm.SaveNow();
}

// Runs one check-in per card and returns the milliseconds each took until it was on disk.
std::vector<double> MeasureCheckIns(CheckInEngine& engine, DataModule& dm, int firstCard) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        engine.CheckInOut(CardOf(firstCard + i), QString(), false, false);
        if (dm.cdsAttendance.ChangedSinceSave())
            dm.cdsAttendance.SaveToFile();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

// One store of kRows rows over `events` events; check-ins go to the first event.
int RunScenario(int events) {
    QTemporaryDir dir;
    ScriptedShell shell;
    ProgramState state;
    state.bOffline = true;
    FixedClock clock;
    DataModule dm(shell, dir.path() + QLatin1Char('/'));
    dm.FillLookupTables();
    if (!dm.LoadTables())
        return 1;
    dm.CreateIndexes();
    dm.ActivateTables();
    const double now = LocalDateTimeToUTCDateTime(DateTimeToDayCount(clock.now()));
    Fill(dm, events, DateToDayCount(clock.now().date()), now);

    TrackingScreen screen;
    TrackingDisplay display(screen, state);
    UnreachableServer server(shell, state);
    CheckInEngine engine(dm, display, state, shell, clock, server);

    const std::vector<double> checkIns = MeasureCheckIns(engine, dm, 1);
    clock.AddSecs(120);
    const std::vector<double> checkOuts = MeasureCheckIns(engine, dm, 1);
    std::unique_ptr<Cursor> all = dm.cdsAttendance.Clone();
    std::printf("%d attendance rows, %d per event:\n", all->RecordCount(), kRows / events);
    const Figures checkIn = Summarise(checkIns);
    const Figures checkOut = Summarise(checkOuts);
    std::printf("  check-in of a new card, to disk:   median %.2f ms, max %.2f ms (%d runs)\n",
                checkIn.median, checkIn.worst, kRuns);
    std::printf("  check-out of a known card, to disk: median %.2f ms, max %.2f ms (%d runs)\n",
                checkOut.median, checkOut.worst, kRuns);
    return shell.boxes.isEmpty() ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A large conference and a store of many ordinary events.
    return RunScenario(20) | RunScenario(500);
}
