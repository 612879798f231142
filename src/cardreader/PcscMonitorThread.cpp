/*
 * Runs one blocking status wait at a time for a single reader on its own context and hands each
 * result to the UI thread. run loops: it makes sure a context exists, waits, publishes the new
 * state word and wait result under their locks, then emits StateChanged. On a failed wait it drops
 * the context and pauses before trying again. Stop can be called from any thread: it sets the
 * interruption flag, cancels the wait and wakes any pause, and the three locks keep these steps
 * from racing with run.
 */
#include "cardreader/PcscMonitorThread.h"

PcscMonitorThread::PcscMonitorThread(PcscApi& api, const QString& reader, QObject* parent)
    : QThread(parent), m_api(api), m_reader(reader) {}

PcscMonitorThread::~PcscMonitorThread() {
    // The thread is joined before the members it uses are destroyed.
    Stop();
    wait();
}

DWORD PcscMonitorThread::ReaderState() const {
    QMutexLocker locker(&m_stateLock);
    return m_readerState;
}

PcscMonitorThread::Clock::time_point PcscMonitorThread::LastPublished() const {
    QMutexLocker locker(&m_stateLock);
    return m_lastPublished;
}

LONG PcscMonitorThread::TakeWaitError() {
    QMutexLocker locker(&m_errorLock);
    const LONG error = m_waitError;
    // Read-and-clear, so each failed wait is reported once; a later success sets it back to zero
    // anyway.
    m_waitError = SCARD_S_SUCCESS;
    return error;
}

void PcscMonitorThread::Stop() {
    // The flag is set before the cancel, so EnsureContext, which checks it under the same lock,
    // cancels a context created after this point.
    requestInterruption();
    {
        QMutexLocker locker(&m_contextLock);
        if (m_context)
            m_api.Cancel(m_context);
    }
    QMutexLocker locker(&m_pauseLock);
    // Woken under the pause lock, so a PauseAfterFailure that has just checked the flag cannot
    // miss this wake-up.
    m_wake.wakeAll();
}

void PcscMonitorThread::run() {
    // UNAWARE makes the first wait return at once with the reader's current state.
    DWORD currentState = SCARD_STATE_UNAWARE;
    while (!isInterruptionRequested()) {
        if (!EnsureContext()) {
            PauseAfterFailure();
            continue;
        }
        DWORD eventState = currentState;
        const LONG result = m_api.GetStatusChange(m_context, INFINITE, m_reader, currentState, eventState);
        if (result == SCARD_E_TIMEOUT)
            continue;
        if (result == SCARD_E_CANCELLED)
            break;
        currentState = eventState;
        // Failed waits are published too, so the UI thread sees their error code.
        Publish(eventState, result);
        if (result == SCARD_S_SUCCESS)
            continue;
        // Start again on a fresh context: after pcscd restarts, the old one never recovers.
        DropContext();
        PauseAfterFailure();
    }
    DropContext();
}

bool PcscMonitorThread::EnsureContext() {
    if (m_context)
        return true;
    SCARDCONTEXT context = 0;
    // Established outside the lock, so Stop is never blocked behind a slow daemon call.
    if (m_api.EstablishContext(context) != SCARD_S_SUCCESS)
        return false;
    QMutexLocker locker(&m_contextLock);
    m_context = context;
    // A Stop that came before the context existed had nothing to cancel.
    if (isInterruptionRequested())
        m_api.Cancel(m_context);
    return true;
}

void PcscMonitorThread::DropContext() {
    QMutexLocker locker(&m_contextLock);
    if (!m_context)
        return;
    m_api.ReleaseContext(m_context);
    m_context = 0;
}

void PcscMonitorThread::Publish(DWORD state, LONG result) {
    {
        QMutexLocker locker(&m_stateLock);
        m_readerState = state;
        m_lastPublished = Clock::now();
    }
    {
        QMutexLocker locker(&m_errorLock);
        m_waitError = result;
    }
    Q_EMIT StateChanged();
}

void PcscMonitorThread::PauseAfterFailure() {
    QMutexLocker locker(&m_pauseLock);
    // The flag is checked under the pause lock; if Stop wakes first, the wait is skipped.
    if (!isInterruptionRequested())
        m_wake.wait(&m_pauseLock, QDeadlineTimer(m_retryPause));
}
