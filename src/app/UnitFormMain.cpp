#include "app/UnitFormMain.h"

#include "app/ElidedLabel.h"
#include "app/ModalWindows.h"
#include "app/UnitFormAbout.h"
#include "app/UnitFormViewLog.h"
#include "appearance/AppearanceScreen.h"
#include "appearance/Settings.h"
#include "appearance/SettingsScreen.h"
#include "appearance/TrackAppearance.h"
#include "appearance/UnitFormSelectColor.h"
#include "cardreader/CardEvents.h"
#include "cardreader/PcscLiteApi.h"
#include "cardreader/ReaderSelection.h"
#include "cardreader/TPCSCConnector.h"
#include "cardreader/UnitFormSelectReader.h"
#include "core/Version.h"
#include "events/EventViews.h"
#include "events/UnitFormImportInvitees.h"
#include "events/UnitFormWizard.h"
#include "photos/AgentPhotos.h"
#include "reports/AttendanceReports.h"
#include "server/UnitFormDownloadProgress.h"
#include "server/UnitFormServerURL.h"
#include "server/UnitFormSyncEvents.h"
#include "server/UnitFormUserName.h"
#include "server/WebService.h"
#include "store/DataModule.h"
#include "tracking/CheckInEngine.h"
#include "tracking/OfflineMode.h"
#include "tracking/TrackView.h"
#include "tracking/TrackingDisplay.h"
#include "tracking/TrackingInput.h"
#include "tracking/UnitFormCardlessCheckin.h"
#include "tracking/UnitFormPIN.h"
#include "ui/Centring.h"
#include "ui/Pictures.h"
#include "update/SoftwareUpdate.h"
#include "update/UnitFormUpdatePrompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char* const kTabNames[4] = {"Track", "Events", "Attendance", "Invitations"};

QAction* AddEntry(QMenu* menu, const QString& sCaption, const char* name, const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(sCaption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

QAction* AddSeparator(QMenu* menu, const char* name = nullptr) {
    QAction* separator = menu->addSeparator();
    if (name)
        separator->setObjectName(QLatin1String(name));
    return separator;
}

QTimer* SingleShotTimer(QObject* parent, const char* name, int intervalMs) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(true);
    return timer;
}

QToolButton* ArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    return button;
}

QMessageBox::Icon IconOf(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case MsgDlgType::mtError:
        return QMessageBox::Critical;
    case MsgDlgType::mtInformation:
        return QMessageBox::Information;
    case MsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonMapping {
    MsgDlgButton button;
    QMessageBox::StandardButton standard;
    int result;
};
const ButtonMapping kButtons[] = {{mbYes, QMessageBox::Yes, mrYes},
                                  {mbNo, QMessageBox::No, mrNo},
                                  {mbOK, QMessageBox::Ok, mrOk},
                                  {mbCancel, QMessageBox::Cancel, mrCancel}};
} // namespace

