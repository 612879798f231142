#pragma once

#include <QString>

class QLabel;
class QWidget;

// A named label in the given font size (0 keeps the default) and weight.
QLabel* NewLabel(QWidget* parent, const QString& sName, int pointSize = 0, bool bBold = true);
