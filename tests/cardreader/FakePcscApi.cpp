/*
 * Stands in for the PC/SC smart card calls, recording each call as a line of text and answering
 * from fields the test sets. Members that touch shared state take m_lock; GetStatusChange blocks
 * on m_changed until the reader state, an injected failure, a cancel, the context or the service
 * state changes, and the setters wake it. A test thread can so drive a reader thread waiting
 * inside the fake.
 */
#include "FakePcscApi.h"

QStringList FakePcscApi::Calls() const {
    QMutexLocker locker(&m_lock);
    return m_calls;
}

// Matches by prefix, so "Connect" counts every Connect line whatever its reader and share mode.
int FakePcscApi::CountCalls(const QString& prefix) const {
    QMutexLocker locker(&m_lock);
    int count = 0;
    for (const QString& call : m_calls)
        count += call.startsWith(prefix) ? 1 : 0;
    return count;
}

// Takes no lock itself: callers must already hold m_lock.
void FakePcscApi::Record(const QString& call) {
    m_calls << call;
}

void FakePcscApi::SetReaderState(DWORD state) {
    QMutexLocker locker(&m_lock);
    m_state = state;
    m_changed.wakeAll();
}

void FakePcscApi::FailWaits(LONG result) {
    QMutexLocker locker(&m_lock);
    m_waitFailure = result;
    m_changed.wakeAll();
}

void FakePcscApi::SetServiceRunning(bool running) {
    QMutexLocker locker(&m_lock);
    m_serviceRunning = running;
    // Stopping the service drops all contexts, so waits then return SCARD_E_NO_SERVICE rather than
    // an invalid handle.
    if (!running)
        m_liveContexts.clear();
    m_changed.wakeAll();
}

LONG FakePcscApi::EstablishContext(SCARDCONTEXT& context) {
    QMutexLocker locker(&m_lock);
    Record(QStringLiteral("EstablishContext"));
    if (!m_serviceRunning)
        return SCARD_E_NO_SERVICE;
    // Each context gets a fresh number, so a released one is not handed out again.
    context = m_nextContext++;
    m_liveContexts.insert(context);
    return SCARD_S_SUCCESS;
}

LONG FakePcscApi::ReleaseContext(SCARDCONTEXT context) {
    QMutexLocker locker(&m_lock);
    Record(QStringLiteral("ReleaseContext"));
    return m_liveContexts.remove(context) ? SCARD_S_SUCCESS : SCARD_E_INVALID_HANDLE;
}

LONG FakePcscApi::ListReaders(SCARDCONTEXT, QStringList& listed) {
    QMutexLocker locker(&m_lock);
    Record(QStringLiteral("ListReaders"));
    listed = listResult == SCARD_S_SUCCESS ? readers : QStringList();
    return listResult;
}

LONG FakePcscApi::GetStatusChange(SCARDCONTEXT context, DWORD, const QString&, DWORD currentState,
                                  DWORD& eventState) {
    QMutexLocker locker(&m_lock);
    Record(QStringLiteral("GetStatusChange"));
    return WaitResult(context, currentState, eventState);
}

// Runs with m_lock held; the checks repeat in this order on each wake, so a pending cancel beats a
// dead context, which beats an injected failure, which beats a state change.
LONG FakePcscApi::WaitResult(SCARDCONTEXT context, DWORD currentState, DWORD& eventState) {
    for (;;) {
        // A cancel is used up by one wait, and one issued before any wait makes the next wait
        // return at once.
        if (m_cancelled.remove(context))
            return SCARD_E_CANCELLED;
        if (!m_liveContexts.contains(context))
            return m_serviceRunning ? SCARD_E_INVALID_HANDLE : SCARD_E_NO_SERVICE;
        if (m_waitFailure != SCARD_S_SUCCESS)
            return m_waitFailure;
        // The changed bit is masked off so passing back the previous eventState counts as no
        // change: with state 4 the fake answers 4 plus the changed bit, and a second call with
        // that value waits.
        if (m_state != (currentState & ~DWORD(SCARD_STATE_CHANGED))) {
            eventState = m_state | SCARD_STATE_CHANGED;
            return SCARD_S_SUCCESS;
        }
        // wait releases m_lock while blocked, so the setters can take it and wake this loop.
        m_changed.wait(&m_lock);
    }
}

LONG FakePcscApi::Cancel(SCARDCONTEXT context) {
    QMutexLocker locker(&m_lock);
    m_cancelled.insert(context);
    m_changed.wakeAll();
    return SCARD_S_SUCCESS;
}

LONG FakePcscApi::Connect(SCARDCONTEXT context, const QString& reader, DWORD shareMode, DWORD,
                          SCARDHANDLE& card, DWORD& protocol) {
    QMutexLocker locker(&m_lock);
    Record(QStringLiteral("Connect %1 %2").arg(reader).arg(shareMode));
    if (!m_liveContexts.contains(context))
        return m_serviceRunning ? SCARD_E_INVALID_HANDLE : SCARD_E_NO_SERVICE;
    // connectResults is a queue used up one result per call; once empty every connect succeeds.
    // Card and protocol are filled in even when the result is a failure.
    const LONG result = connectResults.isEmpty() ? SCARD_S_SUCCESS : connectResults.takeFirst();
    card = 7;
    protocol = activeProtocol;
    return result;
}

LONG FakePcscApi::CardAtr(SCARDHANDLE, QByteArray& atr) {
    atr = QByteArray::fromHex("3b8080010101");
    return SCARD_S_SUCCESS;
}

LONG FakePcscApi::Transmit(SCARDHANDLE, DWORD protocol, const QByteArray& command, QByteArray& response) {
    QMutexLocker locker(&m_lock);
    // Any protocol other than T1 is recorded as T0.
    Record(QStringLiteral("Transmit T%1 %2")
               .arg(protocol == SCARD_PROTOCOL_T1 ? 1 : 0)
               .arg(QString::fromLatin1(command.toHex())));
    response = transmitResult == SCARD_S_SUCCESS ? answer : QByteArray();
    return transmitResult;
}

LONG FakePcscApi::Disconnect(SCARDHANDLE, DWORD disposition) {
    QMutexLocker locker(&m_lock);
    Record(QStringLiteral("Disconnect %1").arg(disposition));
    return SCARD_S_SUCCESS;
}