TfrmMain::TfrmMain(ProgramState& state, const Clock& clock, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_clock(clock) {
    Q_INIT_RESOURCE(pictures);
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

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

    lblStatusBar = new QLabel(this);
    lblStatusBar->setObjectName(QStringLiteral("lblStatusBar"));
    statusBar()->setObjectName(QStringLiteral("sbMain"));
    statusBar()->setFixedHeight(22);
    statusBar()->addWidget(lblStatusBar, 1);

    BuildDesignedMenu();
    InjectMenu();

    tmrPCSCDelay = SingleShotTimer(this, "tmrPCSCDelay", 1000);
    tmrFirstRun = SingleShotTimer(this, "tmrFirstRun", 750);
    m_closeSequence.AddTimerToStop(tmrPCSCDelay);
    connect(tmrPCSCDelay, &QTimer::timeout, this, &TfrmMain::tmrPCSCDelayTimer);
    connect(tmrFirstRun, &QTimer::timeout, this, &TfrmMain::tmrFirstRunTimer);
    // One display for the Track view, written by the card path and the check-in engine alike.
    m_trackingDisplay = std::make_unique<TrackingDisplay>(m_trackingScreen, m_state);
    CreateCardReader();

    m_dataModule = std::make_unique<DataModule>(*this);
    m_dataModule->UpdateDatabase();
    DoShowTrack();
    if (!OpenTables()) {
        m_terminateRequested = true;
        return;
    }
    auto service = std::make_unique<WebService>(*this, m_state, *m_dataModule, *m_trackingDisplay, m_clock);
    PhotoDownloader& photos = service->Photos();
    EventSync& syncs = service->Syncs();
    m_server = std::move(service);
    m_eventViews = std::make_unique<EventViews>(*this, *m_dataModule, m_state, *this, m_clock, *m_server);
    syncs.SetFreezeViews([this](bool bFrozen) { m_eventViews->FreezeViews(bFrozen); });
    m_eventViews->SetShowInvitations([this] { DoShowInvitations(); });
    CreateTracking();
    m_reports = std::make_unique<AttendanceReports>(*this, m_eventViews->Attendance(), *m_dataModule, m_state,
                                                    *this, *m_server, *m_trackingDisplay);
    CreatePhotos(photos);
    LoadSettings();
    CreateAppearance();
    CreateSoftwareUpdate();
    tmrPCSCDelay->start();
    tmrFirstRun->start();
    tmrUpdateCheck->start();
    frmWizard = new TfrmWizard(this);
}

void TfrmMain::CreateCardReader() {
    m_pcscApi = std::make_unique<PcscLiteApi>();
    pcsc = std::make_unique<TPCSCConnector>(*m_pcscApi);
    m_closeSequence.AddTimerToStop(pcsc->ProcTimer());

    m_cardEvents = std::make_unique<CardEvents>(*pcsc, *this, m_trackingScreen, m_state, *this);
    m_cardEvents->AttachTo(*pcsc);
    m_readerSelection = std::make_unique<ReaderSelection>(*pcsc, *this, m_state, *this);
    connect(findChild<QAction*>(QStringLiteral("mmiSelectSmartCardReader")), &QAction::triggered, this,
            &TfrmMain::mmiSelectSmartCardReaderClick);
}

void TfrmMain::CreateTracking() {
    m_checkInEngine = std::make_unique<CheckInEngine>(*m_dataModule, *m_trackingDisplay, m_state, *this,
                                                      m_clock, *m_server);
    m_trackingInput = std::make_unique<TrackingInput>(*m_trackingDisplay, m_state, *this, *m_checkInEngine);
    m_trackView = std::make_unique<TrackView>(m_trackingScreen, *m_trackingInput, m_panels[0]);
    auto* fill = new QVBoxLayout(m_panels[0]);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_trackView.get());

    connect(findChild<QAction*>(QStringLiteral("mmiEnableCardSNField")), &QAction::triggered, this,
            [this] { m_trackingInput->DoEnableCardSNField(); });
    m_trackingDisplay->ClearCheckInOut(true);
}

void TfrmMain::CreatePhotos(PhotoDownloader& downloader) {
    m_agentPhotos = std::make_unique<AgentPhotos>(*m_dataModule, *m_trackingDisplay, m_state, *this);
    m_agentPhotos->SetPopupWinner([this] { PopupWinner(); });
    downloader.SetResults(m_agentPhotos.get());
    connect(findChild<QAction*>(QStringLiteral("mmiClearCachedPhotos")), &QAction::triggered, this,
            [this] { m_agentPhotos->DoClearCachedPhotos(); });
}

void TfrmMain::CreateAppearance() {
    m_appearanceScreen = std::make_unique<AppearanceScreen>(
        *this, *m_trackView, *m_settingsScreen, [this] { DoShowTrack(); }, [this] { UpdateTabOpacity(); });
    m_appearance = std::make_unique<TrackAppearance>(m_state, *m_trackingDisplay, *this, *m_appearanceScreen,
                                                     *m_settings);
    ConnectAppearanceMenu(*this, *m_appearance);
    m_appearance->ApplyAtStartup();
}

void TfrmMain::CreateSoftwareUpdate() {
    tmrUpdateCheck = new QTimer(this);
    tmrUpdateCheck->setObjectName(QStringLiteral("tmrUpdateCheck"));
    m_closeSequence.AddTimerToStop(tmrUpdateCheck);
    UpdateHooks hooks;
    hooks.IsMainWindowActive = [this] { return isActiveWindow(); };
    hooks.SaveSettings = [this] { m_settings->SaveSettings(); };
    hooks.CloseMainWindow = [this] { close(); };
    m_update = std::make_unique<SoftwareUpdate>(
        *this, m_state, m_clock, m_settings->Values().dtLastUpdateCheck, *tmrUpdateCheck, std::move(hooks));
    connect(findChild<QAction*>(QStringLiteral("mmiUpdate")), &QAction::triggered, this,
            [this] { m_update->mmiUpdateClick(); });
}

