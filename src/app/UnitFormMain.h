#pragma once

#include "app/CloseSequence.h"
#include "app/StatusLog.h"
#include "cardreader/CardReaderHost.h"
#include "core/Clock.h"
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "tracking/TrackingScreen.h"

#include <QDialog>
#include <QMainWindow>
#include <QPixmap>
#include <memory>

class QLabel;
class ElidedLabel;
class QMenu;
class QTimer;
class QToolButton;
class TfrmViewLog;
class TfrmAbout;
class TfrmPIN;
class TfrmSelectReader;
class TfrmUserName;
class TfrmServerURL;
class TfrmDownloadProgress;
class PcscApi;
class TPCSCConnector;
class CardEvents;
class ReaderSelection;
class Settings;
class SettingsScreen;
class TfrmCardlessCheckin;
class TrackingDisplay;
class ServerCalls;
class CheckInEngine;
class TrackingInput;
class TrackView;
class DataModule;
class EventViews;
class AppearanceScreen;
class TrackAppearance;
class TfrmSelectColor;
class AttendanceReports;
class AgentPhotos;
class PhotoDownloader;
class TfrmWizard;
class TfrmImportInvitees;
class SoftwareUpdate;
class TfrmUpdatePrompt;
class TfrmSyncEvents;

enum class TrackerView { Track, Events, Attendance, Invitations };

// The main window: tab strip, selected-event band, the four views, menus and status bar.
// It renders what the core objects it owns decide and implements the Shell and the card path's host for them.
class TfrmMain : public QMainWindow, public Shell, public CardReaderHost {
    Q_OBJECT
public:
    explicit TfrmMain(ProgramState& state, const Clock& clock, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Creates the other twelve windows, in the program's order, once FormCreate is done.
    void CreateSecondaryWindows();
    // A data file could not be read: the program ends without showing this window.
    bool TerminateRequested() const { return m_terminateRequested; }
    // The tables and their rules; the views and the check-in engine work through it.
    DataModule& Data() { return *m_dataModule; }
    EventViews& EventsAndAttendance() { return *m_eventViews; }

    void Status(const QString& sStatus, bool bLog) override;
    int CustomMessageDlg(const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                         MsgDlgButton DefaultButton, const QString& Cap) override;

    PINDialogResult ShowPINDialog(bool bManual) override;
    GuestBookResult ShowGuestBookDialog(const GuestBookRequest& request) override;
    LoginResult LoginDialog(LoginDialogUse use) override;
    bool IsWizardVisible() const override;
    void OpenWizard() override;
    SelectReaderResult SelectReaderDialog(const SelectReaderRequest& request) override;
    SelectColorResult SelectColorDialog(quint32 clrCurrent) override;
    QString OpenBackgroundImageDialog() override;
    QString SaveFileDialog(const SaveFileRequest& request) override;
    WizardResult ShowWizardDialog() override;
    ImportInviteesResult ImportInviteesDialog(const ImportInviteesRequest& request) override;
    int ShowUpdatePrompt(const UpdatePromptRequest& request) override;
    SyncEventsResult SyncEventsDialog(const SyncEventsRequest& request) override;
    void ShowTransferProgress(int iPercent) override;
    void CloseTransferProgress() override;

    // What the card path asks of the check-in engine, the Track view and the saves.
    void CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                    bool bRequiredInvite) override;
    SelectedEventFacts CurrentEvent() const override;
    void ClearCheckInOut(bool bClearCardSNEdit) override;
    void ClearAgentPhoto() override;
    void SaveNow() override;
    void SaveSettings() override;
    void FocusCardSN() override;

    // Shows a program window modally, centred over this window.
    int ShowModalCentred(QDialog* dialog);

    void DoShowTrack() override;
    void DoShowEvents();
    void DoShowAttendance();
    void DoShowInvitations();
    void DoFullScreen();
    void DoExit();
    void DoShowStatusLog();
    void DoShowAbout();
    void DoSelectSmartCardReader();
    void mmiSelectSmartCardReaderClick();
    // The Server Address window, shown without waiting.
    void DoServerAddress();
    void mmiServerAddressClick();
    void tmrPCSCDelayTimer();
    void tmrFirstRunTimer();

    void imgTrackClick() { DoShowTrack(); }
    void imgEventsClick();
    void imgAttendanceClick();
    void imgInvitationsClick() { DoShowInvitations(); }

    // Closes modal dialogs, then the window, so a shutdown saves like the close box does.
    void CloseForTermination();
    // Half-opaque Events and Attendance tabs while layout mode is on.
    void UpdateTabOpacity();

