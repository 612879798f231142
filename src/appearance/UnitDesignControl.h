#pragma once

#include "appearance/DesignDrag.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <optional>

// One control registered with the layout controller: what the mouse may do with it, and its own
// mouse behaviour as it was, put back when it leaves. Its own mouse and click handlers need no
// saving: the controller takes their events with an event filter, and removing the filter gives
// them back.
class TDesignControl {
public:
    TDesignControl(QWidget* control, int designType, const DesignLimits& limits);

    // Makes the control answer the mouse for the controller; Restore undoes it.
    void TakeOver(QObject* filter);
    void Restore(QObject* filter);

    QPointer<QWidget> Control;
    int DesignType = 0;
    DesignLimits Limits;

    bool CurrentHitTest = true; // the control took mouse events itself
    bool CurrentMouseTracking = false;
    Qt::FocusPolicy CurrentFocusPolicy = Qt::NoFocus;
    std::optional<QCursor> CurrentCursor; // none when the control had no cursor of its own
};
