/*
 * Saves a widget's hit testing, mouse tracking, focus policy and explicit cursor on registration,
 * overrides them while the controller's filter drives it, and restores them afterwards.
 */
#include "appearance/UnitDesignControl.h"

TDesignControl::TDesignControl(QWidget* control, int designType, const DesignLimits& limits)
    : Control(control), DesignType(designType), Limits(limits) {
    CurrentHitTest = !control->testAttribute(Qt::WA_TransparentForMouseEvents);
    CurrentMouseTracking = control->hasMouseTracking();
    CurrentFocusPolicy = control->focusPolicy();
    // Only a cursor set on the widget itself is kept; otherwise Restore unsets the cursor, so the
    // widget returns to the inherited one.
    if (control->testAttribute(Qt::WA_SetCursor))
        CurrentCursor = control->cursor();
}

void TDesignControl::TakeOver(QObject* filter) {
    Control->installEventFilter(filter);
    Control->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Moves without a button choose the cursor; a click must not start typing in the entry box.
    Control->setMouseTracking(true);
    Control->setFocusPolicy(Qt::NoFocus);
    Control->clearFocus();
}

void TDesignControl::Restore(QObject* filter) {
    // The widget may be gone, in which case the QPointer is null and nothing is restored.
    if (!Control)
        return;
    Control->removeEventFilter(filter);
    Control->setAttribute(Qt::WA_TransparentForMouseEvents, !CurrentHitTest);
    Control->setMouseTracking(CurrentMouseTracking);
    Control->setFocusPolicy(CurrentFocusPolicy);
    if (CurrentCursor)
        Control->setCursor(*CurrentCursor);
    else
        Control->unsetCursor();
}
