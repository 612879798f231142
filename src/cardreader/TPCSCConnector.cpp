/*
 * Holds the application's PC/SC context, the reader list and the chosen reader, runs a
 * PcscMonitorThread for that reader and turns its published states into card signals on the UI
 * thread. States arrive through the thread's queued StateChanged signal and through a 250 ms poll
 * timer, and both run ProcessState. ProcessState compares the state with the last one handled and
 * emits a signal for each flag that changed. Connect, Transmit and Disconnect use the application
 * context, not the thread's. HoldEvents and ReleaseEvents can postpone the signals, for example
 * while an event handler is busy.
 */
#include "cardreader/TPCSCConnector.h"

#include "cardreader/PcscMonitorThread.h"

#include <QTimer>

namespace {
constexpr int kPollMs = 250;
// Stopping waits at most 500 checks × 10 ms = 5 s before the thread is let go.
constexpr int kStopChecks = 500;
constexpr int kStopCheckMs = 10;

bool Has(DWORD state, DWORD flag) {
    return (state & flag) != 0;
}
} // namespace

TPCSCConnector::TPCSCConnector(PcscApi& api, QObject* parent) : QObject(parent), m_api(api) {
    m_procTimer = new QTimer(this);
    m_procTimer->setObjectName(QStringLiteral("ProcTimer"));
    m_procTimer->setInterval(kPollMs);
    connect(m_procTimer, &QTimer::timeout, this, &TPCSCConnector::ProcessState);
}

TPCSCConnector::~TPCSCConnector() {
    m_procTimer->stop();
    // Close runs before ReleaseContext, so a connected card is released while its context still
    // exists.
    Close();
    ReleaseContext();
}

bool TPCSCConnector::Init() {
    Close();
    ReleaseContext();
    m_readerList.clear();
    if (m_api.EstablishContext(m_context) != SCARD_S_SUCCESS) {
        m_context = 0;
        return false;
    }
    QStringList readers;
    const LONG result = m_api.ListReaders(m_context, readers);
    // A successful call with no readers is reported as SCARD_E_NO_READERS_AVAILABLE; the context
    // is kept, so HasContext stays true.
    if (result != SCARD_S_SUCCESS || readers.isEmpty()) {
        Q_EMIT OnError(this, TErrSource::esInit,
                       result == SCARD_S_SUCCESS ? SCARD_E_NO_READERS_AVAILABLE : result);
        return false;
    }
    m_readerList = readers;
    return true;
}

void TPCSCConnector::ReleaseContext() {
    if (m_context)
        m_api.ReleaseContext(m_context);
    m_context = 0;
}

void TPCSCConnector::SetUseReaderNum(int index) {
    Close();
    // For example, with 2 readers, index 2 or -1 leaves no reader chosen and an empty name.
    const bool valid = index >= 0 && index < NumReaders();
    m_useReaderNum = valid ? index : -1;
    m_readerName = valid ? m_readerList.at(index) : QString();
}

bool TPCSCConnector::Open() {
    if (m_useReaderNum < 0)
        return false;
    Close();
    // Reset to 0 so that the first published state is compared against nothing and raises its
    // events, such as an inserted card.
    m_lastProcessed = 0;
    m_monitor = new PcscMonitorThread(m_api, m_readerName, this);
    m_monitor->SetRetryPause(m_retryPause);
    // Queued because the signal is emitted on the monitor thread; ProcessState must run on this
    // object's thread.
    connect(m_monitor, &PcscMonitorThread::StateChanged, this, &TPCSCConnector::ProcessState,
            Qt::QueuedConnection);
    m_monitor->start();
    m_procTimer->start();
    return true;
}

void TPCSCConnector::Close() {
    Disconnect();
    if (!m_monitor)
        return;
    m_procTimer->stop();
    StopMonitor();
}

void TPCSCConnector::StopMonitor() {
    PcscMonitorThread* monitor = m_monitor;
    // Cleared first, so a ProcessState that runs during the waits below sees no monitor and does
    // nothing.
    m_monitor = nullptr;
    // A cancel sent just before the thread enters its wait is lost, so it is repeated while waiting.
    for (int check = 0; check < kStopChecks && !monitor->isFinished(); ++check) {
        monitor->Stop();
        monitor->wait(kStopCheckMs);
    }
    if (monitor->isFinished()) {
        delete monitor;
        return;
    }
    // Still stuck in pcsc-lite: let it go and free it when it ends.
    monitor->setParent(nullptr);
    connect(monitor, &QThread::finished, monitor, &QObject::deleteLater);
}

