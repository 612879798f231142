/*
 * Turns the reader monitor's signals into check-ins. With the door free, an insertion is connected
 * with retries, read under a spinner and passed to the host's CheckInOut; a removal clears the
 * Track view and offers the entry box again. Otherwise the card is connected and read at once and
 * appended to m_queue, and each door-free callback posts one queued check-in through the event
 * loop. m_queuedCardInReader ties a removal to the last queued card instead of to the screen.
 */
#include "cardreader/CardEvents.h"

#include "cardreader/CardSerial.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <exception>

namespace {
constexpr int kConnectAttempts = 8;
constexpr int kConnectPauseMs = 250;

// The door is held meanwhile: the window drops the user's input instead of keeping it for later.
void WaitInLocalLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Hides the serial-number spinner however the read ends.
class LoaderShown {
public:
    explicit LoaderShown(std::function<void(bool)> show) : m_show(std::move(show)) { m_show(true); }
    ~LoaderShown() { m_show(false); }
    LoaderShown(const LoaderShown&) = delete;
    LoaderShown& operator=(const LoaderShown&) = delete;

private:
    std::function<void(bool)> m_show;
};
} // namespace

CardEvents::CardEvents(TPCSCConnector& pcsc, Shell& shell, TrackingScreen& screen, ProgramState& state,
                       CardReaderHost& host)
    : m_pcsc(pcsc), m_shell(shell), m_screen(screen), m_state(state), m_host(host), m_pause(WaitInLocalLoop) {
    // Each time the door frees, a turn for the queued cards is scheduled; the destructor clears
    // this callback before the object goes.
    m_state.door.SetOnFree([this] { ScheduleTurn(); });
}

CardEvents::~CardEvents() {
    m_state.door.SetOnFree({});
    // The connections' context is the connector, so they are cut here to stop signals reaching a
    // destroyed object.
    for (const QMetaObject::Connection& connection : m_attached)
        QObject::disconnect(connection);
}

void CardEvents::AttachTo(TPCSCConnector& pcsc) {
    m_attached << QObject::connect(&pcsc, &TPCSCConnector::OnCardInserted, &pcsc,
                                   [this](QObject* sender) { pcscCardInserted(sender); })
               << QObject::connect(&pcsc, &TPCSCConnector::OnCardRemoved, &pcsc,
                                   [this](QObject* sender) { pcscCardRemoved(sender); })
               << QObject::connect(&pcsc, &TPCSCConnector::OnError, &pcsc,
                                   [this](QObject* sender, TErrSource source, LONG code) {
                                       pcscError(sender, source, code);
                                   });
}

void CardEvents::pcscCardInserted(QObject*) {
    // Behind the operation in flight, and behind the cards already waiting.
    if (m_state.door.Busy() || !m_queue.isEmpty()) {
        QueueCard();
        return;
    }
    // The connect pauses and the read let events in: nothing else starts meanwhile.
    const Door::Hold busy(m_state.door);
    // The hold lasts until this function returns, so it covers the read and the check-in as well.
    if (ConnectWithRetries()) {
        CardStatusCallBack(8);
        return;
    }
    ShowConnectFailure();
}

void CardEvents::ShowConnectFailure() {
    ShowCardReadErrorPicture();
    m_shell.CustomMessageDlg(QStringLiteral("Unable to connect to card. Reinsert the card to try again."),
                             MsgDlgType::mtError, mbOK, mbOK, QStringLiteral("Card Error"));
    m_shell.Status(QStringLiteral("Unable to connect to card. Resinsert the card to try again."), true);
}

bool CardEvents::ConnectWithRetries() {
    // A removal seen during the pauses waits until the attempts end, so it never overtakes the insertion.
    m_pcsc.HoldEvents();
    // Up to eight Connect calls are made, and each failure is followed by a 250 ms pause, the last
    // one too; if all fail the wait is about two seconds, and success at the third attempt waits
    // 500 ms.
    for (int attempt = 0; attempt < kConnectAttempts && !m_pcsc.Connect(SCARD_SHARE_EXCLUSIVE); ++attempt)
        m_pause(kConnectPauseMs);
    m_pcsc.ReleaseEvents();
    return m_pcsc.Connected();
}

