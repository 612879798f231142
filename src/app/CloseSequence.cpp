/*
 * Runs the close steps once, in a fixed order: stop the timers still alive, run the stop steps,
 * wait out the settle time, then save.
 */
#include "app/CloseSequence.h"

#include <QDeadlineTimer>
#include <QEventLoop>

void CloseSequence::Run() {
    if (m_hasRun)
        return;
    m_hasRun = true;
    for (const QPointer<QTimer>& timer : m_timers)
        if (timer)
            timer->stop();
    for (const auto& step : m_stopSteps)
        step();
    // Give replies and card events already queued a moment to finish before saving.
    QDeadlineTimer settle(m_settleMs);
    // Each nested loop skips user input; one that ends early is started again until the deadline
    // has passed.
    while (!settle.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(settle.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_saveTables)
        m_tablesSaved = m_saveTables();
    if (m_saveSettings)
        m_saveSettings();
}
