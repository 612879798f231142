/*
 * Declares a PIN entry dialog that reads the program state through a reference, keeps the entered
 * text for callers to read through PIN(), and hooks its showing, its events and its closing
 * through the three overrides.
 */
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimer;
struct ProgramState;

// Asks the attendee for the card PIN; gives up by itself when the card situation changes.
class TfrmPIN : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPIN(const ProgramState& state, QWidget* parent = nullptr);

    void Init();
    void SetManual(bool bManual) { m_bManual = bManual; }
    QString PIN() const { return m_sPIN; }

    QLineEdit* edtPIN = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* tmrCardRemoveCheck = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void btnOKClick();
    void btnCancelClick();
    void tmrCardRemoveCheckTimer();
    bool edtPINKeyDown(QKeyEvent* event);

    // A reference, not a copy: the state passed in must outlive the dialog.
    const ProgramState& m_state;
    QString m_sPIN;
    bool m_bManual = false;
};
