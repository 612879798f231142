#pragma once

#include "app/CloseSequence.h"
#include "app/MainShell.h"
#include "cardreader/CardReaderHost.h"
#include "core/Clock.h"
#include "core/ProgramState.h"
#include "tracking/TrackingScreen.h"

#include <QMainWindow>
#include <QPixmap>
#include <memory>

class QLabel;
class ElidedLabel;
class QAction;
class QTimer;
class QToolButton;
class TfrmAbout;
class TfrmServerURL;
class PcscApi;
class TPCSCConnector;
class CardEvents;
class ReaderSelection;
class Settings;
class SettingsScreen;
class TrackingDisplay;
class ServerCalls;
class CheckInEngine;
class TrackingInput;
class TrackView;
class DataModule;
class EventViews;
class AppearanceScreen;
class TrackAppearance;
class AttendanceReports;
class AgentPhotos;
class PhotoDownloader;
class ServiceClient;
class WebService;
class SoftwareUpdate;
class BusyDoorInput;
class DoorSounds;

enum class TrackerView { Track, Events, Attendance, Invitations };

// The main window: tab strip, selected-event band, the four views, menus and status bar.
// It renders what the core objects it owns decide and serves the card path as its host; its MainShell
// shows their messages and dialogs.
class TfrmMain : public QMainWindow, public CardReaderHost {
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

    // The status line, message boxes and the dialogs the logic opens.
    MainShell& Dialogs() { return *m_shell; }

    // What the card path asks of the check-in engine, the Track view and the saves.
    void CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                    bool bRequiredInvite) override;
    SelectedEventFacts CurrentEvent() const override;
    void ClearCheckInOut(bool bClearCardSNEdit) override;
    void ClearAgentPhoto() override;
    void SaveNow() override;
    void SaveSettings() override;
    void FocusCardSN() override;

    void DoShowTrack() override;
    void DoShowEvents();
    void DoShowAttendance();
    void DoShowInvitations();
    void DoFullScreen();
    // Ctrl+K: the search box of the Invitations view when it is shown, else the Attendance view's.
    void DoSearch();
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
    CloseSequence& CloseSteps() { return m_closeSequence; }
    TPCSCConnector& PCSC() { return *pcsc; }
    TrackView* TrackViewWidget() const { return m_trackView.get(); }
    // Colours, background picture and layout mode of the Track view.
    TrackAppearance& Appearance() { return *m_appearance; }
    // The export and the random selection of the Attendance view.
    AttendanceReports& Reports() { return *m_reports; }
    // Where downloaded photos go: cache and Track view.
    AgentPhotos& Photos() { return *m_agentPhotos; }
    // Shows the winner's pop-up again (the pending winner's photo has arrived).
    void PopupWinner();
    TfrmAbout* AboutWindow() const { return frmAbout; }
    // What the door plays for each outcome; the player behind it can be replaced (tests record).
    DoorSounds& Sounds() { return *m_doorSounds; }
    // View > Sounds.
    void mmiSoundsClick(bool bChecked);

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
    void CreatePhotos(WebService& service);
    void CreateAppearance();
    void CreateSoftwareUpdate(ServiceClient& client);
    void CreateSounds();
    void BuildTabStrip(QWidget* parent);
    void BuildSelectedEventBand(QWidget* parent);
    void BuildViews(QWidget* parent);
    void ConnectMenu();
    QAction* MenuEntry(const char* name) const;
    void ShowView(TrackerView view);
    bool FormCloseQuery();
    void CloseWhenModalsUnwound(int attemptsLeft);
    int TabOf(const QObject* watched) const;
    void TabClick(TrackerView view);

    ProgramState& m_state;
    const Clock& m_clock;
    CloseSequence m_closeSequence;
    // The window's place before full screen, taken back on leaving it.
    QRect m_normalGeometry;
    // Before every part that shows messages through it.
    std::unique_ptr<MainShell> m_shell;
    std::unique_ptr<DataModule> m_dataModule;
    // The web service for the engine and the events views alike; it outlives both.
    std::unique_ptr<ServerCalls> m_server;
    // Declared after the data module so it goes first: its views follow the tables.
    std::unique_ptr<EventViews> m_eventViews;
    std::unique_ptr<SettingsScreen> m_settingsScreen;
    std::unique_ptr<Settings> m_settings;
    TrackingScreen m_trackingScreen;
    std::unique_ptr<DoorSounds> m_doorSounds;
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
    // Goes before the photos it reports to and the service whose TLS set-up it shares.
    std::unique_ptr<PhotoDownloader> m_photoDownloader;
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
    QTimer* tmrPCSCDelay = nullptr;
    QTimer* tmrFirstRun = nullptr;
    QTimer* tmrUpdateCheck = nullptr;

    TfrmAbout* frmAbout = nullptr;
    TfrmServerURL* frmServerURL = nullptr;
    // Drops the user's input to this window while an operation runs.
    std::unique_ptr<BusyDoorInput> m_busyDoorInput;
};
