/*
 * Builds the guest-book dialog in code: five line edits and a notes box in a form, a note on
 * required fields, and OK and Cancel buttons. OK stays disabled until GuestBookComplete accepts
 * the email address, first name and last name. That check runs 250 ms after the last key release
 * in one of those three boxes, and again when the dialog is shown. OK closes with mrOk only when
 * the check passes, and otherwise refreshes the button; Cancel closes with mrCancel.
 */
#include "tracking/UnitFormCardlessCheckin.h"

#include "core/Shell.h"
#include "tracking/CheckInDialogRules.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmCardlessCheckin::TfrmCardlessCheckin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCardlessCheckin"));
    setWindowTitle(QStringLiteral("Check In"));
    resize(507, 342);
    QFont large = font();
    large.setPointSize(12);
    setFont(large);

    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    edtEmailAddress = AddLine(form, QStringLiteral("Email Address*:"), "edtEmailAddress");
    edtFirstName = AddLine(form, QStringLiteral("First Name*:"), "edtFirstName");
    edtLastName = AddLine(form, QStringLiteral("Last Name*:"), "edtLastName");
    edtCompany = AddLine(form, QStringLiteral("Company Name:"), "edtCompany");
    edtPhoneNumber = AddLine(form, QStringLiteral("Telephone Number:"), "edtPhoneNumber");
    memNotes = new QPlainTextEdit(this);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    // Tab leaves the notes box instead of inserting a tab, so the keyboard can still reach the
    // buttons.
    memNotes->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Notes:"), memNotes);
    column->addWidget(new QLabel(QStringLiteral("* Denotes required field"), this));

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in a line edit triggers OK as the default button. Cancel does not take over as default
    // when it has focus.
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    column->addWidget(buttons);

    tmrVerify = new QTimer(this);
    tmrVerify->setObjectName(QStringLiteral("tmrVerify"));
    tmrVerify->setInterval(250);
    // Single-shot and restarted on each key release, so it fires once, 250 ms after the last key
    // in a required field.
    tmrVerify->setSingleShot(true);

    connect(tmrVerify, &QTimer::timeout, this, &TfrmCardlessCheckin::Verify);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCardlessCheckin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Init runs after the connections and leaves OK disabled until Verify finds the required
    // fields complete.
    Init();
}

QLineEdit* TfrmCardlessCheckin::AddLine(QFormLayout* form, const QString& sLabel, const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    // Every line edit reports to eventFilter, which acts only for the three required ones.
    edit->installEventFilter(this);
    form->addRow(sLabel, edit);
    return edit;
}

void TfrmCardlessCheckin::Init() {
    btnOK->setEnabled(false);
    for (QLineEdit* edit : {edtEmailAddress, edtFirstName, edtLastName, edtCompany, edtPhoneNumber})
        edit->clear();
    memNotes->clear();
}

void TfrmCardlessCheckin::Verify() {
    btnOK->setEnabled(GuestBookComplete(edtEmailAddress->text(), edtFirstName->text(), edtLastName->text()));
}

void TfrmCardlessCheckin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus starts on the first name, although the email address is the first row.
    edtFirstName->setFocus();
    // Verifying on show enables OK at once when values kept from the last use are already
    // complete.
    Verify();
}

bool TfrmCardlessCheckin::eventFilter(QObject* watched, QEvent* event) {
    // The check waits for a pause in typing rather than running on every key.
    const bool required = watched == edtEmailAddress || watched == edtFirstName || watched == edtLastName;
    if (required && event->type() == QEvent::KeyRelease)
        tmrVerify->start();
    // The event is always passed on, so no typing is swallowed.
    return QDialog::eventFilter(watched, event);
}

void TfrmCardlessCheckin::btnOKClick() {
    // Checked again here because OK can be clicked before the 250 ms timer has run.
    if (GuestBookComplete(edtEmailAddress->text(), edtFirstName->text(), edtLastName->text()))
        done(mrOk);
    else
        Verify();
}
