/*
 * Builds the main window and wires the program's parts together. FormCreate lays out a tab strip,
 * a selected-event band and four view panels, and makes the shell. It then creates the card
 * reader, data module, web service, event views, tracking, reports, photos, settings, sounds,
 * appearance and update check in that order, because later parts take references to earlier ones.
 * If the tables fail to load, construction stops early and only sets m_terminateRequested. Clicks
 * on the tab pictures come in through eventFilter and switch the shown panel through ShowView.
 * Closing runs the close sequence, which collected timers, stop steps and save steps during
 * creation, and then quits the application.
 */
#include "app/UnitFormMain.h"

#include "app/BusyDoorInput.h"
#include "app/ElidedLabel.h"
#include "app/MainMenu.h"
#include "app/MainShell.h"
#include "app/ModalWindows.h"
#include "app/SoundEffectPlayer.h"
#include "app/UnitFormAbout.h"
#include "appearance/AppearanceScreen.h"
#include "appearance/Settings.h"
#include "appearance/SettingsScreen.h"
#include "appearance/TrackAppearance.h"
#include "cardreader/CardEvents.h"
#include "cardreader/PcscLiteApi.h"
#include "cardreader/ReaderSelection.h"
#include "cardreader/TPCSCConnector.h"
#include "core/Version.h"
#include "events/EventViews.h"
#include "events/InvitationsView.h"
#include "photos/AgentPhotos.h"
#include "photos/PhotoDownloader.h"
#include "reports/AttendanceReports.h"
#include "server/UnitFormServerURL.h"
#include "server/WebService.h"
#include "store/DataModule.h"
#include "tracking/AttendanceView.h"
#include "tracking/CheckInEngine.h"
#include "tracking/DoorSounds.h"
#include "tracking/ListSearchBar.h"
#include "tracking/OfflineMode.h"
#include "tracking/TrackView.h"
#include "tracking/TrackingDisplay.h"
#include "tracking/TrackingInput.h"
#include "ui/Pictures.h"
#include "update/SoftwareUpdate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Index i names both the tab picture and the panel i. ShowView and eventFilter cast between these
// indexes and TrackerView values, so the order here must match that enum.
const char* const kTabNames[4] = {"Track", "Events", "Attendance", "Invitations"};

// These timers fire once. Their handlers also stop them before acting, and tmrFirstRun restarts
// itself while the door is busy.
QTimer* SingleShotTimer(QObject* parent, const char* name, int intervalMs) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(true);
    return timer;
}

// Arrow-only tool buttons for stepping through events. Their clicks are connected in OpenTables,
// so they respond only after the tables have loaded.
QToolButton* ArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    return button;
}
} // namespace

