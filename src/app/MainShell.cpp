/*
 * Carries out the program's user-facing requests against the main window: the status line and its
 * log, message boxes, and a set of dialogs created once and reused. Each dialog method fills its
 * dialog from a request, shows it modally through ShowModalCentred, and reads back a result code
 * plus the values entered. The dialogs stay null until CreateDialogs or CreateWizard runs, and
 * until then most methods return an empty or cancelled result. While the program is terminating,
 * no modal window is shown.
 */
#include "app/MainShell.h"

#include "app/UnitFormViewLog.h"
#include "appearance/UnitFormSelectColor.h"
#include "cardreader/UnitFormSelectReader.h"
#include "events/EventViews.h"
#include "events/UnitFormImportInvitees.h"
#include "events/UnitFormWizard.h"
#include "server/UnitFormDownloadProgress.h"
#include "server/UnitFormSyncEvents.h"
#include "server/UnitFormUserName.h"
#include "tracking/UnitFormCardlessCheckin.h"
#include "tracking/UnitFormPIN.h"
#include "ui/Centring.h"
#include "update/UnitFormUpdatePrompt.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace {
// Any value outside the four listed types falls through to no icon.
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

// Each row links a program button flag, the Qt button shown for it and the result code returned
// when that button is pressed.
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

// The window, status line, state and clock are held by reference and must outlive the shell.
MainShell::MainShell(QMainWindow& window, QLabel& statusLine, ProgramState& state, const Clock& clock)
    : m_window(window), m_statusLine(statusLine), m_state(state), m_clock(clock) {}

MainShell::~MainShell() = default;

void MainShell::CreateWizard() {
    frmWizard = new TfrmWizard(&m_window);
}

// Every dialog gets the main window as parent; frmPIN also takes the program state, and
// frmImportInvitees takes this shell.
void MainShell::CreateDialogs() {
    frmViewLog = new TfrmViewLog(&m_window);
    frmSelectReader = new TfrmSelectReader(&m_window);
    frmUserName = new TfrmUserName(&m_window);
    frmCardlessCheckin = new TfrmCardlessCheckin(&m_window);
    frmPIN = new TfrmPIN(m_state, &m_window);
    frmSyncEvents = new TfrmSyncEvents(&m_window);
    frmSelectColor = new TfrmSelectColor(&m_window);
    frmDownloadProgress = new TfrmDownloadProgress(&m_window);
    frmUpdatePrompt = new TfrmUpdatePrompt(&m_window);
    frmImportInvitees = new TfrmImportInvitees(*this, &m_window);
}

// The time is read first, so the log line carries the moment of the call.
void MainShell::Status(const QString& sStatus, bool bLog) {
    const QDateTime when = m_clock.now();
    m_statusLine.setText(sStatus);
    if (bLog) {
        // Only logged lines reach a log viewer that is open; a closed viewer gets the whole log
        // text when ShowStatusLog next runs.
        const QString line = m_statusLog.Add(sStatus, when);
        if (frmViewLog && frmViewLog->isVisible())
            frmViewLog->AppendLine(line);
    }
    // Paint now: long operations call Status between steps.
    m_statusLine.repaint();
}

int MainShell::CustomMessageDlg(const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                                MsgDlgButton DefaultButton, const QString& Cap) {
    // The program is ending: nobody is there to answer.
    if (m_state.bTerminating)
        return mrCancel;
    QMessageBox box(IconOf(DlgType), Cap, Msg, QMessageBox::NoButton, &m_window);
    // Buttons is a set of flags, so mbYes | mbNo adds exactly Yes and No.
    for (const ButtonMapping& mapping : kButtons) {
        if (Buttons & mapping.button)
            box.addButton(mapping.standard);
        if (DefaultButton == mapping.button)
            box.setDefaultButton(mapping.standard);
    }
    box.adjustSize();
    // The box is centred once with the size adjustSize gave, then again once the event loop runs
    // inside exec.
    CentreOverMainWindow(box);
    // A message box settles its final size only once shown: centre it again then.
    QTimer::singleShot(0, &box, [this, &box] { CentreOverMainWindow(box); });
    const int pressed = box.exec();
    // exec answers with the pressed standard button, so pressing No maps to mrNo; any value that
    // matches no row gives mrCancel.
    for (const ButtonMapping& mapping : kButtons)
        if (pressed == mapping.standard)
            return mapping.result;
    return mrCancel;
}

void MainShell::CentreOverMainWindow(QWidget& window) const {
    // Before the main window shows (the start-up recovery question) it has no place yet: the screen is
    // the owner.
    const QScreen* owner = m_window.screen();
    const QRect area = m_window.isVisible() || !owner ? m_window.frameGeometry() : owner->availableGeometry();
    const QSize size = window.frameGeometry().size();
    const QPoint centred = CenteredTopLeft(area, size);
    // A window wider or taller than the main window, over one at the screen's edge, stays whole
    // on the screen: the whole of it counts as its title bar.
    window.move(owner ? KeepTitleBarOnScreen(centred, size.width(), size.height(), owner->availableGeometry())
                      : centred);
}

// Every modal dialog here goes through this; the caller then compares exec's result with mrOk or
// QDialog::Accepted, depending on the dialog.
int MainShell::ShowModalCentred(QDialog* dialog) {
    if (m_state.bTerminating)
        return QDialog::Rejected;
    // Windows with a designed size keep it; the others take the size their content asks for.
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    CentreOverMainWindow(*dialog);
    return dialog->exec();
}

