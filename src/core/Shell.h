#pragma once

#include "core/WizardAnswers.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// Modal results the program's callers compare against.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum MsgDlgButton : unsigned { mbOK = 1u, mbYes = 2u, mbNo = 4u, mbCancel = 8u };
using MsgDlgButtons = unsigned;
constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;

// The PIN dialog's answer: OK with the PIN, or Cancel.
struct PINDialogResult {
    int modalResult = mrCancel;
    QString sPIN;
};

// The six fields of the guest-book dialog.
struct GuestBookFields {
    QString sEmailAddress, sFirstName, sLastName, sCompany, sTelephone, sNotes;
};

// The guest-book dialog as the caller sets it up: caption, whether the e-mail box may be edited,
// and the fields it shows; the answer carries the fields as the guest left them, also on Cancel.
struct GuestBookRequest {
    QString sCaption;
    bool bEmailEnabled = true;
    GuestBookFields fields;
};
struct GuestBookResult {
    int modalResult = mrCancel;
    GuestBookFields fields;
};

// The login dialog's fields, and how it was closed when it was shown.
struct LoginResult {
    int modalResult = mrCancel;
    QString sUserName;
    QString sPassword;
};
enum class LoginDialogUse { ReadCurrent, InitAndShow };

// The "Select SmartCard Reader" dialog: the names it lists, the one highlighted (none when empty)
// and what its Reset button does (it returns the refreshed names).
struct SelectReaderRequest {
    QStringList readers;
    QString sProposed;
    std::function<QStringList()> reset;
};
// How it was closed and the highlighted name (empty when none).
struct SelectReaderResult {
    int modalResult = mrCancel;
    QString sReader;
};

// The "Select Color" dialog's answer: how it was closed and the colour selected in its list.
struct SelectColorResult {
    int modalResult = mrCancel;
    quint32 clrColor = 0;
};

// A save-file chooser: its default suffix, its filter in the toolkit's form ("CSV File (*.csv)")
// and the name it starts with. It never asks about an existing file itself.
struct SaveFileRequest {
    QString sDefaultExt;
    QString sFilter;
    QString sFileName;
};

// How the new-events wizard was closed, and what its pages held.
struct WizardResult {
    int modalResult = mrCancel;
    WizardAnswers answers;
};

// The "Import Invitations" dialog: its caption and the lines it starts with (empty when it opens
// for an import); the answer carries the lines as the host left them.
struct ImportInviteesRequest {
    QString sCaption;
    QStringList lines;
};
struct ImportInviteesResult {
    int modalResult = mrCancel;
    QStringList lines;
};

// The update prompt's caption and its two lines; without bOfferInstall it only tells.
struct UpdatePromptRequest {
    QString sCaption;
    QString sPrompt1;
    QString sPrompt2;
    bool bOfferInstall = true;
};

// The options of the Sync Events dialog.
enum class SyncOption { All, Last, Dated, Selected };
// The Sync Events dialog: whether "Selected Event" is offered (for the named event) and
// preselected, and today's date for the first-use defaults.
struct SyncEventsRequest {
    bool bShowSelected = false;
    QString sEventName;
    bool bDefaultSelected = false;
    QDate today;
};
// How it was closed, and the option, count and date it held then.
struct SyncEventsResult {
    int modalResult = mrCancel;
    SyncOption option = SyncOption::All;
    int iLastEvents = 1;
    QDate dtAfterDate;
};

// What the program's logic may ask of the screen: the status line, message boxes and
// the modal dialogs. The main window's MainShell implements it; tests script it.
class Shell {
public:
    virtual ~Shell() = default;

    virtual void Status(const QString& sStatus, bool bLog) = 0;
    virtual int CustomMessageDlg(const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                                 MsgDlgButton DefaultButton, const QString& Cap) = 0;

    // The PIN dialog, initialised and told whether the check-in was typed (bManual).
    virtual PINDialogResult ShowPINDialog(bool bManual) = 0;
    virtual GuestBookResult ShowGuestBookDialog(const GuestBookRequest& request) = 0;
    // The login dialog: only read its current fields, or initialise and show it.
    virtual LoginResult LoginDialog(LoginDialogUse use) = 0;
    // The new-events wizard window.
    virtual bool IsWizardVisible() const = 0;
    virtual void OpenWizard() = 0;
    virtual SelectReaderResult SelectReaderDialog(const SelectReaderRequest& request) = 0;
    // "Select Color" with the current colour preselected when the list holds it.
    virtual SelectColorResult SelectColorDialog(quint32 clrCurrent) = 0;
    // A file-open dialog showing every file: the chosen path, or an empty text when cancelled.
    virtual QString OpenBackgroundImageDialog() = 0;
    // The chosen file's path, or empty when the chooser was cancelled.
    virtual QString SaveFileDialog(const SaveFileRequest& request) = 0;
    // The new-events wizard, from its first page and defaults.
    virtual WizardResult ShowWizardDialog() = 0;
    virtual ImportInviteesResult ImportInviteesDialog(const ImportInviteesRequest& request) = 0;
    // "Install and Relaunch" (OK) or "Remind me later" (Cancel).
    virtual int ShowUpdatePrompt(const UpdatePromptRequest& request) = 0;
    // The transfer progress window: shown (not modally) with the percentage of a long reply,
    // closed when the transfer ends.
    virtual void ShowTransferProgress(int iPercent) = 0;
    virtual void CloseTransferProgress() = 0;
    virtual SyncEventsResult SyncEventsDialog(const SyncEventsRequest& request) = 0;
};
