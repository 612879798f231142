#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Summarise(std::move(ms));
}

// One line: what was measured, its figures, and whether the worst round met the target.
inline void Report(const char* what, Figures figures, double target) {
    std::printf("%-52s median %7.2f ms  worst %7.2f ms  (target %.0f ms) %s\n", what, figures.median,
                figures.worst, target, figures.worst <= target ? "ok" : "SLOW");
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

// The card serial number of the benchmarks' i-th attendee.
inline QString CardOf(int i) {
    return QStringLiteral("A%1").arg(qint64(i) * 7, 9, 10, QLatin1Char('0'));
}
