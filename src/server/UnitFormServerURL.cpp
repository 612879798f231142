/*
 * Edits the service address kept in the shared program state. Init copies the stored address into
 * the field, every change to the text is written straight back, and Default puts back the built-in
 * address. There is no accept or cancel step, so whatever the field holds when the window closes
 * stays in use.
 */
#include "server/UnitFormServerURL.h"

#include "core/BuildValues.h"
#include "core/ProgramState.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmServerURL::TfrmServerURL(ProgramState& state, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_state(state) {
    setObjectName(QStringLiteral("frmServerURL"));
    setWindowTitle(QStringLiteral("Attendra Server Address"));
    setModal(false);

    auto* note = new QLabel(QStringLiteral("Note: Only change if instructed by Norvane support"), this);
    edtServerURL = new QLineEdit(this);
    edtServerURL->setObjectName(QStringLiteral("edtServerURL"));
    edtServerURL->setMinimumWidth(320);
    btnDefault = new QPushButton(QStringLiteral("Default"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    // In a dialog, an auto-default button can be pressed by Return, so turning this off keeps
    // Return in the field from resetting the address.
    btnDefault->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(note, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Server Address:"), this), 1, 0, 1, 2);
    grid->addWidget(edtServerURL, 2, 0);
    grid->addWidget(btnDefault, 2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // textChanged also fires for setText from code, so Init writing the stored address back into
    // the field leaves the state unchanged.
    connect(edtServerURL, &QLineEdit::textChanged, this, &TfrmServerURL::edtServerURLChange);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmServerURL::btnDefaultClick);
}

void TfrmServerURL::Init() {
    edtServerURL->setText(m_state.sServerURL);
}

void TfrmServerURL::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edtServerURL->setFocus();
}

void TfrmServerURL::edtServerURLChange(const QString& text) {
    m_state.sServerURL = text;
}

void TfrmServerURL::btnDefaultClick() {
    edtServerURL->setText(DefaultServerURL());
    m_state.sServerURL = DefaultServerURL();
}