// Registers the picture and sound resources before FormCreate runs, because FormCreate loads the
// logo and tab pictures from them and the sound player later loads its built-in sounds from them.
TfrmMain::TfrmMain(ProgramState& state, const Clock& clock, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_clock(clock) {
    Q_INIT_RESOURCE(pictures);
    Q_INIT_RESOURCE(sounds);
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

// Creation order matters: each object gets references to objects made before it, so moving a step
// earlier can hand a constructor an empty pointer. When the tables fail to load, this returns with
// m_terminateRequested set. The server, event views, tracking, settings and sounds are then never
// created, no timer is started and no wizard is made.
void TfrmMain::FormCreate() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Attendra 2"));
    setWindowIcon(QIcon(LoadPicture(QStringLiteral("logo"), QSize(64, 64))));
    resize(618, 535);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildTabStrip(central);
    BuildSelectedEventBand(central);
    BuildViews(central);
    setCentralWidget(central);

    // The shell writes its status text into this label, so the label must exist before the shell
    // is made two lines below.
    lblStatusBar = new QLabel(this);
    lblStatusBar->setObjectName(QStringLiteral("lblStatusBar"));
    statusBar()->setObjectName(QStringLiteral("sbMain"));
    statusBar()->setFixedHeight(22);
    statusBar()->addWidget(lblStatusBar, 1);
    // The shell is made before the menu, card reader and data module, because every one of them
    // takes *m_shell.
    m_shell = std::make_unique<MainShell>(*this, *lblStatusBar, m_state, m_clock);
    m_busyDoorInput = std::make_unique<BusyDoorInput>(m_state.door, *this);

    // The designed menu must be built before any MenuEntry lookup, because every connect to a menu
    // action below finds its action by object name.
    BuildDesignedMenu(*menuBar());
    InjectMenu(*menuBar());
    ConnectMenu();

    // The reader connection waits one second after start and the first-run check waits 750 ms.
    // Neither timer starts until the end of FormCreate.
    tmrPCSCDelay = SingleShotTimer(this, "tmrPCSCDelay", 1000);
    tmrFirstRun = SingleShotTimer(this, "tmrFirstRun", 750);
    m_closeSequence.AddTimerToStop(tmrPCSCDelay);
    connect(tmrPCSCDelay, &QTimer::timeout, this, &TfrmMain::tmrPCSCDelayTimer);
    connect(tmrFirstRun, &QTimer::timeout, this, &TfrmMain::tmrFirstRunTimer);
    // One display for the Track view, written by the card path and the check-in engine alike.
    m_trackingDisplay = std::make_unique<TrackingDisplay>(m_trackingScreen, m_state);
    // The tracking display and, through CreateCardReader, the card events share this one
    // DoorSounds. Its player is set only in CreateSounds, after the settings have loaded.
    m_doorSounds = std::make_unique<DoorSounds>(m_state);
    m_trackingDisplay->SetSounds(m_doorSounds.get());
    CreateCardReader();

    // The data module reports through the shell. UpdateDatabase runs before OpenTables loads
    // anything.
    m_dataModule = std::make_unique<DataModule>(*m_shell, m_state.sDataFolder);
    m_dataModule->UpdateDatabase();
    // The Track view is shown before the tables load, so a failed load still leaves one panel
    // visible with its tab marked.
    DoShowTrack();
    // On failure nothing after this point is created. The close sequence then holds only the
    // timers registered so far and no table save.
    if (!OpenTables()) {
        m_terminateRequested = true;
        return;
    }
    // References into the web service are taken before ownership moves into m_server. They stay
    // valid because moving a unique_ptr does not move the object it owns.
    auto service =
        std::make_unique<WebService>(*m_shell, m_state, *m_dataModule, *m_trackingDisplay, m_clock);
    WebService& webService = *service;
    EventSync& syncs = service->Syncs();
    ServiceClient& client = service->Client();
    m_server = std::move(service);
    m_eventViews = std::make_unique<EventViews>(*this, *m_dataModule, m_state, *m_shell, m_clock, *m_server);
    m_shell->SetEventViews(*m_eventViews);
    // The event sync freezes and thaws the event views through this callback. The lambda reads
    // m_eventViews when it is called, not when it is set.
    syncs.SetFreezeViews([this](bool bFrozen) { m_eventViews->FreezeViews(bFrozen); });
    m_eventViews->SetShowInvitations([this] { DoShowInvitations(); });
    CreateTracking();
    m_reports = std::make_unique<AttendanceReports>(*this, m_eventViews->Attendance(), *m_dataModule, m_state,
                                                    *m_shell, *m_server, *m_trackingDisplay);
    // CreatePhotos takes the WebService itself, because it needs the photo download hook and the
    // client's TLS settings.
    CreatePhotos(webService);
    // LoadSettings must come before CreateSounds, CreateAppearance and CreateSoftwareUpdate,
    // because all three read m_settings, and CreateAppearance also reads m_settingsScreen.
    LoadSettings();
    CreateSounds();
    CreateAppearance();
    CreateSoftwareUpdate(client);
    // The timers start only here, after everything their handlers call has been built.
    tmrPCSCDelay->start();
    tmrFirstRun->start();
    tmrUpdateCheck->start();
    // The wizard must exist before tmrFirstRun fires 750 ms from now. The shell's other dialogs
    // wait for CreateSecondaryWindows.
    m_shell->CreateWizard();
}

// Runs before the data module exists. The card events and the reader selection need only the
// connector, the shell, the tracking screen, the state and this window. The connector's polling
// timer is registered so that closing stops it.
void TfrmMain::CreateCardReader() {
    m_pcscApi = std::make_unique<PcscLiteApi>();
    pcsc = std::make_unique<TPCSCConnector>(*m_pcscApi);
    m_closeSequence.AddTimerToStop(pcsc->ProcTimer());

    m_cardEvents = std::make_unique<CardEvents>(*pcsc, *m_shell, m_trackingScreen, m_state, *this);
    m_cardEvents->AttachTo(*pcsc);
    // m_doorSounds has no player yet at this point. CreateSounds supplies one later, and card
    // events reach the player through this shared object.
    m_cardEvents->SetSounds(m_doorSounds.get());
    m_readerSelection = std::make_unique<ReaderSelection>(*pcsc, *m_shell, m_state, *this);
    connect(MenuEntry("mmiSelectSmartCardReader"), &QAction::triggered, this,
            &TfrmMain::mmiSelectSmartCardReaderClick);
}

// The check-in engine sits behind TrackingInput, and the TrackView built on them fills panel 0,
// the Track panel.
void TfrmMain::CreateTracking() {
    m_checkInEngine = std::make_unique<CheckInEngine>(*m_dataModule, *m_trackingDisplay, m_state, *m_shell,
                                                      m_clock, *m_server);
    m_trackingInput =
        std::make_unique<TrackingInput>(*m_trackingDisplay, m_state, *m_shell, *m_checkInEngine);
    m_trackView = std::make_unique<TrackView>(m_trackingScreen, *m_trackingInput, m_panels[0]);
    auto* fill = new QVBoxLayout(m_panels[0]);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_trackView.get());

    connect(MenuEntry("mmiEnableCardSNField"), &QAction::triggered, this,
            [this] { m_trackingInput->DoEnableCardSNField(); });
    // Starts the Track view blank, clearing the card number field as well.
    m_trackingDisplay->ClearCheckInOut(true);
}

