#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Top-left corner that centres a window of the given size over its owner; halves round to even.
QPoint CenteredTopLeft(const QRect& owner, const QSize& window);
