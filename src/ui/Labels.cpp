/*
 * Makes a label owned by the parent, with the given object name, size and weight.
 */
#include "ui/Labels.h"

#include <QLabel>

QLabel* NewLabel(QWidget* parent, const QString& sName, int pointSize, bool bBold) {
    auto* label = new QLabel(parent);
    label->setObjectName(sName);
    QFont font = label->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bBold);
    label->setFont(font);
    return label;
}
