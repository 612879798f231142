/*
 * Computes where a dragged control goes. The constructor decides from the press point whether the
 * drag sizes or moves. Follow turns each later pointer position into a geometry, measured from the
 * press and kept within the limits.
 */
#include "appearance/DesignDrag.h"

#include <QtMath>
#include <algorithm>

bool InResizeZone(int DesignType, const QSize& size, const QPoint& local) {
    // Example: a 100×50 control pressed at (90, 40) is 10 from each edge, within 14, so with
    // dtResize it sizes.
    return (DesignType & dtResize) && size.width() - local.x() <= kResizeZone &&
           size.height() - local.y() <= kResizeZone;
}

DesignDrag::DesignDrag(int DesignType, const DesignLimits& limits, const QRect& geometry, const QPoint& local,
                       const QPoint& screen)
    : m_limits(limits), m_origin(screen), m_controlOrigin(geometry) {
    if (InResizeZone(DesignType, geometry.size(), local)) {
        m_sizing = true;
        m_keepingProportions = DesignType & dtKeepProportions;
    } else {
        // Outside the corner without dtMove both flags stay false, and Follow returns current.
        m_moving = DesignType & dtMove;
    }
}

QRect DesignDrag::Follow(const QPoint& screen, const QRect& current) const {
    const QPoint delta = screen - m_origin;
    if (m_sizing)
        return Resized(delta, current);
    if (m_moving)
        return QRect(m_controlOrigin.topLeft() + delta, current.size());
    return current;
}

bool DesignDrag::WidthAllowed(int width) const {
    return width >= m_limits.MinWidth && (m_limits.MaxWidth == 0 || width <= m_limits.MaxWidth);
}

bool DesignDrag::HeightAllowed(int height) const {
    return height >= m_limits.MinHeight && (m_limits.MaxHeight == 0 || height <= m_limits.MaxHeight);
}

QRect DesignDrag::Resized(const QPoint& delta, const QRect& current) const {
    QRect next = current;
    if (m_keepingProportions) {
        // Proportional sizing follows the larger of the two moves; both sides keep their limits,
        // or the size could not be read back.
        const int width = m_controlOrigin.width() + std::max(delta.x(), delta.y());
        // max(1, …) avoids dividing by a zero width. Example: 120×160 dragged by (20, 5) becomes
        // 140 wide and qRound(140 × 160 / 120) = 187 high.
        const qreal ratio = qreal(m_controlOrigin.height()) / qreal(std::max(1, m_controlOrigin.width()));
        const int height = qRound(width * ratio);
        if (WidthAllowed(width) && HeightAllowed(height))
            next.setSize(QSize(width, height));
        return next;
    }
    const int width = m_controlOrigin.width() + delta.x();
    // Checked apart: a height past its limit still lets the width follow.
    if (WidthAllowed(width))
        next.setWidth(width);
    const int height = m_controlOrigin.height() + delta.y();
    if (HeightAllowed(height))
        next.setHeight(height);
    return next;
}
