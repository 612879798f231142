#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Attendra Update": asks whether to install a newer version now.
class TfrmUpdatePrompt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpdatePrompt(QWidget* owner);

    // bOfferInstall false: the prompt only tells, with "Remind me later" as its one button.
    void Init(bool bOfferInstall = true);

    QLabel* lblUpdatePrompt1;
    QLabel* lblUpdatePrompt2;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
