#include "app/BusyDoorInput.h"

#include "core/Door.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Plain characters typed into the Track view's entry box may stay there: nothing that confirms,
// pastes, deletes or moves the focus.
bool IsTextForTheEntryBox(const QObject* watched, const QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) ||
        watched->objectName() != QLatin1String("edtCardSN"))
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !key->text().isEmpty() && key->text().at(0).isPrint() && !(key->modifiers() & commands);
}

// The window a widget belongs to; a menu or a list that pops up belongs to the window it opens from.
QWidget* OwningWindow(QWidget* widget) {
    QWidget* window = widget->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}
} // namespace

BusyDoorInput::BusyDoorInput(const Door& door, QWidget& mainWindow) : m_door(door), m_mainWindow(mainWindow) {
    QCoreApplication::instance()->installEventFilter(this);
}

BusyDoorInput::~BusyDoorInput() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool BusyDoorInput::AimsAtMainWindow(QObject* watched, QEvent::Type type) const {
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return OwningWindow(widget) == &m_mainWindow;
    // A window system window passes its input on to its widgets, judged there. A shortcut goes to
    // its action: the menus' actions are the main window's.
    return type == QEvent::Shortcut;
}

bool BusyDoorInput::eventFilter(QObject* watched, QEvent* event) {
    if (!m_door.Busy() || !IsUserInput(event->type()) || !AimsAtMainWindow(watched, event->type()) ||
        IsTextForTheEntryBox(watched, event))
        return QObject::eventFilter(watched, event);
    // An accepted override keeps the key from being tried as a shortcut at all.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    return true;
}
