/*
 * Centres a window over its owner; std::nearbyint uses the default round-to-nearest mode, so 5
 * spare pixels give 2.5 and then 2.
 */
#include "app/Centring.h"

#include <cmath>

namespace {
int RoundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}
} // namespace

QPoint CenteredTopLeft(const QRect& owner, const QSize& window) {
    return {owner.left() + RoundHalfEven((owner.width() - window.width()) / 2.0),
            owner.top() + RoundHalfEven((owner.height() - window.height()) / 2.0)};
}