void TfrmMain::CreatePhotos(WebService& service) {
    m_agentPhotos = std::make_unique<AgentPhotos>(*m_dataModule, *m_trackingDisplay, m_state, *m_shell);
    m_agentPhotos->SetPopupWinner([this] { PopupWinner(); });
    // The downloader uses the service client's TLS settings and hands each downloaded photo to
    // AgentPhotos.
    m_photoDownloader = std::make_unique<PhotoDownloader>(m_state, service.Client().Tls());
    m_photoDownloader->SetResults(m_agentPhotos.get());
    // The web service asks for photo downloads through this callback. The null check makes a
    // request arriving without a downloader do nothing.
    service.SetPhotoDownloads([this](const QString& sCardSN, const QString& sURL) {
        if (m_photoDownloader)
            m_photoDownloader->GetAgentPhoto(sCardSN, sURL);
    });
    connect(MenuEntry("mmiClearCachedPhotos"), &QAction::triggered, this,
            [this] { m_agentPhotos->DoClearCachedPhotos(); });
}

// The appearance screen calls back into DoShowTrack and UpdateTabOpacity. It also takes the Track
// view and the settings screen, so both must already exist.
void TfrmMain::CreateAppearance() {
    m_appearanceScreen = std::make_unique<AppearanceScreen>(
        *this, *m_trackView, *m_settingsScreen, [this] { DoShowTrack(); }, [this] { UpdateTabOpacity(); });
    m_appearance = std::make_unique<TrackAppearance>(m_state, *m_trackingDisplay, *m_shell,
                                                     *m_appearanceScreen, *m_settings);
    ConnectAppearanceMenu(*this, *m_appearance);
    // Applies the appearance stored in the settings that have just been loaded.
    m_appearance->ApplyAtStartup();
}

