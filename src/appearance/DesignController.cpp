/*
 * Makes registered widgets movable and resizable with the mouse. eventFilter routes a registered
 * widget's presses, moves and releases. A press starts a DesignDrag that decides between moving
 * and sizing, each move applies its geometry, and a release ends the drag. FStatus and Control
 * describe the drag in progress.
 */
#include "appearance/DesignController.h"

#include <QMouseEvent>
#include <algorithm>

TDesignController::TDesignController(QObject* parent) : QObject(parent), FStatus(QStringLiteral("up")) {}

// Registrations go with the controller; the controls keep what they are.
TDesignController::~TDesignController() = default;

void TDesignController::Add(QWidget* Control, int DesignType, int MaxWidth, int MaxHeight, int MinWidth,
                            int MinHeight) {
    const DesignLimits limits{MinWidth, MinHeight, MaxWidth, MaxHeight};
    // A repeated Add for the same widget only updates type and limits, so a widget never gets two
    // entries.
    if (TDesignControl* existing = getDesignControl(Control)) {
        existing->DesignType = DesignType;
        existing->Limits = limits;
        return;
    }
    List.push_back(std::make_unique<TDesignControl>(Control, DesignType, limits));
    List.back()->TakeOver(this);
}

void TDesignController::Remove(QWidget* Control) {
    const auto it = std::find_if(List.begin(), List.end(),
                                 [Control](const auto& design) { return design->Control == Control; });
    if (it == List.end())
        return;
    // Ending the drag first keeps Control from pointing at the entry about to be erased.
    if (this->Control == it->get())
        MouseUp();
    (*it)->Restore(this);
    List.erase(it);
}

void TDesignController::Clear() {
    // Goes through Remove, so a drag in progress is ended and each control is restored before its
    // entry goes.
    while (!List.empty())
        Remove(List.back()->Control);
}

TDesignControl* TDesignController::getDesignControl(QWidget* Control) const {
    for (const auto& design : List)
        if (design->Control == Control)
            return design.get();
    return nullptr;
}

int TDesignController::getDesignType(QWidget* Control) const {
    const TDesignControl* design = getDesignControl(Control);
    return design ? design->DesignType : 0;
}

bool TDesignController::eventFilter(QObject* watched, QEvent* event) {
    TDesignControl* design =
        watched->isWidgetType() ? getDesignControl(static_cast<QWidget*>(watched)) : nullptr;
    // Non-widget and unregistered objects get the default handling.
    if (!design)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        MouseDown(*design, static_cast<QMouseEvent&>(*event));
        // Returning true consumes the mouse event, so the designed control does not handle the
        // click itself.
        return true;
    case QEvent::MouseMove:
        MouseMove(*design, static_cast<QMouseEvent&>(*event));
        return true;
    case QEvent::MouseButtonRelease:
        MouseUp();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void TDesignController::MouseDown(TDesignControl& design, const QMouseEvent& event) {
    FStatus = QStringLiteral("down");
    Control = &design;
    // Geometry and both pointer positions are taken at the press; later moves are measured from
    // them.
    m_drag = DesignDrag(design.DesignType, design.Limits, design.Control->geometry(),
                        event.position().toPoint(), event.globalPosition().toPoint());
}

void TDesignController::MouseMove(TDesignControl& design, const QMouseEvent& event) {
    // Without a drag on this very control, a move only updates the hover cursor.
    if (Control != &design || !(m_drag.Moving() || m_drag.Sizing())) {
        ShowCursor(design, event.position().toPoint());
        return;
    }
    const QRect current = design.Control->geometry();
    const QRect next = m_drag.Follow(event.globalPosition().toPoint(), current);
    // A move the limits reject yields the same rectangle and is not set again.
    if (next != current)
        design.Control->setGeometry(next);
}

void TDesignController::MouseUp() {
    FStatus = QStringLiteral("up");
    Control = nullptr;
    m_drag = DesignDrag();
}

void TDesignController::ShowCursor(TDesignControl& design, const QPoint& local) {
    const Qt::CursorShape shape = InResizeZone(design.DesignType, design.Control->size(), local)
                                      ? Qt::SizeFDiagCursor
                                      : Qt::SizeAllCursor;
    // Compared first, so the cursor is set only when the pointer crosses the corner's edge.
    if (design.Control->cursor().shape() != shape)
        design.Control->setCursor(shape);
}
