/*
 * Asks for a card's PIN in a fixed-size dialog with a password box. Enter in the box accepts a
 * non-empty PIN, and other keys are filtered through IsAcceptedPINCharacter. OK and Cancel close
 * the dialog with the PIN stored or cleared. While the dialog is shown, a one-second timer asks
 * PINDialogMustClose whether it must go, and cancels if so. Every way out passes through done,
 * which stops that timer.
 */
#include "tracking/UnitFormPIN.h"

#include "core/ProgramState.h"
#include "core/Shell.h"
#include "tracking/CheckInDialogRules.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TfrmPIN::TfrmPIN(const ProgramState& state, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_state(state) {
    setObjectName(QStringLiteral("frmPIN"));
    setWindowTitle(QStringLiteral("Tallybadge PIN"));
    setFixedSize(207, 112);

    auto* Label1 = new QLabel(QStringLiteral("Enter Tallybadge PIN:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtPIN = new QLineEdit(this);
    edtPIN->setObjectName(QStringLiteral("edtPIN"));
    edtPIN->setEchoMode(QLineEdit::Password);
    edtPIN->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter belongs to the PIN box; no button takes it as a default.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(edtPIN, 1, 0, 1, 2);
    grid->addWidget(btnOK, 2, 0);
    grid->addWidget(btnCancel, 2, 1);

    tmrCardRemoveCheck = new QTimer(this);
    tmrCardRemoveCheck->setObjectName(QStringLiteral("tmrCardRemoveCheck"));
    tmrCardRemoveCheck->setInterval(1000);

    // OK is enabled only while the box holds text.
    connect(edtPIN, &QLineEdit::textChanged, this, [this] { btnOK->setEnabled(!edtPIN->text().isEmpty()); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmPIN::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPIN::btnCancelClick);
    connect(tmrCardRemoveCheck, &QTimer::timeout, this, &TfrmPIN::tmrCardRemoveCheckTimer);
    Init();
}

void TfrmPIN::Init() {
    edtPIN->clear();
    m_sPIN.clear();
    btnOK->setEnabled(false);
    // m_bManual is reset on each Init and decides, with the card-present flag, whether the timer
    // closes the dialog.
    m_bManual = false;
}

void TfrmPIN::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    tmrCardRemoveCheck->start();
    edtPIN->setFocus();
}

bool TfrmPIN::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtPIN && event->type() == QEvent::KeyPress)
        return edtPINKeyDown(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TfrmPIN::edtPINKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter on an empty box is swallowed and does nothing, so the dialog stays open.
        if (!edtPIN->text().isEmpty()) {
            m_sPIN = edtPIN->text();
            // The box is emptied once the PIN is copied, so the typed PIN does not stay in the
            // widget.
            edtPIN->clear();
            done(mrOk);
        }
        return true;
    }
    const QString typed = event->text();
    // Keys that produce no text pass through. A key whose first character IsAcceptedPINCharacter
    // rejects is swallowed.
    return !typed.isEmpty() && !IsAcceptedPINCharacter(typed.at(0));
}

void TfrmPIN::btnOKClick() {
    tmrCardRemoveCheck->stop();
    m_sPIN = edtPIN->text();
    done(mrOk);
}

void TfrmPIN::btnCancelClick() {
    tmrCardRemoveCheck->stop();
    // Cancel leaves no PIN behind for the caller to read.
    m_sPIN.clear();
    done(mrCancel);
}

void TfrmPIN::tmrCardRemoveCheckTimer() {
    // Checked each second while the dialog is shown.
    if (PINDialogMustClose(m_bManual, m_state.bCardPresent))
        done(mrCancel);
}

void TfrmPIN::done(int result) {
    // Because every close path ends here, including Enter and the timer itself, the card check
    // cannot fire after the dialog closes.
    tmrCardRemoveCheck->stop();
    QDialog::done(result);
}