PINDialogResult MainShell::ShowPINDialog(bool bManual) {
    // Before the dialogs exist there is nobody to answer: a refusal.
    if (!frmPIN)
        return {};
    frmPIN->Init();
    frmPIN->SetManual(bManual);
    const int result = ShowModalCentred(frmPIN);
    // The PIN is read back whatever the answer; only mrOk counts as acceptance, and anything else
    // becomes mrCancel.
    return {result == mrOk ? mrOk : mrCancel, frmPIN->PIN()};
}

GuestBookResult MainShell::ShowGuestBookDialog(const GuestBookRequest& request) {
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
    // The fields are read back even after a cancel; the result code tells the caller whether to
    // use them.
    const GuestBookFields typed{dialog->edtEmailAddress->text(), dialog->edtFirstName->text(),
                                dialog->edtLastName->text(),     dialog->edtCompany->text(),
                                dialog->edtPhoneNumber->text(),  dialog->memNotes->toPlainText()};
    return {result == mrOk ? mrOk : mrCancel, typed};
}

LoginResult MainShell::LoginDialog(LoginDialogUse use) {
    if (!frmUserName)
        return {};
    // ReadCurrent shows nothing: it returns what the dialog last held, with mrNone as the code.
    if (use == LoginDialogUse::ReadCurrent)
        return {mrNone, frmUserName->UserName(), frmUserName->Password()};
    frmUserName->Init();
    const int result = ShowModalCentred(frmUserName);
    return {result == mrOk ? mrOk : mrCancel, frmUserName->UserName(), frmUserName->Password()};
}

void MainShell::ShowTransferProgress(int iPercent) {
    if (!frmDownloadProgress)
        return;
    // The label repeats the status line's current text, so it shows whatever Status last set.
    frmDownloadProgress->Label1->setText(m_statusLine.text());
    frmDownloadProgress->ProgressBar1->setValue(iPercent);
    // Shown without exec, so the caller keeps running; it is recentred on every update, and
    // CloseTransferProgress hides it.
    CentreOverMainWindow(*frmDownloadProgress);
    frmDownloadProgress->show();
}

void MainShell::CloseTransferProgress() {
    if (frmDownloadProgress)
        frmDownloadProgress->hide();
}

bool MainShell::IsWizardVisible() const {
    return frmWizard && frmWizard->isVisible();
}

// Goes through the event views rather than the dialog directly; without them nothing happens.
void MainShell::OpenWizard() {
    if (m_eventViews)
        m_eventViews->DoWizard();
}

WizardResult MainShell::ShowWizardDialog() {
    // One wizard at a time: the first-run timer may fire while a check-in has it open.
    if (!frmWizard || frmWizard->isVisible())
        return {};
    // The wizard starts from the clock's current date.
    frmWizard->Init(m_clock.now().date());
    const int result = ShowModalCentred(frmWizard);
    return {result == QDialog::Accepted ? mrOk : mrCancel, frmWizard->Answers()};
}

SyncEventsResult MainShell::SyncEventsDialog(const SyncEventsRequest& request) {
    if (!frmSyncEvents)
        return {};
    frmSyncEvents->Prepare(request);
    const int result = ShowModalCentred(frmSyncEvents);
    // Finish receives whether the dialog was accepted and builds the result itself.
    return frmSyncEvents->Finish(result == QDialog::Accepted);
}

ImportInviteesResult MainShell::ImportInviteesDialog(const ImportInviteesRequest& request) {
    if (!frmImportInvitees)
        return {};
    frmImportInvitees->Init();
    frmImportInvitees->setWindowTitle(request.sCaption);
    frmImportInvitees->SetLines(request.lines);
    const int result = ShowModalCentred(frmImportInvitees);
    return {result == mrOk ? mrOk : mrCancel, frmImportInvitees->Lines()};
}

int MainShell::ShowUpdatePrompt(const UpdatePromptRequest& request) {
    if (!frmUpdatePrompt)
        return mrCancel;
    frmUpdatePrompt->setWindowTitle(request.sCaption);
    frmUpdatePrompt->lblUpdatePrompt1->setText(request.sPrompt1);
    frmUpdatePrompt->lblUpdatePrompt2->setText(request.sPrompt2);
    frmUpdatePrompt->Init(request.bOfferInstall);
    // Any ending other than Accepted counts as mrCancel.
    return ShowModalCentred(frmUpdatePrompt) == QDialog::Accepted ? mrOk : mrCancel;
}

SelectReaderResult MainShell::SelectReaderDialog(const SelectReaderRequest& request) {
    if (!frmSelectReader)
        return {};
    // The reader list, the proposed reader and the reset flag come straight from the request.
    frmSelectReader->Init(request.readers, request.sProposed, request.reset);
    const int result = ShowModalCentred(frmSelectReader);
    return {result == QDialog::Accepted ? mrOk : mrCancel, frmSelectReader->SelectedReader()};
}

SelectColorResult MainShell::SelectColorDialog(quint32 clrCurrent) {
    if (!frmSelectColor)
        return {};
    frmSelectColor->Preselect(clrCurrent);
    const int result = ShowModalCentred(frmSelectColor);
    return {result == QDialog::Accepted ? mrOk : mrCancel, frmSelectColor->SelectedColor()};
}

QString MainShell::OpenBackgroundImageDialog() {
    QFileDialog dialog(&m_window);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // value(0) yields an empty path when nothing was selected, the same as a cancel.
    return ShowModalCentred(&dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString MainShell::SaveFileDialog(const SaveFileRequest& request) {
    QFileDialog dialog(&m_window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog does not ask before overwriting an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(request.sDefaultExt);
    dialog.setNameFilter(request.sFilter);
    dialog.selectFile(request.sFileName);
    // A cancel and an empty selection both give an empty path.
    if (ShowModalCentred(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Needs CreateDialogs to have run, because frmViewLog is used without a check.
void MainShell::ShowStatusLog() {
    frmViewLog->ShowLog(m_statusLog.Text());
}
