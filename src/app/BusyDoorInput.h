#pragma once

#include <QEvent>
#include <QObject>

class Door;
class QWidget;

// While the door is busy the main window takes no input: clicks, keys and shortcuts aimed at it
// or at its menus are dropped as they come, so none of them is replayed as a command once the
// operation is over; only plain text typed into the entry box stays. Dialogs the operation opens
// get their input as usual.
class BusyDoorInput : public QObject {
public:
    BusyDoorInput(const Door& door, QWidget& mainWindow);
    ~BusyDoorInput() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AimsAtMainWindow(QObject* watched, QEvent::Type type) const;

    const Door& m_door;
    QWidget& m_mainWindow;
};
