#pragma once

#include "cardreader/PcscApi.h"

#include <QMutex>
#include <QSet>
#include <QWaitCondition>

// A PC/SC service in memory: one state word for every reader, waits that return when it changes,
// a service that can stop and come back, and scripted connect and transmit results.
class FakePcscApi : public PcscApi {
public:
    QStringList readers;
    LONG listResult = SCARD_S_SUCCESS;
    QList<LONG> connectResults; // one per Connect call; success once used up
    DWORD activeProtocol = SCARD_PROTOCOL_T1;
    QByteArray answer; // what the card answers to any command
    LONG transmitResult = SCARD_S_SUCCESS;

    // Calls seen, in order ("Connect", "Transmit 00b6001907", "Disconnect" ...).
    QStringList Calls() const;
    int CountCalls(const QString& prefix) const;

    void SetReaderState(DWORD state);
    // Every wait fails with this result until set back to SCARD_S_SUCCESS.
    void FailWaits(LONG result);
    // The service goes away (contexts die, nothing can be established) or comes back.
    void SetServiceRunning(bool running);

    LONG EstablishContext(SCARDCONTEXT& context) override;
    LONG ReleaseContext(SCARDCONTEXT context) override;
    LONG ListReaders(SCARDCONTEXT context, QStringList& readers) override;
    LONG GetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, const QString& reader, DWORD currentState,
                         DWORD& eventState) override;
    LONG Cancel(SCARDCONTEXT context) override;
    LONG Connect(SCARDCONTEXT context, const QString& reader, DWORD shareMode, DWORD preferredProtocols,
                 SCARDHANDLE& card, DWORD& activeProtocol) override;
    LONG CardAtr(SCARDHANDLE card, QByteArray& atr) override;
    LONG Transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command, QByteArray& response) override;
    LONG Disconnect(SCARDHANDLE card, DWORD disposition) override;

private:
    void Record(const QString& call);
    LONG WaitResult(SCARDCONTEXT context, DWORD currentState, DWORD& eventState);

    mutable QMutex m_lock;
    QWaitCondition m_changed;
    QStringList m_calls;
    DWORD m_state = SCARD_STATE_EMPTY;
    LONG m_waitFailure = SCARD_S_SUCCESS;
    bool m_serviceRunning = true;
    SCARDCONTEXT m_nextContext = 100;
    QSet<SCARDCONTEXT> m_liveContexts;
    QSet<SCARDCONTEXT> m_cancelled;
};
