/*
 * Implements the scripted shell's dialog answers. Each dialog call first records what it was
 * asked, then takes the next answer from its own queue, and falls back to a cancel-like or default
 * result when that queue is empty. Every message box draws from one private queue, so answers
 * given to QueueAnswer are used in the order the code under test shows boxes, whatever their kind
 * or caption. Clear empties that queue along with the status and box logs. It leaves the other
 * dialog queues, request lists and counters as they were.
 */
#include "ScriptedShell.h"

// Maps a box's default button to the result a press of that button would give, so an unanswered
// box acts as if the user accepted its default. A button outside these four cases gives mrNone.
int ResultOfButton(MsgDlgButton button) {
    switch (button) {
    case mbOK:
        return mrOk;
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbCancel:
        return mrCancel;
    }
    return mrNone;
}

void ScriptedShell::Status(const QString& sStatus, bool bLog) {
    statuses.append({sStatus, bLog});
}

int ScriptedShell::CustomMessageDlg(const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                                    MsgDlgButton DefaultButton, const QString& Cap) {
    boxes.append({Msg, Cap, DlgType, Buttons, DefaultButton});
    // A queued answer wins even when it is not one of the box's buttons. For example, with nothing
    // queued, a Yes/No/Cancel box whose default is mbCancel returns mrCancel.
    return m_answers.isEmpty() ? ResultOfButton(DefaultButton) : m_answers.dequeue();
}

PINDialogResult ScriptedShell::ShowPINDialog(bool bManual) {
    pinRequests.append(bManual);
    return pinAnswers.isEmpty() ? PINDialogResult() : pinAnswers.dequeue();
}

GuestBookResult ScriptedShell::ShowGuestBookDialog(const GuestBookRequest& request) {
    guestBookRequests.append(request);
    // An unanswered guest book returns Cancel together with the fields it was shown, so the caller
    // gets back exactly what it passed in.
    return guestBookAnswers.isEmpty() ? GuestBookResult{mrCancel, request.fields}
                                      : guestBookAnswers.dequeue();
}

LoginResult ScriptedShell::LoginDialog(LoginDialogUse use) {
    // ReadCurrent only reads what the dialog holds, so it neither counts as a showing nor uses up
    // a queued answer.
    if (use == LoginDialogUse::ReadCurrent)
        return loginFields;
    ++loginShowings;
    // Only real showings reach here. With no answer queued, the default LoginResult comes back.
    return loginAnswers.isEmpty() ? LoginResult() : loginAnswers.dequeue();
}

SyncEventsResult ScriptedShell::SyncEventsDialog(const SyncEventsRequest& request) {
    syncEventsRequests.append(request);
    return syncEventsAnswers.isEmpty() ? SyncEventsResult() : syncEventsAnswers.dequeue();
}

QStringList ScriptedShell::BoxTexts() const {
    QStringList texts;
    for (const Box& box : boxes)
        texts << box.caption + QLatin1Char('|') + box.text;
    return texts;
}

void ScriptedShell::Clear() {
    statuses.clear();
    boxes.clear();
    m_answers.clear();
}

SelectReaderResult ScriptedShell::SelectReaderDialog(const SelectReaderRequest& request) {
    selectReaderRequests.append(request);
    const SelectReaderAnswer answer =
        selectReaderAnswers.isEmpty() ? SelectReaderAnswer() : selectReaderAnswers.dequeue();
    // Reset runs only when the answer asks for it and the request carries a callback. The list it
    // returns is kept in selectReaderResetLists for the test to inspect.
    if (answer.bPressReset && request.reset)
        selectReaderResetLists.append(request.reset());
    return {answer.modalResult, answer.sReader};
}

QString ScriptedShell::SaveFileDialog(const SaveFileRequest& request) {
    saveFileRequests.append(request);
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.dequeue();
}

WizardResult ScriptedShell::ShowWizardDialog() {
    ++wizardShowings;
    return wizardAnswers.isEmpty() ? WizardResult() : wizardAnswers.dequeue();
}

ImportInviteesResult ScriptedShell::ImportInviteesDialog(const ImportInviteesRequest& request) {
    importRequests.append(request);
    return importAnswers.isEmpty() ? ImportInviteesResult() : importAnswers.dequeue();
}

int ScriptedShell::ShowUpdatePrompt(const UpdatePromptRequest& request) {
    updatePromptRequests.append(request);
    return updatePromptAnswers.isEmpty() ? mrCancel : updatePromptAnswers.dequeue();
}