// The sounds are loaded once, with the host's own files found beside the settings.
void TfrmMain::CreateSounds() {
    // The player is parented to the main window. While it is being constructed it asks m_settings
    // for each sound's custom file path, so the settings must already be loaded. Each of its log
    // lines goes into the shell's status log, stamped with the clock's time.
    m_doorSounds->SetPlayer(new SoundEffectPlayer(
        [this](const QString& sFileName) { return m_settings->CustomFilePath(sFileName); },
        [this](const QString& sLine) { m_shell->Log().Add(sLine, m_clock.now()); }, this));
    QAction* sounds = MenuEntry("mmiSounds");
    // The menu check mark starts from the value loaded from the settings.
    sounds->setChecked(m_state.bSounds);
    connect(sounds, &QAction::triggered, this, &TfrmMain::mmiSoundsClick);
}

// The new value is written to the settings file straight away, not left until the close sequence.
void TfrmMain::mmiSoundsClick(bool bChecked) {
    m_state.bSounds = bChecked;
    SaveSettings();
}

// The update timer is made here but started only in FormCreate, and closing stops it. The hooks
// let the update logic test whether the window is active, save the settings and close the window
// through callbacks.
void TfrmMain::CreateSoftwareUpdate(ServiceClient& client) {
    tmrUpdateCheck = new QTimer(this);
    tmrUpdateCheck->setObjectName(QStringLiteral("tmrUpdateCheck"));
    m_closeSequence.AddTimerToStop(tmrUpdateCheck);
    UpdateHooks hooks;
    hooks.IsMainWindowActive = [this] { return isActiveWindow(); };
    hooks.SaveSettings = [this] { m_settings->SaveSettings(); };
    hooks.CloseMainWindow = [this] { close(); };
    // The last update check time comes from the settings that have already been loaded.
    m_update = std::make_unique<SoftwareUpdate>(*m_shell, m_state, client, m_clock,
                                                m_settings->Values().dtLastUpdateCheck, *tmrUpdateCheck,
                                                std::move(hooks));
    connect(MenuEntry("mmiUpdate"), &QAction::triggered, this, [this] { m_update->mmiUpdateClick(); });
}

// Forwards to the check-in engine. Before CreateTracking has run, or after a failed table load,
// the call does nothing.
void TfrmMain::CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                          bool bRequiredInvite) {
    if (m_checkInEngine)
        m_checkInEngine->CheckInOut(sCardSN, sEmailAddress, bManual, bRequiredInvite);
}

// Returns default-constructed facts when no check-in engine exists.
SelectedEventFacts TfrmMain::CurrentEvent() const {
    return m_checkInEngine ? m_checkInEngine->SelectedEvent() : SelectedEventFacts();
}

void TfrmMain::ClearCheckInOut(bool bClearCardSNEdit) {
    m_trackingDisplay->ClearCheckInOut(bClearCardSNEdit);
}

void TfrmMain::ClearAgentPhoto() {
    m_trackingDisplay->ClearAgentPhoto();
}

// Does nothing when the data module has not been created.
void TfrmMain::SaveNow() {
    if (m_dataModule)
        m_dataModule->SaveNow();
}

// Does nothing before LoadSettings has created m_settings.
void TfrmMain::SaveSettings() {
    if (m_settings)
        m_settings->SaveSettings();
}

// The card number field gets focus only while the Track view is shown, so another view's focus is
// left alone.
void TfrmMain::FocusCardSN() {
    if (m_view == TrackerView::Track)
        m_trackingScreen.FocusCardSN();
}

// Connects to a reader one second after start, which keeps the reader work out of window
// construction.
void TfrmMain::tmrPCSCDelayTimer() {
    tmrPCSCDelay->stop();
    m_readerSelection->ConnectToReader();
}

// Runs the first-run steps of the event views once the door is free.
void TfrmMain::tmrFirstRunTimer() {
    tmrFirstRun->stop();
    // Put off until the operation in flight is over.
    if (m_state.door.Busy()) {
        // Each retry waits another 750 ms. There is no retry limit, so the first run waits as long
        // as the door stays busy.
        tmrFirstRun->start();
        return;
    }
    m_eventViews->FirstRun();
}

