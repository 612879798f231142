/*
 * Implements PcscApi by forwarding each call to pcsc-lite, converting reader names to and from
 * UTF-8 and copying answers into Qt containers, which stay empty when a call fails.
 */
#include "cardreader/PcscLiteApi.h"

#include <vector>

namespace {
// Reader names come back as one buffer of NUL-terminated names ending in an empty name.
QStringList SplitMultiString(const std::vector<char>& buffer) {
    QStringList names;
    const char* p = buffer.data();
    const char* const end = p + buffer.size();
    // Stops at the empty name or at the buffer's end; the bytes A, NUL, B, NUL, NUL yield A and B.
    while (p < end && *p) {
        names << QString::fromUtf8(p);
        p += qstrlen(p) + 1;
    }
    return names;
}
} // namespace

LONG PcscLiteApi::EstablishContext(SCARDCONTEXT& context) {
    return SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
}

LONG PcscLiteApi::ReleaseContext(SCARDCONTEXT context) {
    return SCardReleaseContext(context);
}

LONG PcscLiteApi::ListReaders(SCARDCONTEXT context, QStringList& readers) {
    readers.clear();
    DWORD size = 0;
    LONG rv = SCardListReaders(context, nullptr, nullptr, &size);
    if (rv != SCARD_S_SUCCESS)
        return rv;
    // The extra zeroed byte keeps the list terminated, so the split's qstrlen stays inside the
    // buffer even if the answer fills it.
    std::vector<char> buffer(size + 1, '\0');
    // The first call only measured the size; this one fills the buffer and updates size.
    rv = SCardListReaders(context, nullptr, buffer.data(), &size);
    if (rv == SCARD_S_SUCCESS)
        readers = SplitMultiString(buffer);
    return rv;
}

LONG PcscLiteApi::GetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, const QString& reader,
                                  DWORD currentState, DWORD& eventState) {
    // The UTF-8 name is held in a local so that szReader stays valid through the call.
    const QByteArray name = reader.toUtf8();
    SCARD_READERSTATE state{};
    state.szReader = name.constData();
    state.dwCurrentState = currentState;
    state.dwEventState = eventState;
    const LONG rv = SCardGetStatusChange(context, timeoutMs, &state, 1);
    // eventState is written only on success; on failure the caller's value is left as it was.
    if (rv == SCARD_S_SUCCESS)
        eventState = state.dwEventState;
    return rv;
}

LONG PcscLiteApi::Cancel(SCARDCONTEXT context) {
    return SCardCancel(context);
}

LONG PcscLiteApi::Connect(SCARDCONTEXT context, const QString& reader, DWORD shareMode,
                          DWORD preferredProtocols, SCARDHANDLE& card, DWORD& activeProtocol) {
    // The temporary UTF-8 name lives until the end of the statement, so it outlives SCardConnect.
    return SCardConnect(context, reader.toUtf8().constData(), shareMode, preferredProtocols, &card,
                        &activeProtocol);
}

LONG PcscLiteApi::CardAtr(SCARDHANDLE card, QByteArray& atr) {
    unsigned char buffer[MAX_ATR_SIZE];
    DWORD atrLength = sizeof buffer;
    DWORD state = 0;
    DWORD protocol = 0;
    DWORD nameLength = 0;
    // Only the ATR is kept; the state and protocol are read and dropped.
    const LONG rv = SCardStatus(card, nullptr, &nameLength, &state, &protocol, buffer, &atrLength);
    atr = rv == SCARD_S_SUCCESS ? QByteArray(reinterpret_cast<const char*>(buffer), int(atrLength))
                                : QByteArray();
    return rv;
}

LONG PcscLiteApi::Transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command,
                           QByteArray& response) {
    const SCARD_IO_REQUEST* header = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    unsigned char buffer[kMaxApdu];
    // The capacity goes in and the answer's length comes back, so at most kMaxApdu bytes are kept.
    DWORD length = sizeof buffer;
    const LONG rv = SCardTransmit(card, header, reinterpret_cast<const unsigned char*>(command.constData()),
                                  DWORD(command.size()), nullptr, buffer, &length);
    response =
        rv == SCARD_S_SUCCESS ? QByteArray(reinterpret_cast<const char*>(buffer), int(length)) : QByteArray();
    return rv;
}

LONG PcscLiteApi::Disconnect(SCARDHANDLE card, DWORD disposition) {
    return SCardDisconnect(card, disposition);
}