    TrackerView CurrentView() const { return m_view; }
    bool IsFullScreenMode() const;
    StatusLog& StatusLogLines() { return m_statusLog; }
    CloseSequence& CloseSteps() { return m_closeSequence; }
    TPCSCConnector& PCSC() { return *pcsc; }
    TrackView* TrackViewWidget() const { return m_trackView.get(); }
    // Colours, background picture and layout mode of the Track view.
    TrackAppearance& Appearance() { return *m_appearance; }
    TfrmViewLog* ViewLogWindow() const { return frmViewLog; }
    // The export and the random selection of the Attendance view.
    AttendanceReports& Reports() { return *m_reports; }
    // Shows the winner's pop-up again (the pending winner's photo has arrived).
    void PopupWinner();
    TfrmAbout* AboutWindow() const { return frmAbout; }
    TfrmWizard* WizardWindow() const { return frmWizard; }
    TfrmImportInvitees* ImportInviteesWindow() const { return frmImportInvitees; }
    TfrmSyncEvents* SyncEventsWindow() const { return frmSyncEvents; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tab {
        QLabel* picture = nullptr;
        QPixmap normal;
        QPixmap selected;
    };

    void FormCreate();
    bool OpenTables();
    void ShowSelectedEvent();
    void bnEventsLeftClick();
    void bnEventsRightClick();
    void LoadSettings();
    void CreateCardReader();
    void CreateTracking();
    void CreatePhotos(PhotoDownloader& downloader);
    void CreateAppearance();
    void CreateSoftwareUpdate();
    void BuildTabStrip(QWidget* parent);
    void BuildSelectedEventBand(QWidget* parent);
    void BuildViews(QWidget* parent);
    void BuildDesignedMenu();
    void InjectMenu();
    void ShowView(TrackerView view);
    bool FormCloseQuery();
    void CloseWhenModalsUnwound(int attemptsLeft);
    void CentreOverThis(QWidget& window) const;
    int TabOf(const QObject* watched) const;
    void TabClick(TrackerView view);

    ProgramState& m_state;
    const Clock& m_clock;
    StatusLog m_statusLog;
    CloseSequence m_closeSequence;
    std::unique_ptr<DataModule> m_dataModule;
    // The web service for the engine and the events views alike; it outlives both.
    std::unique_ptr<ServerCalls> m_server;
    // Declared after the data module so it goes first: its views follow the tables.
    std::unique_ptr<EventViews> m_eventViews;
    std::unique_ptr<SettingsScreen> m_settingsScreen;
    std::unique_ptr<Settings> m_settings;
    TrackingScreen m_trackingScreen;
    // The Track view and the check-in engine behind it, gone before the screen and the tables.
    std::unique_ptr<TrackingDisplay> m_trackingDisplay;
    std::unique_ptr<CheckInEngine> m_checkInEngine;
    std::unique_ptr<TrackingInput> m_trackingInput;
    std::unique_ptr<TrackView> m_trackView;
    std::unique_ptr<AppearanceScreen> m_appearanceScreen;
    std::unique_ptr<TrackAppearance> m_appearance;
    std::unique_ptr<AttendanceReports> m_reports;
    std::unique_ptr<SoftwareUpdate> m_update;
    std::unique_ptr<AgentPhotos> m_agentPhotos;
    // Declared in this order so the monitor is closed before the PC/SC calls it uses go away.
    std::unique_ptr<PcscApi> m_pcscApi;
    std::unique_ptr<TPCSCConnector> pcsc;
    std::unique_ptr<CardEvents> m_cardEvents;
    std::unique_ptr<ReaderSelection> m_readerSelection;
    TrackerView m_view = TrackerView::Track;
    bool m_terminateRequested = false;
    bool m_closing = false;

    Tab m_tabs[4];
    int m_pressedTab = -1;
    QWidget* m_panels[4] = {};
    ElidedLabel* lblSelectedEvent = nullptr;
    QToolButton* bnEventsLeft = nullptr;
    QToolButton* bnEventsRight = nullptr;
    QLabel* lblStatusBar = nullptr;
    QMenu* mmiTracker = nullptr;
    QTimer* tmrPCSCDelay = nullptr;
    QTimer* tmrFirstRun = nullptr;
    QTimer* tmrUpdateCheck = nullptr;

    TfrmViewLog* frmViewLog = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmCardlessCheckin* frmCardlessCheckin = nullptr;
    TfrmPIN* frmPIN = nullptr;
    TfrmSelectReader* frmSelectReader = nullptr;
    TfrmImportInvitees* frmImportInvitees = nullptr;
    TfrmSyncEvents* frmSyncEvents = nullptr;
    TfrmWizard* frmWizard = nullptr;
    TfrmSelectColor* frmSelectColor = nullptr;
    TfrmUserName* frmUserName = nullptr;
    TfrmServerURL* frmServerURL = nullptr;
    TfrmDownloadProgress* frmDownloadProgress = nullptr;
    TfrmUpdatePrompt* frmUpdatePrompt = nullptr;
    QList<QDialog*> m_pendingWindows;
};
