/*
 * Asks for an ID and a password and hands them over in sUserName and sPassword when the dialog
 * ends with mrOk. OK stays disabled until both fields hold text, and Return in the password field
 * acts as OK once they do. The password field is emptied on every close and by Init, so after OK
 * the password is kept only in sPassword; Cancel, Escape and the close box clear both stored
 * values.
 */
#include "server/UnitFormUserName.h"

#include "core/Shell.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmUserName::TfrmUserName(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmUserName"));
    setWindowTitle(QStringLiteral("Enter Norvane ID and Password"));

    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    // The filter sees Return in the password field before the field and the dialog's default
    // button act on it.
    edtPassword->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Norvane ID:"), this), 0, 0);
    grid->addWidget(edtUserName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password:"), this), 1, 0);
    grid->addWidget(edtPassword, 1, 1, 1, 2);
    grid->addWidget(btnOK, 2, 1);
    grid->addWidget(btnCancel, 2, 2);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(2, 110);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(edtUserName, &QLineEdit::textEdited, this, &TfrmUserName::edtTyping);
    connect(edtPassword, &QLineEdit::textEdited, this, &TfrmUserName::edtTyping);
    connect(btnOK, &QPushButton::clicked, this, &TfrmUserName::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUserName::btnCancelClick);
    // Both fields start empty, so Init's disabled OK matches Complete.
    Init();
}

void TfrmUserName::Init() {
    sPassword.clear();
    edtPassword->clear();
    btnOK->setEnabled(false);
}

void TfrmUserName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    (edtUserName->text().isEmpty() ? edtUserName : edtPassword)->setFocus();
}

bool TfrmUserName::Complete() const {
    return !edtUserName->text().isEmpty() && !edtPassword->text().isEmpty();
}

void TfrmUserName::edtTyping() {
    btnOK->setEnabled(Complete());
}

bool TfrmUserName::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Complete())
                btnOKClick();
            // The key is consumed even when a field is empty, so Return there does nothing rather
            // than reaching the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmUserName::btnOKClick() {
    sUserName = edtUserName->text();
    sPassword = edtPassword->text();
    // The field is emptied at once, so the password remains only in sPassword.
    edtPassword->clear();
    done(mrOk);
}

// Escape and the window's close box both end in reject, so they clear the stored values exactly as
// Cancel does.
void TfrmUserName::reject() {
    btnCancelClick();
}

void TfrmUserName::btnCancelClick() {
    sUserName.clear();
    sPassword.clear();
    edtPassword->clear();
    done(mrCancel);
}
