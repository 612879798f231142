/*
 * A fixed-size colour dialog in which each list row shows a swatch and a name and stores its ARGB
 * value under kColorRole; Preselect matches that value and SelectedColor returns it.
 */
#include "appearance/UnitFormSelectColor.h"

#include <QColor>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kColorRole = Qt::UserRole;

QIcon Swatch(const QColor& color) {
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    painter.setBrush(color);
    // A one-pixel pen on a 15 by 15 rectangle outlines the full 16 by 16 pixmap in gray.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(swatch);
}

void AddColor(QListWidget* list, QString name, QRgb argb) {
    // Only the first letter is raised, so "aliceblue" shows as "Aliceblue".
    name[0] = name.at(0).toUpper();
    auto* item = new QListWidgetItem(Swatch(QColor::fromRgba(argb)), name, list);
    item->setData(kColorRole, quint32(argb));
}
} // namespace

TfrmSelectColor::TfrmSelectColor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectColor"));
    setWindowTitle(QStringLiteral("Select Color"));
    setFixedSize(221, 240);

    clbMain = new QListWidget(this);
    clbMain->setObjectName(QStringLiteral("clbMain"));
    // The toolkit knows the web colours by name, in alphabetical order.
    for (const QString& name : QColor::colorNames())
        if (name != QLatin1String("transparent"))
            AddColor(clbMain, name, QColor(name).rgba());
    // Null goes last with value zero and starts selected; because "transparent" is skipped, it is
    // the only row holding zero.
    AddColor(clbMain, QStringLiteral("Null"), 0x00000000);
    clbMain->setCurrentRow(clbMain->count() - 1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(clbMain, 1);
    column->addLayout(buttons);
}

void TfrmSelectColor::Preselect(quint32 clrColor) {
    for (int row = 0; row < clbMain->count(); ++row)
        if (clbMain->item(row)->data(kColorRole).toUInt() == clrColor) {
            clbMain->setCurrentRow(row);
            return;
        }
}

quint32 TfrmSelectColor::SelectedColor() const {
    const QListWidgetItem* item = clbMain->currentItem();
    // No current row reads as zero, the same value as Null.
    return item ? item->data(kColorRole).toUInt() : 0;
}

void TfrmSelectColor::showEvent(QShowEvent* event) {
    // The list takes the focus and the current row is scrolled to the centre, so a preselected
    // colour shows on opening.
    QDialog::showEvent(event);
    clbMain->setFocus();
    clbMain->scrollToItem(clbMain->currentItem(), QAbstractItemView::PositionAtCenter);
}