void TfrmMain::DoSelectSmartCardReader() {
    m_readerSelection->DoSelectSmartCardReader();
}

// Settings are saved after every reader selection, whether or not the choice changed.
void TfrmMain::mmiSelectSmartCardReaderClick() {
    DoSelectSmartCardReader();
    SaveSettings();
}

// Returns false before registering anything with the close sequence, so a failed load leaves no
// table save and no save timer behind.
bool TfrmMain::OpenTables() {
    DataModule& data = *m_dataModule;
    data.FillLookupTables();
    if (!data.LoadTables())
        return false;
    m_closeSequence.AddTimerToStop(data.tmrSave());
    // Once the program is ending nobody can answer a failed save's box.
    m_closeSequence.AddStopStep([&data] { data.ReportErrorsWithoutBoxes(); });
    // The close sequence saves the tables through this lambda, which holds a reference to the data
    // module owned by m_dataModule.
    m_closeSequence.SetSaveTables([&data] { return data.SaveNow(); });
    // Moving through events, or a change in the event view, rewrites the selected-event band.
    data.cdsEvents.AfterScroll.Add([this](Cursor&) { ShowSelectedEvent(); });
    data.cdsEvents.ViewChanged.Add([this](Cursor&) { ShowSelectedEvent(); });
    // The arrow buttons are connected only here, so after a failed load they do nothing.
    connect(bnEventsLeft, &QToolButton::clicked, this, &TfrmMain::bnEventsLeftClick);
    connect(bnEventsRight, &QToolButton::clicked, this, &TfrmMain::bnEventsRightClick);
    data.CreateIndexes();
    data.ActivateTables();
    // Fills the band for the current row once the tables are active.
    ShowSelectedEvent();
    return true;
}

// Shows the current event's Name field, or an empty band while the events table is inactive. The
// elided label shortens names that are too long for it.
void TfrmMain::ShowSelectedEvent() {
    Table& events = m_dataModule->cdsEvents;
    const bool active = events.Active();
    lblSelectedEvent->SetFullText(active ? events.FieldByName(QStringLiteral("Name")).AsString() : QString());
}

void TfrmMain::bnEventsLeftClick() {
    // Each step runs inside ReportStoreErrors, so a store failure while moving the cursor is
    // handled by the data module.
    m_dataModule->ReportStoreErrors([this] { m_dataModule->cdsEvents.Prior(); });
}

void TfrmMain::bnEventsRightClick() {
    m_dataModule->ReportStoreErrors([this] { m_dataModule->cdsEvents.Next(); });
}

// Builds the settings screen and the settings, then loads them.
void TfrmMain::LoadSettings() {
    m_settingsScreen = std::make_unique<SettingsScreen>(*this, [this] { DoShowTrack(); });
    // Example: an empty sDataFolder falls back to DefaultSettingsFolder, and any other value puts
    // the settings beside the data.
    const QString sSettingsFolder =
        m_state.sDataFolder.isEmpty() ? DefaultSettingsFolder() : m_state.sDataFolder;
    m_settings = std::make_unique<Settings>(m_state, *m_settingsScreen, m_clock, sSettingsFolder);
    // The settings save is registered with the close sequence before loading, and the event views
    // connect to the settings before LoadSettings runs.
    m_closeSequence.SetSaveSettings([this] { m_settings->SaveSettings(); });
    m_eventViews->ConnectSettings(*m_settings, *m_settingsScreen);
    m_settings->LoadSettings();
    m_eventViews->DoShowHiddenEvents();
}

