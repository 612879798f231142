/*
 * Builds the update prompt: the logo beside two wrapped text labels, with two 14-point buttons
 * centred below. OK accepts and Cancel rejects, so the caller reads the choice from the dialog's
 * result.
 */
#include "update/UnitFormUpdatePrompt.h"

#include "ui/Labels.h"
#include "ui/Pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* PromptLabel(QWidget* parent, const QString& sName) {
    // 14-point, not bold, centred and wrapped, so long lines break within the 600-pixel minimum
    // width.
    QLabel* label = NewLabel(parent, sName, 14, false);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QPushButton* PromptButton(QWidget* parent, const QString& sName, const QString& sCaption) {
    auto* button = new QPushButton(sCaption, parent);
    button->setObjectName(sName);
    QFont font = button->font();
    font.setPointSize(14);
    button->setFont(font);
    return button;
}
} // namespace

TfrmUpdatePrompt::TfrmUpdatePrompt(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmUpdatePrompt"));
    setWindowTitle(QStringLiteral("Attendra Update"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("imgUpdate"));
    // A missing logo resource gives a null pixmap and an empty image label.
    image->setPixmap(LoadPicture(QStringLiteral("logo"), QSize(96, 96)));
    lblUpdatePrompt1 = PromptLabel(this, QStringLiteral("lblUpdatePrompt1"));
    lblUpdatePrompt2 = PromptLabel(this, QStringLiteral("lblUpdatePrompt2"));
    btnOK = PromptButton(this, QStringLiteral("btnOK"), QStringLiteral("Install and Relaunch"));
    btnCancel = PromptButton(this, QStringLiteral("btnCancel"), QStringLiteral("Remind me later"));
    // The daily check can raise the prompt at the door, where any Enter must not install.
    btnOK->setAutoDefault(false);
    btnCancel->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblUpdatePrompt1);
    texts->addWidget(lblUpdatePrompt2);
    auto* top = new QHBoxLayout;
    // The logo sits at the top while the text column takes the spare width.
    top->addWidget(image, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    // Stretches on both sides centre the pair of buttons.
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addLayout(top);
    column->addLayout(buttons);
    setMinimumWidth(600);
}

void TfrmUpdatePrompt::Init() {
    // Restores the install caption and puts focus on Cancel each time the prompt is set up.
    btnOK->setText(QStringLiteral("Install and Relaunch"));
    btnCancel->setFocus();
}
