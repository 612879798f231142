#pragma once

#include "app/StatusLog.h"
#include "core/Clock.h"
#include "core/ProgramState.h"
#include "core/Shell.h"

class QDialog;
class QLabel;
class QMainWindow;
class QWidget;
class EventViews;
class TfrmViewLog;
class TfrmPIN;
class TfrmCardlessCheckin;
class TfrmSelectReader;
class TfrmUserName;
class TfrmDownloadProgress;
class TfrmSelectColor;
class TfrmWizard;
class TfrmImportInvitees;
class TfrmUpdatePrompt;
class TfrmSyncEvents;

// The Shell of the running program: the status bar line and its log, message boxes, and the
// dialogs the logic opens, each centred over the main window.
class MainShell : public Shell {
public:
    MainShell(QMainWindow& window, QLabel& statusLine, ProgramState& state, const Clock& clock);
    ~MainShell() override;
    MainShell(const MainShell&) = delete;
    MainShell& operator=(const MainShell&) = delete;

    // The wizard exists from the start, for the first-run timer; the other dialogs are made once
    // the main window is built. Until a dialog exists it answers Cancel.
    void CreateWizard();
    void CreateDialogs();
    // Where OpenWizard leads: the events views start the wizard.
    void SetEventViews(EventViews& views) { m_eventViews = &views; }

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

    // Places a window centred over the main window, or over the screen before that shows.
    void CentreOverMainWindow(QWidget& window) const;
    StatusLog& Log() { return m_statusLog; }
    void ShowStatusLog();
    TfrmViewLog* ViewLogWindow() const { return frmViewLog; }

private:
    // Shows a program window modally, centred over the main window.
    int ShowModalCentred(QDialog* dialog);

    QMainWindow& m_window;
    QLabel& m_statusLine;
    ProgramState& m_state;
    const Clock& m_clock;
    StatusLog m_statusLog;
    EventViews* m_eventViews = nullptr;

    TfrmViewLog* frmViewLog = nullptr;
    TfrmCardlessCheckin* frmCardlessCheckin = nullptr;
    TfrmPIN* frmPIN = nullptr;
    TfrmSelectReader* frmSelectReader = nullptr;
    TfrmImportInvitees* frmImportInvitees = nullptr;
    TfrmSyncEvents* frmSyncEvents = nullptr;
    TfrmWizard* frmWizard = nullptr;
    TfrmSelectColor* frmSelectColor = nullptr;
    TfrmUserName* frmUserName = nullptr;
    TfrmDownloadProgress* frmDownloadProgress = nullptr;
    TfrmUpdatePrompt* frmUpdatePrompt = nullptr;
};
