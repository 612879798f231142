#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

// Under `valgrind --tool=callgrind --instr-atstart=no` only the timed work is counted, so its
// instruction count holds however busy the machine is. Outside valgrind these do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define BENCH_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define BENCH_COUNT_START()
#define BENCH_COUNT_STOP()
#endif

// The number of timed rounds; BENCH_ROUNDS in the environment sets a smaller one (a run under
// valgrind).
inline int Rounds(int usual) {
    const int asked = qEnvironmentVariableIntValue("BENCH_ROUNDS");
    return asked > 0 ? std::min(asked, usual) : usual;
}

// Times one run of work, counting its instructions under callgrind.
inline double TimeOnce(const std::function<void()>& work) {
    QElapsedTimer timer;
    BENCH_COUNT_START();
    timer.start();
    work();
    const double ms = timer.nsecsElapsed() / 1e6;
    BENCH_COUNT_STOP();
    return ms;
}

// The median and worst of several timed rounds, in milliseconds.
struct Figures {
    double median;
    double worst;
};

inline Figures Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// Times `work` `rounds` times; `prepare` runs before each round, untimed.
inline Figures Measure(int rounds, const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < Rounds(rounds); ++i) {
        prepare();
        ms.push_back(TimeOnce(work));
    }
    return Summarise(std::move(ms));
}

// One line: what was measured, its figures, and whether the worst round met the target.
inline void Report(const char* what, Figures figures, double target) {
    std::printf("%-52s median %7.2f ms  worst %7.2f ms  (target %.0f ms) %s\n", what, figures.median,
                figures.worst, target, figures.worst <= target ? "ok" : "SLOW");
}

// A path and its floor (what the same work costs at the least), timed in alternating rounds so
// that a busy machine weighs on both alike; `prepare` runs before each path round, untimed.
struct AgainstFloor {
    Figures path;
    Figures floor;
    double Ratio() const { return path.median / floor.median; }
};

inline AgainstFloor MeasureAgainstFloor(int rounds, const std::function<void()>& prepare,
                                        const std::function<void()>& path,
                                        const std::function<void()>& floor) {
    std::vector<double> pathMs, floorMs;
    for (int i = 0; i < Rounds(rounds); ++i) {
        prepare();
        pathMs.push_back(TimeOnce(path));
        floorMs.push_back(TimeOnce(floor));
    }
    return {Summarise(std::move(pathMs)), Summarise(std::move(floorMs))};
}

// Two lines: the path's median against its target, then its floor's median and the ratio of the
// medians against the ratio target (none when maxRatio is 0).
inline void Report(const char* what, const char* floorWhat, AgainstFloor figures, double targetMs,
                   double maxRatio) {
    std::printf("%-52s median %7.2f ms  worst %7.2f ms  (target %.0f ms) %s\n", what, figures.path.median,
                figures.path.worst, targetMs, figures.path.median <= targetMs ? "ok" : "SLOW");
    if (maxRatio > 0)
        std::printf("%-52s median %7.2f ms  ratio %5.2f  (target %.0fx) %s\n", floorWhat,
                    figures.floor.median, figures.Ratio(), maxRatio,
                    figures.Ratio() <= maxRatio ? "ok" : "SLOW");
    else
        std::printf("%-52s median %7.2f ms  ratio %5.2f\n", floorWhat, figures.floor.median, figures.Ratio());
}

// One line for a single timed run.
inline void Report(const char* what, double ms, double target) {
    std::printf("%-60s %8.1f ms  (target %.0f ms) %s\n", what, ms, target, ms <= target ? "ok" : "SLOW");
}

// Runs the event loop until done() holds or the time is up; whether it holds.
template <typename Done> bool RunUntil(Done done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    return done();
}

// The CPU time of the calling thread: on a busy shared machine the wall clock also counts the
// waits for the processor, this only what the work itself costs.
inline double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The card serial number of the benchmarks' i-th attendee.
inline QString CardOf(int i) {
    return QStringLiteral("A%1").arg(qint64(i) * 7, 9, 10, QLatin1Char('0'));
}
