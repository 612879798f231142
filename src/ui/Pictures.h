#pragma once

#include <QPixmap>
#include <QString>

// The program's own pictures, drawn from the SVG resources at the size asked for
// (the picture's designed size when none is given).
QPixmap LoadPicture(const QString& sName, const QSize& size = QSize());
