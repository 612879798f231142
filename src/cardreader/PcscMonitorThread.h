#pragma once

#include "cardreader/PcscApi.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <chrono>

// Waits in SCardGetStatusChange for one reader, on a context of its own, and publishes each new
// state word and wait result. It never calls program code: the UI thread reads what it published,
// and the StateChanged signal (queued) tells it to look at once.
class PcscMonitorThread : public QThread {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    PcscMonitorThread(PcscApi& api, const QString& reader, QObject* parent = nullptr);
    ~PcscMonitorThread() override;

    DWORD ReaderState() const;
    // Returns the last wait result and clears it.
    LONG TakeWaitError();
    // When a wait last returned with something to publish.
    Clock::time_point LastPublished() const;

    // Pause after a failed wait, so a missing reader or daemon does not make the thread spin.
    void SetRetryPause(std::chrono::milliseconds pause) { m_retryPause = pause; }

    // Asks the thread to end and cancels its wait; call again while waiting for it to finish.
    void Stop();

Q_SIGNALS:
    void StateChanged();

protected:
    void run() override;

private:
    bool EnsureContext();
    void DropContext();
    void Publish(DWORD state, LONG result);
    void PauseAfterFailure();

    PcscApi& m_api;
    const QString m_reader;
    std::chrono::milliseconds m_retryPause{500};

    mutable QMutex m_contextLock;
    SCARDCONTEXT m_context = 0;

    mutable QMutex m_stateLock;
    DWORD m_readerState = 0;
    Clock::time_point m_lastPublished;

    mutable QMutex m_errorLock;
    LONG m_waitError = SCARD_S_SUCCESS;

    QMutex m_pauseLock;
    QWaitCondition m_wake;
};
