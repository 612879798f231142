/*
 * Places a window centred over its owner, and pulls a position back so the title bar stays on a
 * screen area.
 */
#include "ui/Centring.h"

#include <algorithm>
#include <cmath>

namespace {
int RoundHalfEven(double value) {
    // nearbyint under the default rounding mode rounds halves to even: a 101-pixel owner over a
    // 100-pixel window gives 0.5, hence 0.
    return static_cast<int>(std::nearbyint(value));
}
} // namespace

QPoint CenteredTopLeft(const QRect& owner, const QSize& window) {
    return {owner.left() + RoundHalfEven((owner.width() - window.width()) / 2.0),
            owner.top() + RoundHalfEven((owner.height() - window.height()) / 2.0)};
}

QPoint KeepTitleBarOnScreen(const QPoint& topLeft, int frameWidth, int titleBarHeight, const QRect& area) {
    // right() is the last pixel, hence the +1: a 1920-wide area from 0 with an 800-wide frame
    // allows x up to 1120; max keeps a wider window at the left edge.
    const int right = std::max(area.left(), area.right() + 1 - frameWidth);
    const int bottom = std::max(area.top(), area.bottom() + 1 - titleBarHeight);
    return {std::clamp(topLeft.x(), area.left(), right), std::clamp(topLeft.y(), area.top(), bottom)};
}
