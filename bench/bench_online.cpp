// Online check-in against the test web service over loopback HTTPS: from the call of CheckInOut
// until the result is on the Track view, each on a fresh TLS connection; and, while a reply is
// delayed by 3 s, the longest gap between two ticks of a 10 ms timer.

#include "BenchFigures.h"
#include "EventTables.h"
#include "FixedClock.h"
#include "ScriptFixture.h"
#include "ScriptedShell.h"
#include "TestWebService.h"
#include "core/ProgramState.h"
#include "server/WebService.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "tracking/CheckInEngine.h"
#include "tracking/TrackingDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 100;

// One check-in per new card; milliseconds until the view shows it.
std::vector<double> MeasureRoundTrips(CheckInEngine& engine, const TrackingScreen& screen) {
    std::vector<double> ms;
    for (int i = 1; i <= kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        engine.CheckInOut(CardOf(i), QString(), false, false);
        if (!screen.State().checkedInVisible)
            return {};
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

struct Wait {
    double longestGapMs = 0;
    double busyMs = 0; // the main thread's own CPU time meanwhile
};

// The longest pause between ticks of a 10 ms timer while one check-in waits 3 s for its reply.
Wait LongestTickGap(CheckInEngine& engine, TestWebService& service) {
    service.QueueFaults(QJsonArray{QJsonObject{{"delay", 3}}});
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    ticker.start();
    sinceTick.start();
    const double cpuBefore = ThreadCpuMs();
    engine.CheckInOut(CardOf(kRuns + 1), QString(), false, false);
    return {longest, ThreadCpuMs() - cpuBefore};
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    WebServiceFixture fixture(dir.path());
    if (!fixture.Start())
        return 1;
    TestWebService service(QStringLiteral("bench"));

    ScriptedShell shell;
    ProgramState state;
    service.SignIn(state);
    FixedClock clock(QDateTime::currentDateTime());
    DataModule dm(shell, dir.path() + QLatin1Char('/'));
    if (!OpenTables(dm))
        return 1;
    Table& events = dm.cdsEvents;
    events.Append();
    events.FieldByName(QStringLiteral("EventID")).SetAsString(QStringLiteral("EV-1"));
    events.FieldByName(QStringLiteral("AttendanceProcessingType")).SetAsString(QStringLiteral("Online"));
    events.FieldByName(QStringLiteral("Uploaded")).SetAsBoolean(true);
    events.FieldByName(QStringLiteral("QvEventUTCDate")).SetAsDateTime(DateToDayCount(clock.now().date()));
    events.Post();

    TrackingScreen screen;
    TrackingDisplay display(screen, state);
    WebService web(shell, state, dm, display, clock);
    CheckInEngine engine(dm, display, state, shell, clock, web);

    const std::vector<double> trips = MeasureRoundTrips(engine, screen);
    if (trips.empty() || !shell.boxes.isEmpty()) {
        std::printf("online check-in failed: %s\n", qPrintable(shell.LastStatus()));
        return 1;
    }
    const Figures trip = Summarise(trips);
    std::printf(
        "online check-in, fresh TLS each: median %.2f ms, max %.2f ms (%d runs; target median <= 50 ms)\n",
        trip.median, trip.worst, kRuns);
    const Wait wait = LongestTickGap(engine, service);
    std::printf("reply delayed 3 s: longest gap between 10 ms timer ticks %.1f ms (target < 50 ms); "
                "main thread busy %.1f ms of the 3 s\n",
                wait.longestGapMs, wait.busyMs);
    return 0;
}