void TfrmMain::CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                          bool bRequiredInvite) {
    if (m_checkInEngine)
        m_checkInEngine->CheckInOut(sCardSN, sEmailAddress, bManual, bRequiredInvite);
}

SelectedEventFacts TfrmMain::CurrentEvent() const {
    return m_checkInEngine ? m_checkInEngine->SelectedEvent() : SelectedEventFacts();
}

void TfrmMain::ClearCheckInOut(bool bClearCardSNEdit) {
    m_trackingDisplay->ClearCheckInOut(bClearCardSNEdit);
}

void TfrmMain::ClearAgentPhoto() {
    m_trackingDisplay->ClearAgentPhoto();
}

void TfrmMain::SaveNow() {
    if (m_dataModule)
        m_dataModule->SaveNow();
}

void TfrmMain::SaveSettings() {
    if (m_settings)
        m_settings->SaveSettings();
}

void TfrmMain::FocusCardSN() {
    if (m_view == TrackerView::Track)
        m_trackingScreen.FocusCardSN();
}

void TfrmMain::tmrPCSCDelayTimer() {
    tmrPCSCDelay->stop();
    m_readerSelection->ConnectToReader();
}

void TfrmMain::tmrFirstRunTimer() {
    tmrFirstRun->stop();
    m_eventViews->FirstRun();
}

void TfrmMain::DoSelectSmartCardReader() {
    m_readerSelection->DoSelectSmartCardReader();
}

void TfrmMain::mmiSelectSmartCardReaderClick() {
    DoSelectSmartCardReader();
    SaveSettings();
}

bool TfrmMain::OpenTables() {
    DataModule& data = *m_dataModule;
    data.FillLookupTables();
    if (!data.LoadTables())
        return false;
    m_closeSequence.AddTimerToStop(data.tmrSave());
    // Once the program is ending nobody can answer a failed save's box.
    m_closeSequence.AddStopStep([&data] { data.ReportErrorsWithoutBoxes(); });
    m_closeSequence.SetSaveTables([&data] { return data.SaveNow(); });
    data.cdsEvents.AfterScroll.Add([this](Cursor&) { ShowSelectedEvent(); });
    data.cdsEvents.ViewChanged.Add([this](Cursor&) { ShowSelectedEvent(); });
    connect(bnEventsLeft, &QToolButton::clicked, this, &TfrmMain::bnEventsLeftClick);
    connect(bnEventsRight, &QToolButton::clicked, this, &TfrmMain::bnEventsRightClick);
    data.CreateIndexes();
    data.ActivateTables();
    ShowSelectedEvent();
    return true;
}

void TfrmMain::ShowSelectedEvent() {
    Table& events = m_dataModule->cdsEvents;
    const bool active = events.Active();
    lblSelectedEvent->SetFullText(active ? events.FieldByName(QStringLiteral("Name")).AsString() : QString());
}

void TfrmMain::bnEventsLeftClick() {
    m_dataModule->ReportStoreErrors([this] { m_dataModule->cdsEvents.Prior(); });
}

void TfrmMain::bnEventsRightClick() {
    m_dataModule->ReportStoreErrors([this] { m_dataModule->cdsEvents.Next(); });
}

void TfrmMain::LoadSettings() {
    m_settingsScreen = std::make_unique<SettingsScreen>(*this, [this] { DoShowTrack(); });
    m_settings = std::make_unique<Settings>(m_state, *m_settingsScreen, m_clock, DefaultSettingsFolder());
    m_closeSequence.SetSaveSettings([this] { m_settings->SaveSettings(); });
    m_eventViews->ConnectSettings(*m_settings, *m_settingsScreen);
    m_settings->LoadSettings();
    m_eventViews->DoShowHiddenEvents();
}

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
    row->addStretch(1);
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(strip);
}

