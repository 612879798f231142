#include "app/UnitFormAbout.h"

#include "app/Pictures.h"

#include <QLabel>

namespace {
QLabel* BoldLabel(QWidget* parent, const QString& sName, int pointSize, QPoint at) {
    auto* label = new QLabel(parent);
    label->setObjectName(sName);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(false);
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

    lblTitle = BoldLabel(this, QStringLiteral("lblTitle"), 24, {240, 16});
    lblVersion = BoldLabel(this, QStringLiteral("lblVersion"), 14, {242, 52});
    QLabel* maker = BoldLabel(this, QStringLiteral("lblMaker"), 14, {242, 80});
    maker->setText(QStringLiteral("Norvane"));
    maker->adjustSize();
}

void TfrmAbout::SetTexts(const QString& sTitle, const QString& sVersion) {
    lblTitle->setText(sTitle);
    lblVersion->setText(sVersion);
    lblTitle->adjustSize();
    lblVersion->adjustSize();
}
