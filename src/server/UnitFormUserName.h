#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the event administrator's Norvane ID and password. The name stays for the next time;
// the password is always typed again and lives only in memory.
class TfrmUserName : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserName(QWidget* parent = nullptr);

    // Empties the password (field and edit) and disables OK until both edits hold text.
    void Init();
    QString UserName() const { return sUserName; }
    QString Password() const { return sPassword; }

    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Esc and the window's close button: what Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Complete() const;
    void edtTyping();
    void btnOKClick();
    void btnCancelClick();

    QString sUserName;
    QString sPassword;
};
