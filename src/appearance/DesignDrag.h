#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// What a control registered for layout mode allows: bits of its design type.
enum DesignTypeBit : int { dtMove = 1, dtResize = 2, dtKeepProportions = 4 };

// Sizes a drag may not leave; a maximum of 0 means no limit.
struct DesignLimits {
    int MinWidth = 8;
    int MinHeight = 8;
    int MaxWidth = 0;
    int MaxHeight = 0;
};

// The corner a resizable control is resized by: this many pixels from its right and bottom edges.
constexpr int kResizeZone = 14;

// Whether a pointer at `local` (in the control's own coordinates) resizes rather than moves.
bool InResizeZone(int DesignType, const QSize& size, const QPoint& local);

// One drag of a control with the mouse, decided when the button goes down. Each new pointer
// position is measured from the press, so the control follows the mouse without drifting.
class DesignDrag {
public:
    DesignDrag() = default;
    DesignDrag(int DesignType, const DesignLimits& limits, const QRect& geometry, const QPoint& local,
               const QPoint& screen);

    bool Moving() const { return m_moving; }
    bool Sizing() const { return m_sizing; }

    // The control's geometry with the pointer at `screen`; a size past a limit keeps `current`'s.
    QRect Follow(const QPoint& screen, const QRect& current) const;

private:
    QRect Resized(const QPoint& delta, const QRect& current) const;
    bool WidthAllowed(int width) const;
    bool HeightAllowed(int height) const;

    bool m_moving = false;
    bool m_sizing = false;
    bool m_keepingProportions = false;
    DesignLimits m_limits;
    QPoint m_origin;
    QRect m_controlOrigin;
};