bool TPCSCConnector::Connect(DWORD dwShareMode) {
    Disconnect();
    const DWORD protocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;
    LONG result = m_api.Connect(m_context, m_readerName, dwShareMode, protocols, m_card, m_protocol);
    // The daemon was restarted since Init: a new context reaches it again.
    if (PcscContextLost(result)) {
        ReleaseContext();
        if (m_api.EstablishContext(m_context) == SCARD_S_SUCCESS)
            result = m_api.Connect(m_context, m_readerName, dwShareMode, protocols, m_card, m_protocol);
        else
            m_context = 0;
    }
    // SCARD_W_REMOVED_CARD still counts as connected, but OnCardActive waits until an insertion is
    // seen in RaiseTransitions.
    if (result != SCARD_S_SUCCESS && result != SCARD_W_REMOVED_CARD) {
        m_card = 0;
        Q_EMIT OnError(this, TErrSource::esConnect, result);
        return false;
    }
    m_connected = true;
    if (result == SCARD_S_SUCCESS) {
        ReadCardAttributes();
        Q_EMIT OnCardActive(this);
    }
    return true;
}

void TPCSCConnector::Disconnect() {
    if (!m_connected)
        return;
    m_api.Disconnect(m_card, SCARD_RESET_CARD);
    m_connected = false;
    m_card = 0;
}

void TPCSCConnector::ReadCardAttributes() {
    // The result is ignored; on failure m_atr holds whatever CardAtr left in it.
    m_api.CardAtr(m_card, m_atr);
}

QByteArray TPCSCConnector::GetResponseFromCard(const QByteArray& apdu) {
    QByteArray response;
    // An APDU longer than kMaxApdu is never sent and is reported as SCARD_E_INVALID_PARAMETER.
    const LONG result = apdu.size() > PcscApi::kMaxApdu ? SCARD_E_INVALID_PARAMETER
                                                        : m_api.Transmit(m_card, m_protocol, apdu, response);
    if (result == SCARD_S_SUCCESS)
        return response;
    Q_EMIT OnError(this, TErrSource::esTransmit, result);
    return {};
}

void TPCSCConnector::HoldEvents() {
    // Holds can nest, and events wait until each hold has been released.
    ++m_holdDepth;
}

void TPCSCConnector::ReleaseEvents() {
    if (--m_holdDepth == 0)
        QMetaObject::invokeMethod(this, &TPCSCConnector::ProcessState, Qt::QueuedConnection);
}

std::chrono::steady_clock::time_point TPCSCConnector::LastPublished() const {
    // A default time point when nothing is being monitored.
    return m_monitor ? m_monitor->LastPublished() : std::chrono::steady_clock::time_point();
}

void TPCSCConnector::ProcessState() {
    // The poll being stopped (closing, or monitoring closed) also silences the thread's signal.
    if (!m_monitor || !m_procTimer->isActive() || m_holdDepth > 0)
        return;
    if (const LONG error = m_monitor->TakeWaitError())
        Q_EMIT OnError(this, TErrSource::esGetStatus, error);
    // An OnError handler may have called Close, which clears m_monitor.
    if (!m_monitor)
        return;
    const DWORD newState = m_monitor->ReaderState();
    if (newState == m_lastProcessed)
        return;
    const DWORD oldState = m_lastProcessed;
    // Set first: a poll that runs inside an event handler then acts only on a newer state.
    m_lastProcessed = newState;
    RaiseTransitions(oldState, newState);
}

void TPCSCConnector::RaiseTransitions(DWORD oldState, DWORD newState) {
    // For example, old EMPTY and new PRESENT|MUTE give only OnCardInvalid, because a mute card is
    // not reported as inserted.
    if (Has(newState, SCARD_STATE_MUTE) && !Has(oldState, SCARD_STATE_MUTE))
        Q_EMIT OnCardInvalid(this);
    if (Has(newState, SCARD_STATE_PRESENT) && !Has(oldState, SCARD_STATE_PRESENT) &&
        !Has(newState, SCARD_STATE_MUTE | SCARD_STATE_IGNORE)) {
        Q_EMIT OnCardInserted(this);
        if (m_connected) {
            ReadCardAttributes();
            Q_EMIT OnCardActive(this);
        }
    }
    if (Has(oldState, SCARD_STATE_PRESENT) && !Has(newState, SCARD_STATE_PRESENT)) {
        Q_EMIT OnCardRemoved(this);
        // Removal is signalled before the handle is released, so handlers still see Connected() as
        // true.
        Disconnect();
    }
    if (Has(newState, SCARD_STATE_EMPTY) && !Has(oldState, SCARD_STATE_EMPTY))
        Q_EMIT OnReaderWaiting(this);
}
