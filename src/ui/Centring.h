#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Top-left corner that centres a window of the given size over its owner; halves round to even.
QPoint CenteredTopLeft(const QRect& owner, const QSize& window);

// Where a window asked to stand at topLeft goes so that its whole title bar (its frame's width
// by titleBarHeight) lies on the screen area; a window wider than the area keeps its left
// edge on the area.
QPoint KeepTitleBarOnScreen(const QPoint& topLeft, int frameWidth, int titleBarHeight, const QRect& area);
