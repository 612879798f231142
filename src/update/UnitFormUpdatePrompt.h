#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Attendra Update": asks whether to install a newer version now.
class TfrmUpdatePrompt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpdatePrompt(QWidget* owner);

    void Init();

    QLabel* lblUpdatePrompt1;
    QLabel* lblUpdatePrompt2;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