void TfrmMain::BuildSelectedEventBand(QWidget* parent) {
    auto* band = new QWidget(parent);
    band->setObjectName(QStringLiteral("pnlSelectedEvent"));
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

void TfrmMain::BuildViews(QWidget* parent) {
    auto* column = qobject_cast<QVBoxLayout*>(parent->layout());
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QWidget(parent);
        m_panels[i]->setObjectName(QStringLiteral("pnl") + QLatin1String(kTabNames[i]));
        m_panels[i]->hide();
        column->addWidget(m_panels[i], 1);
    }
}

void TfrmMain::BuildDesignedMenu() {
    menuBar()->setObjectName(QStringLiteral("mbMain"));
    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("mmiView"));
    AddEntry(view, QStringLiteral("Toggle Layout Mode"), "mmiLayoutMode");
    AddSeparator(view);
    QMenu* background = view->addMenu(QStringLiteral("Background Image"));
    background->menuAction()->setObjectName(QStringLiteral("MenuItem2"));
    AddEntry(background, QStringLiteral("Load Image..."), "miLoadBackgroundImage");
    AddSeparator(background);
    AddEntry(background, QStringLiteral("Clear Image..."), "miClearBackgroundImage");
    AddSeparator(background);
    AddEntry(background, QStringLiteral("Center Image"), "miCenterBackgroundImage");
    AddEntry(background, QStringLiteral("Stretch Image To Fit"), "miStretchBackgroundImage");
    AddEntry(background, QStringLiteral("Fade Image"), "miFadeBackgroundImage");
    AddSeparator(background);
    AddEntry(background, QStringLiteral("Reset Image"), "miResetBackgroundImage");
    AddSeparator(view);
    QMenu* colors = view->addMenu(QStringLiteral("Colors"));
    colors->menuAction()->setObjectName(QStringLiteral("MenuItem11"));
    AddEntry(colors, QStringLiteral("Text..."), "miSetTextColor");
    AddEntry(colors, QStringLiteral("Background..."), "miSetBackgroundColor");
    AddEntry(colors, QStringLiteral("Edit Box Background..."), "miSetEditBoxBackgroundColor");
    AddEntry(colors, QStringLiteral("Photo Border..."), "miSetImageBorderColor");
    AddSeparator(colors);
    AddEntry(colors, QStringLiteral("Reset Colors"), "miResetColors");
    AddSeparator(view);
    AddEntry(view, QStringLiteral("Reset Layout..."), "miResetLayout");
    AddSeparator(view, "mmiFullScreenSep");
    QAction* fullScreen =
        AddEntry(view, QStringLiteral("Full Screen"), "mmiFullScreen", QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(fullScreen, &QAction::triggered, this, &TfrmMain::DoFullScreen);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mmiHelp"));
    connect(AddEntry(help, QStringLiteral("View Status Log..."), "mmiViewStatusLog"), &QAction::triggered,
            this, &TfrmMain::DoShowStatusLog);
    AddSeparator(help);
    connect(AddEntry(help, QStringLiteral("Server Address..."), "mmiServerAddress"), &QAction::triggered,
            this, &TfrmMain::mmiServerAddressClick);
}