// Each tab is a picture label holding a normal and a selected pixmap. For index 1 these are
// tabEvents and tabEventsSelected, on a label named imgEvents. This window's eventFilter is
// installed on each picture to catch clicks.
void TfrmMain::BuildTabStrip(QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setFixedHeight(24);
    // The Track view is fitted to 570 pixels, narrower than the four tabs: let them clip.
    strip->setMinimumWidth(1);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        const QString name = QLatin1String(kTabNames[i]);
        Tab& tab = m_tabs[i];
        tab.normal = LoadPicture(QStringLiteral("tab") + name);
        tab.selected = LoadPicture(QStringLiteral("tab") + name + QStringLiteral("Selected"));
        tab.picture = new QLabel(strip);
        tab.picture->setObjectName(QStringLiteral("img") + name);
        tab.picture->setPixmap(tab.normal);
        tab.picture->setCursor(Qt::PointingHandCursor);
        tab.picture->installEventFilter(this);
        row->addWidget(tab.picture);
    }
    // The stretch keeps the tabs packed at the left.
    row->addStretch(1);
    // The parent's layout must be the QVBoxLayout FormCreate set before this call, otherwise the
    // cast yields null.
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(strip);
}

void TfrmMain::BuildSelectedEventBand(QWidget* parent) {
    auto* band = new QWidget(parent);
    band->setObjectName(QStringLiteral("pnlSelectedEvent"));
    // The fixed height keeps the band the same size whether or not the arrows are visible.
    band->setFixedHeight(31);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(4, 0, 4, 0);
    bnEventsLeft = ArrowButton(band, "bnEventsLeft", Qt::LeftArrow);
    bnEventsRight = ArrowButton(band, "bnEventsRight", Qt::RightArrow);
    lblSelectedEvent = new ElidedLabel(band);
    lblSelectedEvent->setObjectName(QStringLiteral("lblSelectedEvent"));
    QFont font = lblSelectedEvent->font();
    font.setPointSize(20);
    lblSelectedEvent->setFont(font);
    lblSelectedEvent->setAlignment(Qt::AlignCenter);
    row->addWidget(bnEventsLeft);
    row->addWidget(lblSelectedEvent, 1);
    row->addWidget(bnEventsRight);
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(band);
}

// All four panels start hidden and take equal stretch. ShowView shows one at a time, and only
// panel 0 is filled in this file.
void TfrmMain::BuildViews(QWidget* parent) {
    auto* column = qobject_cast<QVBoxLayout*>(parent->layout());
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QWidget(parent);
        m_panels[i]->setObjectName(QStringLiteral("pnl") + QLatin1String(kTabNames[i]));
        m_panels[i]->hide();
        column->addWidget(m_panels[i], 1);
    }
}

void TfrmMain::ConnectMenu() {
    connect(MenuEntry("mmiFullScreen"), &QAction::triggered, this, &TfrmMain::DoFullScreen);
    connect(MenuEntry("mmiViewStatusLog"), &QAction::triggered, this, &TfrmMain::DoShowStatusLog);
    connect(MenuEntry("mmiServerAddress"), &QAction::triggered, this, &TfrmMain::mmiServerAddressClick);
    connect(MenuEntry("mmiGoOnline"), &QAction::triggered, this, [this] { DoGoOnline(*m_shell, m_state); });
    connect(MenuEntry("mmiExit"), &QAction::triggered, this, &TfrmMain::DoExit);
    connect(MenuEntry("mmiAbout"), &QAction::triggered, this, &TfrmMain::DoShowAbout);
    // Ctrl+K runs DoSearch from anywhere in the main window.
    auto* search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    search->setObjectName(QStringLiteral("scSearch"));
    connect(search, &QShortcut::activated, this, &TfrmMain::DoSearch);
}

