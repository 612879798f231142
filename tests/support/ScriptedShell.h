#pragma once

#include "core/Shell.h"

#include <QList>
#include <QQueue>
#include <QString>

// A Shell for tests: answers message boxes from a queue and records every status line and box.
class ScriptedShell : public Shell {
public:
    struct StatusLine {
        QString text;
        bool logged;
    };
    struct Box {
        QString text;
        QString caption;
        MsgDlgType type;
        MsgDlgButtons buttons;
        MsgDlgButton defaultButton;
    };

    // The next box returns this result; a box with no queued answer returns its default button's.
    void QueueAnswer(int modalResult) { m_answers.enqueue(modalResult); }

    void Status(const QString& sStatus, bool bLog) override;
    int CustomMessageDlg(const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                         MsgDlgButton DefaultButton, const QString& Cap) override;

    // Dialogs answer from their queues, or Cancel (the guest book returning what it was shown).
    PINDialogResult ShowPINDialog(bool bManual) override;
    GuestBookResult ShowGuestBookDialog(const GuestBookRequest& request) override;
    LoginResult LoginDialog(LoginDialogUse use) override;
    bool IsWizardVisible() const override { return wizardVisible; }
    void OpenWizard() override { ++wizardOpenings; }
    SelectReaderResult SelectReaderDialog(const SelectReaderRequest& request) override;
    // Colour and picture choices are cancelled.
    SelectColorResult SelectColorDialog(quint32) override { return {}; }
    QString OpenBackgroundImageDialog() override { return {}; }
    // Answers from saveFileAnswers, or cancels.
    QString SaveFileDialog(const SaveFileRequest& request) override;
    WizardResult ShowWizardDialog() override;
    ImportInviteesResult ImportInviteesDialog(const ImportInviteesRequest& request) override;
    // Answers from updatePromptAnswers, or Cancel.
    int ShowUpdatePrompt(const UpdatePromptRequest& request) override;
    void ShowTransferProgress(int iPercent) override { progress.append(iPercent); }
    void CloseTransferProgress() override { ++progressClosings; }
    // Answers from syncEventsAnswers, or cancels.
    SyncEventsResult SyncEventsDialog(const SyncEventsRequest& request) override;

    QString LastStatus() const { return statuses.isEmpty() ? QString() : statuses.last().text; }
    // The message boxes shown, each as "caption|text".
    QStringList BoxTexts() const;
    void Clear();

    QList<StatusLine> statuses;
    QList<Box> boxes;

    QQueue<PINDialogResult> pinAnswers;
    QList<bool> pinRequests; // bManual of each PIN dialog shown
    QQueue<GuestBookResult> guestBookAnswers;
    QList<GuestBookRequest> guestBookRequests;
    QQueue<LoginResult> loginAnswers;
    LoginResult loginFields; // what the login dialog holds when only read
    int loginShowings = 0;
    bool wizardVisible = false;
    int wizardOpenings = 0;

    // The reader dialog's answer; with bPressReset the Reset button is pressed first.
    struct SelectReaderAnswer {
        int modalResult = mrCancel;
        QString sReader;
        bool bPressReset = false;
    };
    QQueue<SelectReaderAnswer> selectReaderAnswers;
    QList<SelectReaderRequest> selectReaderRequests;
    QList<QStringList> selectReaderResetLists; // what each Reset refilled the list with
    QList<int> progress;                       // each percentage the progress window showed
    int progressClosings = 0;

    QQueue<QString> saveFileAnswers;
    QList<SaveFileRequest> saveFileRequests;
    // The wizard and the import dialog answer from their queues, or Cancel.
    QQueue<WizardResult> wizardAnswers;
    int wizardShowings = 0;
    QQueue<ImportInviteesResult> importAnswers;
    QList<ImportInviteesRequest> importRequests;
    QQueue<int> updatePromptAnswers;
    QList<UpdatePromptRequest> updatePromptRequests;
    QQueue<SyncEventsResult> syncEventsAnswers;
    QList<SyncEventsRequest> syncEventsRequests;

private:
    QQueue<int> m_answers;
};

int ResultOfButton(MsgDlgButton button);
