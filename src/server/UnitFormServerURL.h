#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
struct ProgramState;

// The web service's address, changed as it is typed; no OK or Cancel, closing keeps the text.
class TfrmServerURL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServerURL(ProgramState& state, QWidget* parent = nullptr);

    // Shows the address in use.
    void Init();

    QLineEdit* edtServerURL = nullptr;
    QPushButton* btnDefault = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void edtServerURLChange(const QString& text);
    void btnDefaultClick();

    ProgramState& m_state;
};