void CardEvents::pcscCardRemoved(QObject*) {
    // A queued card taken out keeps its place; the screen belongs to the operation in flight.
    if (m_queuedCardInReader) {
        m_queuedCardInReader = false;
        // The flag means the card in the reader is the queue's last entry, so that entry is marked
        // as taken out.
        m_queue.last().bStillInReader = false;
        return;
    }
    CardStatusCallBack(0);
}

void CardEvents::pcscError(QObject*, TErrSource, LONG) {
    // Reader errors are not shown: a missing reader or daemon only delays the next card.
}

void CardEvents::CardStatusCallBack(int iStatus) {
    if (iStatus == 8)
        CardInserted();
    else if (iStatus == 0)
        CardRemoved();
}

QString CardEvents::ReadCardSN() {
    // Sends the serial read command to the card; an answer of the wrong length gives an empty
    // CardSN, which CheckInCard reports.
    return CardSNFromAnswer(m_pcsc.GetResponseFromCard(ReadSerialCommand()));
}

void CardEvents::CardInserted() {
    m_state.bCardPresent = true;
    PresentedCard card;
    {
        // The spinner spans only the status and the read; it is hidden before the check-in starts.
        LoaderShown loader([this](bool bVisible) { SetSerialNumberLoader(bVisible); });
        m_shell.Status(QStringLiteral("Card inserted."), false);
        QCoreApplication::processEvents();
        card = ReadPresentedCard();
    }
    ShowAndCheckIn(card);
}

CardEvents::PresentedCard CardEvents::ReadPresentedCard() {
    PresentedCard card;
    try {
        card.sCardSN = ReadCardSN();
    } catch (const std::exception& error) {
        card.readError = QString::fromLocal8Bit(error.what());
    }
    return card;
}

void CardEvents::ShowAndCheckIn(const PresentedCard& card) {
    QString sError = card.readError.value_or(QString());
    if (!card.readError) {
        // Any std::exception from the display or the check-in also falls to the error path, with
        // its message.
        try {
            m_state.sCurrentCardSN = card.sCardSN;
            m_shell.Status(QStringLiteral("CardSN ") + card.sCardSN + QStringLiteral("."), false);
            m_screen.Update([&](TrackingScreenState& s) { s.cardSNText = card.sCardSN; });
            CheckInCard(card.sCardSN);
            return;
        } catch (const std::exception& error) {
            sError = QString::fromLocal8Bit(error.what());
        }
    }
    // The entry box text is kept; the status carries the read or check-in error.
    ShowCardError(false);
    m_shell.Status(QStringLiteral("Failed to read CardSN. ") + sError, true);
}

// Read now, while it is in the reader; shown and checked in at its turn.
void CardEvents::QueueCard() {
    const Door::Hold reading(m_state.door);
    PresentedCard card;
    // A card that cannot be connected is still queued, so its failure is shown at its turn.
    card.bConnected = ConnectWithRetries();
    if (card.bConnected)
        card = ReadPresentedCard();
    m_queue.append(card);
    // Until its turn or its removal, a removal event belongs to this card, not to the screen.
    m_queuedCardInReader = true;
}

void CardEvents::ScheduleTurn() {
    // Posted through m_turns, the call runs from the event loop after the current operation
    // unwinds, and it is dropped if this object is destroyed first.
    if (!m_queue.isEmpty())
        QMetaObject::invokeMethod(
            &m_turns, [this] { CheckInNextQueued(); }, Qt::QueuedConnection);
}