void TfrmMain::InjectMenu() {
    mmiTracker = new QMenu(QStringLiteral("Tracker"), menuBar());
    mmiTracker->setObjectName(QStringLiteral("mmiTrackerMenu"));
    mmiTracker->menuAction()->setObjectName(QStringLiteral("mmiTracker"));
    menuBar()->insertMenu(menuBar()->actions().value(0), mmiTracker);

    AddEntry(mmiTracker, QStringLiteral("New Events Wizard..."), "mmiNewEventsWizard",
             QKeySequence(Qt::CTRL | Qt::Key_N));
    AddEntry(mmiTracker, QStringLiteral("Sync Events..."), "mmiSyncEvents");
    AddSeparator(mmiTracker, "mmiSep1");
    AddEntry(mmiTracker, QStringLiteral("Enable CardSN Field"), "mmiEnableCardSNField");
    AddSeparator(mmiTracker, "mmiSep2");
    connect(AddEntry(mmiTracker, QStringLiteral("Go Online"), "mmiGoOnline"), &QAction::triggered, this,
            [this] { DoGoOnline(*this, m_state); });
    AddSeparator(mmiTracker, "mmiSep3");
    AddEntry(mmiTracker, QStringLiteral("Select Smart Card Reader..."), "mmiSelectSmartCardReader");
    AddSeparator(mmiTracker, "mmiSep4");
    AddEntry(mmiTracker, QStringLiteral("Clear Cached Photos"), "mmiClearCachedPhotos");
    AddEntry(mmiTracker, QStringLiteral("Clear Events..."), "mmiClearEvents");
    AddSeparator(mmiTracker, "mmiSep5");
    connect(AddEntry(mmiTracker, QStringLiteral("Exit"), "mmiExit"), &QAction::triggered, this,
            &TfrmMain::DoExit);

    findChild<QAction*>(QStringLiteral("mmiLayoutMode"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QMenu* help = menuBar()->findChild<QMenu*>(QStringLiteral("mmiHelp"));
    AddSeparator(help, "mmiSep6");
    connect(AddEntry(help, QStringLiteral("About Attendra"), "mmiAbout"), &QAction::triggered, this,
            &TfrmMain::DoShowAbout);
    AddEntry(help, QStringLiteral("Check for Updates..."), "mmiUpdate");
}

void TfrmMain::CreateSecondaryWindows() {
    frmViewLog = new TfrmViewLog(this);
    frmAbout = new TfrmAbout(this);
    const auto addPending = [this](const char* caption) {
        auto* window = new QDialog(this);
        window->setWindowTitle(QLatin1String(caption));
        m_pendingWindows.append(window);
    };
    frmSelectReader = new TfrmSelectReader(this);
    frmUserName = new TfrmUserName(this);
    frmCardlessCheckin = new TfrmCardlessCheckin(this);
    frmPIN = new TfrmPIN(m_state, this);
    frmServerURL = new TfrmServerURL(m_state, this);
    frmSyncEvents = new TfrmSyncEvents(this);
    frmSelectColor = new TfrmSelectColor(this);
    frmDownloadProgress = new TfrmDownloadProgress(this);
    frmUpdatePrompt = new TfrmUpdatePrompt(this);
    frmImportInvitees = new TfrmImportInvitees(*this, this);
}

void TfrmMain::Status(const QString& sStatus, bool bLog) {
    const QDateTime when = m_clock.now();
    lblStatusBar->setText(sStatus);
    if (bLog) {
        const QString line = m_statusLog.Add(sStatus, when);
        if (frmViewLog && frmViewLog->isVisible())
            frmViewLog->AppendLine(line);
    }
    // Paint now: long operations call Status between steps.
    lblStatusBar->repaint();
}

int TfrmMain::CustomMessageDlg(const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                               MsgDlgButton DefaultButton, const QString& Cap) {
    // The program is ending: nobody is there to answer.
    if (m_state.bTerminating)
        return mrCancel;
    QMessageBox box(IconOf(DlgType), Cap, Msg, QMessageBox::NoButton, this);
    for (const ButtonMapping& mapping : kButtons) {
        if (Buttons & mapping.button)
            box.addButton(mapping.standard);
        if (DefaultButton == mapping.button)
            box.setDefaultButton(mapping.standard);
    }
    box.adjustSize();
    CentreOverThis(box);
    // A message box settles its final size only once shown: centre it again then.
    QTimer::singleShot(0, &box, [this, &box] { CentreOverThis(box); });
    const int pressed = box.exec();
    for (const ButtonMapping& mapping : kButtons)
        if (pressed == mapping.standard)
            return mapping.result;
    return mrCancel;
}

void TfrmMain::CentreOverThis(QWidget& window) const {
    // Before this window shows (the start-up recovery question) it has no place yet: the screen is the owner.
    const QScreen* owner = screen();
    const QRect area = isVisible() || !owner ? frameGeometry() : owner->availableGeometry();
    window.move(CenteredTopLeft(area, window.frameGeometry().size()));
}

int TfrmMain::ShowModalCentred(QDialog* dialog) {
    if (m_state.bTerminating)
        return QDialog::Rejected;
    // Windows with a designed size keep it; the others take the size their content asks for.
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    CentreOverThis(*dialog);
    return dialog->exec();
}

PINDialogResult TfrmMain::ShowPINDialog(bool bManual) {
    // Before the dialogs exist there is nobody to answer: a refusal.
    if (!frmPIN)
        return {};
    frmPIN->Init();
    frmPIN->SetManual(bManual);
    const int result = ShowModalCentred(frmPIN);
    return {result == mrOk ? mrOk : mrCancel, frmPIN->PIN()};
}

GuestBookResult TfrmMain::ShowGuestBookDialog(const GuestBookRequest& request) {
    TfrmCardlessCheckin* dialog = frmCardlessCheckin;
    if (!dialog)
        return {mrCancel, request.fields};
    dialog->Init();
    dialog->setWindowTitle(request.sCaption);
    dialog->edtEmailAddress->setEnabled(request.bEmailEnabled);
    dialog->edtEmailAddress->setText(request.fields.sEmailAddress);
    dialog->edtFirstName->setText(request.fields.sFirstName);
    dialog->edtLastName->setText(request.fields.sLastName);
    dialog->edtCompany->setText(request.fields.sCompany);
    dialog->edtPhoneNumber->setText(request.fields.sTelephone);
    dialog->memNotes->setPlainText(request.fields.sNotes);
    const int result = ShowModalCentred(dialog);
    const GuestBookFields typed{dialog->edtEmailAddress->text(), dialog->edtFirstName->text(),
                                dialog->edtLastName->text(),     dialog->edtCompany->text(),
                                dialog->edtPhoneNumber->text(),  dialog->memNotes->toPlainText()};
    return {result == mrOk ? mrOk : mrCancel, typed};
}

LoginResult TfrmMain::LoginDialog(LoginDialogUse use) {
    if (!frmUserName)
        return {};
    if (use == LoginDialogUse::ReadCurrent)
        return {mrNone, frmUserName->UserName(), frmUserName->Password()};
    frmUserName->Init();
    const int result = ShowModalCentred(frmUserName);
    return {result == mrOk ? mrOk : mrCancel, frmUserName->UserName(), frmUserName->Password()};
}

void TfrmMain::ShowTransferProgress(int iPercent) {
    if (!frmDownloadProgress)
        return;
    frmDownloadProgress->Label1->setText(lblStatusBar->text());
    frmDownloadProgress->ProgressBar1->setValue(iPercent);
    CentreOverThis(*frmDownloadProgress);
    frmDownloadProgress->show();
}

void TfrmMain::CloseTransferProgress() {
    if (frmDownloadProgress)
        frmDownloadProgress->hide();
}

void TfrmMain::mmiServerAddressClick() {
    DoServerAddress();
}

void TfrmMain::DoServerAddress() {
    if (!frmServerURL)
        return;
    frmServerURL->Init();
    frmServerURL->adjustSize();
    CentreOverThis(*frmServerURL);
    frmServerURL->show();
    frmServerURL->raise();
    frmServerURL->activateWindow();
}

bool TfrmMain::IsWizardVisible() const {
    return frmWizard && frmWizard->isVisible();
}

void TfrmMain::OpenWizard() {
    m_eventViews->DoWizard();
}

WizardResult TfrmMain::ShowWizardDialog() {
    // One wizard at a time: the first-run timer may fire while a check-in has it open.
    if (!frmWizard || frmWizard->isVisible())
        return {};
    frmWizard->Init(m_clock.now().date());
    const int result = ShowModalCentred(frmWizard);
    return {result == QDialog::Accepted ? mrOk : mrCancel, frmWizard->Answers()};
}

SyncEventsResult TfrmMain::SyncEventsDialog(const SyncEventsRequest& request) {
    if (!frmSyncEvents)
        return {};
    frmSyncEvents->Prepare(request);
    const int result = ShowModalCentred(frmSyncEvents);
    return frmSyncEvents->Finish(result == QDialog::Accepted);
}

ImportInviteesResult TfrmMain::ImportInviteesDialog(const ImportInviteesRequest& request) {
    if (!frmImportInvitees)
        return {};
    frmImportInvitees->Init();
    frmImportInvitees->setWindowTitle(request.sCaption);
    frmImportInvitees->SetLines(request.lines);
    const int result = ShowModalCentred(frmImportInvitees);
    return {result == mrOk ? mrOk : mrCancel, frmImportInvitees->Lines()};
}

int TfrmMain::ShowUpdatePrompt(const UpdatePromptRequest& request) {
    if (!frmUpdatePrompt)
        return mrCancel;
    frmUpdatePrompt->setWindowTitle(request.sCaption);
    frmUpdatePrompt->lblUpdatePrompt1->setText(request.sPrompt1);
    frmUpdatePrompt->lblUpdatePrompt2->setText(request.sPrompt2);
    frmUpdatePrompt->Init();
    return ShowModalCentred(frmUpdatePrompt) == QDialog::Accepted ? mrOk : mrCancel;
}

SelectReaderResult TfrmMain::SelectReaderDialog(const SelectReaderRequest& request) {
    if (!frmSelectReader)
        return {};
    frmSelectReader->Init(request.readers, request.sProposed, request.reset);
    const int result = ShowModalCentred(frmSelectReader);
    return {result == QDialog::Accepted ? mrOk : mrCancel, frmSelectReader->SelectedReader()};
}

SelectColorResult TfrmMain::SelectColorDialog(quint32 clrCurrent) {
    if (!frmSelectColor)
        return {};
    frmSelectColor->Preselect(clrCurrent);
    const int result = ShowModalCentred(frmSelectColor);
    return {result == QDialog::Accepted ? mrOk : mrCancel, frmSelectColor->SelectedColor()};
}

QString TfrmMain::OpenBackgroundImageDialog() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return ShowModalCentred(&dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString TfrmMain::SaveFileDialog(const SaveFileRequest& request) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(request.sDefaultExt);
    dialog.setNameFilter(request.sFilter);
    dialog.selectFile(request.sFileName);
    if (ShowModalCentred(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TfrmMain::PopupWinner() {
    m_reports->PopupWinner();
}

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

void TfrmMain::imgEventsClick() {
    if (!m_state.bLayoutMode)
        DoShowEvents();
}

void TfrmMain::imgAttendanceClick() {
    if (!m_state.bLayoutMode)
        DoShowAttendance();
}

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

bool TfrmMain::IsFullScreenMode() const {
    return windowFlags().testFlag(Qt::FramelessWindowHint);
}

void TfrmMain::DoFullScreen() {
    if (!IsFullScreenMode()) {
        setWindowFlag(Qt::FramelessWindowHint, true);
        showFullScreen();
        Status(QStringLiteral("Full Screen mode. To exit Full Screen mode, click CTRL-F."), false);
        return;
    }
    setWindowFlag(Qt::FramelessWindowHint, false);
    showNormal();
    Status(QStringLiteral("To return to Full Screen mode, click CTRL-F."), false);
    // Re-attach the menu bar so it shows again after leaving full screen.
    menuBar()->setVisible(false);
    menuBar()->setVisible(true);
}

void TfrmMain::DoExit() {
    close();
}

void TfrmMain::DoShowStatusLog() {
    frmViewLog->ShowLog(m_statusLog.Text());
}

void TfrmMain::DoShowAbout() {
    frmAbout->SetTexts(QStringLiteral("Attendra"), GetVersionString());
    CentreOverThis(*frmAbout);
    frmAbout->show();
    frmAbout->raise();
}

bool TfrmMain::FormCloseQuery() {
    m_closeSequence.Run();
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing the main window ends the program, whatever other windows are open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TfrmMain::CloseForTermination() {
    if (m_closing)
        return;
    m_closing = true;
    m_state.bTerminating = true;
    CloseWhenModalsUnwound(50);
}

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
    const int tab = TabOf(watched);
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (tab < 0 || (!press && event->type() != QEvent::MouseButtonRelease))
        return QMainWindow::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return QMainWindow::eventFilter(watched, event);
    if (press) {
        m_pressedTab = tab;
        return QMainWindow::eventFilter(watched, event);
    }
    const bool clicked =
        m_pressedTab == tab && m_tabs[tab].picture->rect().contains(mouse->position().toPoint());
    m_pressedTab = -1;
    if (clicked)
        TabClick(static_cast<TrackerView>(tab));
    return QMainWindow::eventFilter(watched, event);
}

int TfrmMain::TabOf(const QObject* watched) const {
    for (int i = 0; i < 4; ++i)
        if (watched == m_tabs[i].picture)
            return i;
    return -1;
}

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
