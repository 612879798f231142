#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <winscard.h>

// The pcsc-lite calls the reader monitor makes. PcscLiteApi calls the library; tests put a fake in
// its place. Every call may come from the monitoring thread as well as the UI thread.
class PcscApi {
public:
    // The largest command and answer the monitor exchanges with a card.
    static constexpr int kMaxApdu = 260;

    virtual ~PcscApi() = default;

    // SCardEstablishContext with SCARD_SCOPE_SYSTEM.
    virtual LONG EstablishContext(SCARDCONTEXT& context) = 0;
    virtual LONG ReleaseContext(SCARDCONTEXT context) = 0;
    // The readers of all groups, in the order pcsc-lite lists them.
    virtual LONG ListReaders(SCARDCONTEXT context, QStringList& readers) = 0;
    // Waits until the reader's state differs from currentState; eventState is left alone on failure.
    virtual LONG GetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, const QString& reader,
                                 DWORD currentState, DWORD& eventState) = 0;
    // Ends a GetStatusChange waiting on this context.
    virtual LONG Cancel(SCARDCONTEXT context) = 0;
    virtual LONG Connect(SCARDCONTEXT context, const QString& reader, DWORD shareMode,
                         DWORD preferredProtocols, SCARDHANDLE& card, DWORD& activeProtocol) = 0;
    // The ATR of the connected card.
    virtual LONG CardAtr(SCARDHANDLE card, QByteArray& atr) = 0;
    // Sends one command APDU under the given protocol (T=1 when SCARD_PROTOCOL_T1, T=0 otherwise).
    virtual LONG Transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command,
                          QByteArray& response) = 0;
    virtual LONG Disconnect(SCARDHANDLE card, DWORD disposition) = 0;
};

// Results after which a context is useless: the daemon went away or was restarted.
inline bool PcscContextLost(LONG result) {
    return result == SCARD_E_NO_SERVICE || result == SCARD_E_SERVICE_STOPPED ||
           result == SCARD_E_INVALID_HANDLE || result == SCARD_F_COMM_ERROR;
}
