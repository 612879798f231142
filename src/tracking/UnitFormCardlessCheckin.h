#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The guest book: the details of an attendee who checks in with an e-mail address instead of a
// card. Its fields keep their values between uses until Init.
class TfrmCardlessCheckin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCardlessCheckin(QWidget* parent = nullptr);

    void Init();
    void Verify();

    QLineEdit* edtEmailAddress = nullptr;
    QLineEdit* edtFirstName = nullptr;
    QLineEdit* edtLastName = nullptr;
    QLineEdit* edtCompany = nullptr;
    QLineEdit* edtPhoneNumber = nullptr;
    QPlainTextEdit* memNotes = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* tmrVerify = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* AddLine(class QFormLayout* form, const QString& sLabel, const char* name);
    void btnOKClick();
};
