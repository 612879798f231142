/*
 * Declares the PcscApi that passes each call straight to pcsc-lite; PcscMonitorThread and
 * TPCSCConnector take it by reference. Each method returns the PC/SC status code and hands its
 * results back through reference parameters.
 */
#pragma once

#include "cardreader/PcscApi.h"

// The PC/SC calls of libpcsclite, unchanged.
class PcscLiteApi : public PcscApi {
public:
    LONG EstablishContext(SCARDCONTEXT& context) override;
    LONG ReleaseContext(SCARDCONTEXT context) override;
    LONG ListReaders(SCARDCONTEXT context, QStringList& readers) override;
    // Watches one reader: the caller passes the state it last saw, and the new state comes back in
    // eventState.
    LONG GetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, const QString& reader, DWORD currentState,
                         DWORD& eventState) override;
    LONG Cancel(SCARDCONTEXT context) override;
    LONG Connect(SCARDCONTEXT context, const QString& reader, DWORD shareMode, DWORD preferredProtocols,
                 SCARDHANDLE& card, DWORD& activeProtocol) override;
    LONG CardAtr(SCARDHANDLE card, QByteArray& atr) override;
    LONG Transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command, QByteArray& response) override;
    LONG Disconnect(SCARDHANDLE card, DWORD disposition) override;
};
