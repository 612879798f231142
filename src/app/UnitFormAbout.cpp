/*
 * Builds a fixed-size about box by hand, with no layout. A logo picture sits at the left and three
 * labels sit at fixed points to its right. The title and version labels stay empty until SetTexts
 * fills them, while the maker label gets its text here.
 */
#include "app/UnitFormAbout.h"

#include "ui/Labels.h"
#include "ui/Pictures.h"

#include <QLabel>

namespace {
// Places a new label at a fixed point, because the dialog uses no layout to position it.
QLabel* BoldLabelAt(QWidget* parent, const QString& sName, int pointSize, QPoint at) {
    QLabel* label = NewLabel(parent, sName, pointSize);
    label->move(at);
    return label;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(450, 215);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(8, 8, 193, 201);
    image->setPixmap(LoadPicture(QStringLiteral("logo"), QSize(193, 201)));

    lblTitle = BoldLabelAt(this, QStringLiteral("lblTitle"), 24, {240, 16});
    lblVersion = BoldLabelAt(this, QStringLiteral("lblVersion"), 14, {242, 52});
    QLabel* maker = BoldLabelAt(this, QStringLiteral("lblMaker"), 14, {242, 80});
    maker->setText(QStringLiteral("Norvane"));
    maker->adjustSize();
}

// Both labels are resized after their text changes, since they are placed by position and not by a
// layout that would size them.
void TfrmAbout::SetTexts(const QString& sTitle, const QString& sVersion) {
    lblTitle->setText(sTitle);
    lblVersion->setText(sVersion);
    lblTitle->adjustSize();
    lblVersion->adjustSize();
}