void CardEvents::CheckInNextQueued() {
    if (m_queue.isEmpty())
        return;
    // One card is handled per turn, through door.TryRun; the next comes when ScheduleTurn runs
    // again.
    m_state.door.TryRun([this] {
        const PresentedCard card = m_queue.takeFirst();
        // Once the last entry is taken, the card in the reader is no longer queued, so removals go
        // back to the screen.
        if (card.bStillInReader && m_queue.isEmpty())
            m_queuedCardInReader = false;
        if (!card.bConnected) {
            ShowConnectFailure();
            return;
        }
        m_state.bCardPresent = card.bStillInReader;
        m_shell.Status(QStringLiteral("Card inserted."), false);
        ShowAndCheckIn(card);
        // Taken out before its turn: its result stays, the entry box is offered again.
        if (!card.bStillInReader)
            OfferEntryBox();
    });
}

void CardEvents::CheckInCard(const QString& sCardSN) {
    // An empty CardSN clears the entry box; a misshapen one keeps it, so the text stays visible.
    if (sCardSN.isEmpty()) {
        m_screen.Update([](TrackingScreenState& s) { s.cardSNText.clear(); });
        ShowCardError(true);
        m_shell.Status(QStringLiteral("Failed to read CardSN"), true);
        return;
    }
    if (!HasCardSNShape(sCardSN)) {
        ShowCardError(false);
        m_shell.Status(QStringLiteral("Invalid CardSN: ") + sCardSN, true);
        return;
    }
    // The entry box is disabled during the check-in; OfferEntryBox re-enables it as the event
    // allows.
    SetCardSNEnabled(false);
    m_host.ClearAgentPhoto();
    m_host.DoShowTrack();
    m_host.SaveNow();
    m_state.bSkipInvitationCheck = false;
    // A card check-in passes no email, is not manual, and takes its invitation rule from the
    // current event.
    m_host.CheckInOut(sCardSN, QString(), false, m_host.CurrentEvent().requireInvitation);
}

void CardEvents::CardRemoved() {
    m_state.bCardPresent = false;
    m_screen.Update([](TrackingScreenState& s) { s.photoLoaderVisible = false; });
    m_host.ClearCheckInOut(true);
    m_shell.Status(QStringLiteral("Insert Tallybadge to check in/out."), false);
    OfferEntryBox();
}

void CardEvents::OfferEntryBox() {
    const SelectedEventFacts event = m_host.CurrentEvent();
    // Without a current event, the box keeps its enabled state but still gets the focus.
    if (event.exists)
        SetCardSNEnabled(event.allowSNScan);
    m_host.FocusCardSN();
}

void CardEvents::ShowCardError(bool bClearCardSNEdit) {
    m_host.ClearCheckInOut(bClearCardSNEdit);
    ShowCardReadErrorPicture();
}

void CardEvents::ShowCardReadErrorPicture() {
    const auto shown = [](TrackingScreenState& s) {
        s.errorPicture = ErrorPicture::CardReadError;
        s.errorVisible = true;
    };
    if (m_sounds)
        m_sounds->Play(DoorSound::Error);
    if (!m_state.bLayoutMode) {
        m_screen.Update(shown);
        return;
    }
    // Layout mode shows its samples: only the picture changes; the banner goes to the state put
    // back when it ends.
    m_screen.Update([](TrackingScreenState& s) { s.errorPicture = ErrorPicture::CardReadError; });
    m_screen.Record(shown);
}

void CardEvents::SetCardSNEnabled(bool bEnabled) {
    const auto enabled = [bEnabled](TrackingScreenState& s) { s.cardSNEnabled = bEnabled; };
    // In layout mode the change is only recorded, to take effect when layout mode ends.
    if (m_state.bLayoutMode)
        m_screen.Record(enabled);
    else
        m_screen.Update(enabled);
}

void CardEvents::SetSerialNumberLoader(bool bVisible) {
    m_screen.Update([bVisible](TrackingScreenState& s) { s.serialNumberLoaderVisible = bVisible; });
}
