#include "cardreader/CardEvents.h"

#include "cardreader/CardSerial.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <exception>

namespace {
constexpr int kConnectAttempts = 8;
constexpr int kConnectPauseMs = 250;

void WaitInLocalLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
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
}

CardEvents::~CardEvents() {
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
    if (ConnectWithRetries()) {
        CardStatusCallBack(8);
        return;
    }
    ShowCardReadErrorPicture();
    m_shell.CustomMessageDlg(QStringLiteral("Unable to connect to card. Reinsert the card to try again."),
                             MsgDlgType::mtError, mbOK, mbOK, QStringLiteral("Card Error"));
    m_shell.Status(QStringLiteral("Unable to connect to card. Resinsert the card to try again."), true);
}

bool CardEvents::ConnectWithRetries() {
    // A removal seen during the pauses waits until the attempts end, so it never overtakes the insertion.
    m_pcsc.HoldEvents();
    for (int attempt = 0; attempt < kConnectAttempts && !m_pcsc.Connect(SCARD_SHARE_EXCLUSIVE); ++attempt)
        m_pause(kConnectPauseMs);
    m_pcsc.ReleaseEvents();
    return m_pcsc.Connected();
}

void CardEvents::pcscCardRemoved(QObject*) {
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
    return CardSNFromAnswer(m_pcsc.GetResponseFromCard(ReadSerialCommand()));
}

void CardEvents::CardInserted() {
    m_state.bCardPresent = true;
    try {
        QString sCardSN;
        {
            LoaderShown loader([this](bool bVisible) { SetSerialNumberLoader(bVisible); });
            m_shell.Status(QStringLiteral("Card inserted."), false);
            QCoreApplication::processEvents();
            sCardSN = ReadCardSN();
        }
        m_state.sCurrentCardSN = sCardSN;
        m_shell.Status(QStringLiteral("CardSN ") + sCardSN + QStringLiteral("."), false);
        m_screen.Update([&](TrackingScreenState& s) { s.cardSNText = sCardSN; });
        CheckInCard(sCardSN);
    } catch (const std::exception& error) {
        ShowCardError(false);
        m_shell.Status(QStringLiteral("Failed to read CardSN. ") + QString::fromLocal8Bit(error.what()),
                       true);
    }
}

void CardEvents::CheckInCard(const QString& sCardSN) {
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
    SetCardSNEnabled(false);
    m_host.ClearAgentPhoto();
    m_host.DoShowTrack();
    m_host.SaveNow();
    m_state.bSkipInvitationCheck = false;
    m_host.CheckInOut(sCardSN, QString(), false, m_host.CurrentEvent().requireInvitation);
}

void CardEvents::CardRemoved() {
    m_state.bCardPresent = false;
    m_screen.Update([](TrackingScreenState& s) { s.photoLoaderVisible = false; });
    m_host.ClearCheckInOut(true);
    m_shell.Status(QStringLiteral("Insert Tallybadge to check in/out."), false);
    const SelectedEventFacts event = m_host.CurrentEvent();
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
    if (m_state.bLayoutMode)
        m_screen.Record(enabled);
    else
        m_screen.Update(enabled);
}

void CardEvents::SetSerialNumberLoader(bool bVisible) {
    m_screen.Update([bVisible](TrackingScreenState& s) { s.serialNumberLoaderVisible = bVisible; });
}