// Returns null when no action has that object name. Every connect that uses it expects the menu
// built in FormCreate to hold that entry.
QAction* TfrmMain::MenuEntry(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

// Makes the about and server address windows and the shell's remaining dialogs once the main
// window exists. DoServerAddress checks frmServerURL for the case where this has not run.
void TfrmMain::CreateSecondaryWindows() {
    frmAbout = new TfrmAbout(this);
    frmServerURL = new TfrmServerURL(m_state, this);
    m_shell->CreateDialogs();
}

void TfrmMain::mmiServerAddressClick() {
    DoServerAddress();
}

// Shows the window without making it modal. Init refreshes the form, adjustSize fits it to its
// contents, and centring comes after both so it uses the final size.
void TfrmMain::DoServerAddress() {
    if (!frmServerURL)
        return;
    frmServerURL->Init();
    frmServerURL->adjustSize();
    m_shell->CentreOverMainWindow(*frmServerURL);
    frmServerURL->show();
    frmServerURL->raise();
    frmServerURL->activateWindow();
}

void TfrmMain::PopupWinner() {
    m_reports->PopupWinner();
}

// Tab i and panel i belong to TrackerView value i, and the selected pixmap marks the tab being
// shown. The event arrows are visible only on the Events and Attendance views.
void TfrmMain::ShowView(TrackerView view) {
    m_view = view;
    const int shown = static_cast<int>(view);
    for (int i = 0; i < 4; ++i) {
        m_tabs[i].picture->setPixmap(i == shown ? m_tabs[i].selected : m_tabs[i].normal);
        m_panels[i]->setVisible(i == shown);
    }
    const bool navigate = view == TrackerView::Events || view == TrackerView::Attendance;
    bnEventsLeft->setVisible(navigate);
    bnEventsRight->setVisible(navigate);
}

// Besides switching the view, this puts the cursor in the card number field.
void TfrmMain::DoShowTrack() {
    ShowView(TrackerView::Track);
    m_trackingScreen.FocusCardSN();
}
void TfrmMain::DoShowEvents() {
    ShowView(TrackerView::Events);
}
void TfrmMain::DoShowAttendance() {
    ShowView(TrackerView::Attendance);
}
void TfrmMain::DoShowInvitations() {
    ShowView(TrackerView::Invitations);
}

// On Invitations, search stays in that view. Elsewhere it jumps to Attendance, except in layout
// mode, where Ctrl+K does nothing outside Invitations.
void TfrmMain::DoSearch() {
    if (!m_eventViews)
        return;
    if (m_view == TrackerView::Invitations) {
        m_eventViews->Invitations().searchInvitations->Reach();
        return;
    }
    // Layout mode keeps the Attendance tab closed.
    if (m_state.bLayoutMode)
        return;
    DoShowAttendance();
    m_eventViews->Attendance().searchAttendance->Reach();
}

// In layout mode, clicks on the Events and Attendance tabs are ignored. UpdateTabOpacity shows
// these tabs at half opacity to match.
void TfrmMain::imgEventsClick() {
    if (!m_state.bLayoutMode)
        DoShowEvents();
}

void TfrmMain::imgAttendanceClick() {
    if (!m_state.bLayoutMode)
        DoShowAttendance();
}

// Only tabs 1 and 2, Events and Attendance, are dimmed. A new effect is made on each call, and
// setGraphicsEffect deletes any effect it replaces.
void TfrmMain::UpdateTabOpacity() {
    for (int i : {1, 2}) {
        if (!m_state.bLayoutMode) {
            m_tabs[i].picture->setGraphicsEffect(nullptr);
            continue;
        }
        auto* effect = new QGraphicsOpacityEffect(m_tabs[i].picture);
        effect->setOpacity(0.5);
        m_tabs[i].picture->setGraphicsEffect(effect);
    }
}

// Full screen is recognised by the frameless flag that DoFullScreen sets, not by the window state.
bool TfrmMain::IsFullScreenMode() const {
    return windowFlags().testFlag(Qt::FramelessWindowHint);
}

void TfrmMain::DoFullScreen() {
    // A kiosk may run without a window manager, which alone would honour the full-screen and
    // normal states: the window takes the screen's geometry, and its own back, itself too. The
    // flag change hides the window, so the geometry is set before it shows again: a window
    // mapped at its old size could report that size after ours.
    if (!IsFullScreenMode()) {
        // Stored before the flag change hides the window, so that leaving full screen can restore
        // this exact geometry.
        m_normalGeometry = geometry();
        setWindowFlag(Qt::FramelessWindowHint, true);
        setGeometry(screen()->geometry());
        showFullScreen();
        m_shell->Status(QStringLiteral("Full Screen mode. To exit Full Screen mode, click CTRL-F."), false);
        return;
    }
    setWindowFlag(Qt::FramelessWindowHint, false);
    setGeometry(m_normalGeometry);
    showNormal();
    m_shell->Status(QStringLiteral("To return to Full Screen mode, click CTRL-F."), false);
    // Re-attach the menu bar so it shows again after leaving full screen.
    menuBar()->setVisible(false);
    menuBar()->setVisible(true);
}

void TfrmMain::DoExit() {
    close();
}

void TfrmMain::DoShowStatusLog() {
    m_shell->ShowStatusLog();
}

void TfrmMain::DoShowAbout() {
    frmAbout->SetTexts(QStringLiteral("Attendra"), GetVersionString());
    m_shell->CentreOverMainWindow(*frmAbout);
    frmAbout->show();
    frmAbout->raise();
}

// Runs every close step and always allows the close.
bool TfrmMain::FormCloseQuery() {
    m_closeSequence.Run();
    return true;
}

// The quit is queued, not called, so it runs after this handler returns and the close has
// finished.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing the main window ends the program, whatever other windows are open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// Only the first call acts. It marks the program as terminating, then closes once up to 50 modal
// windows have been ended.
void TfrmMain::CloseForTermination() {
    if (m_closing)
        return;
    m_closing = true;
    m_state.bTerminating = true;
    CloseWhenModalsUnwound(50);
}

// Each pass cancels the innermost modal window and waits one event loop turn for its exec() to
// return. Example: with three nested dialogs, three passes cancel them and the fourth finds none
// and closes. After 50 passes the window closes anyway.
void TfrmMain::CloseWhenModalsUnwound(int attemptsLeft) {
    // A modal dialog runs its own loop: end it first and close once the loops have unwound.
    if (attemptsLeft > 0 && CancelActiveModalWindow()) {
        QTimer::singleShot(0, this, [this, attemptsLeft] { CloseWhenModalsUnwound(attemptsLeft - 1); });
        return;
    }
    close();
}

// A tab switches the view on a left click: pressed and released on the same picture.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Any event that is not a left-button press or release on a tab picture passes straight on.
    const int tab = TabOf(watched);
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (tab < 0 || (!press && event->type() != QEvent::MouseButtonRelease))
        return QMainWindow::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return QMainWindow::eventFilter(watched, event);
    if (press) {
        // A press only records the tab, and the release decides whether a click happened.
        m_pressedTab = tab;
        return QMainWindow::eventFilter(watched, event);
    }
    // Example: pressing on Events and releasing on Events counts as a click. Pressing on Events
    // and releasing outside its picture, or on another tab, does nothing, and either way the
    // recorded press is cleared.
    const bool clicked =
        m_pressedTab == tab && m_tabs[tab].picture->rect().contains(mouse->position().toPoint());
    m_pressedTab = -1;
    if (clicked)
        TabClick(static_cast<TrackerView>(tab));
    // The filter never consumes the event, so the picture labels still receive it.
    return QMainWindow::eventFilter(watched, event);
}

// Returns the tab index of a picture label, or -1 for any other object.
int TfrmMain::TabOf(const QObject* watched) const {
    for (int i = 0; i < 4; ++i)
        if (watched == m_tabs[i].picture)
            return i;
    return -1;
}

// Sends a tab index, already cast to a view, to its click handler. The Events and Attendance
// handlers do nothing in layout mode.
void TfrmMain::TabClick(TrackerView view) {
    switch (view) {
    case TrackerView::Track:
        imgTrackClick();
        break;
    case TrackerView::Events:
        imgEventsClick();
        break;
    case TrackerView::Attendance:
        imgAttendanceClick();
        break;
    case TrackerView::Invitations:
        imgInvitationsClick();
        break;
    }
}
