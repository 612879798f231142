#pragma once

#include "appearance/UnitDesignControl.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class QMouseEvent;

// Makes controls movable and resizable with the mouse, and later gives them back exactly as
// they were. A drag follows the mouse's moves while a button is held on a registered control.
class TDesignController : public QObject {
    Q_OBJECT
public:
    explicit TDesignController(QObject* parent = nullptr);
    ~TDesignController() override;

    // Registers the control, or only updates its type and limits when it is registered already.
    void Add(QWidget* Control, int DesignType, int MaxWidth = 0, int MaxHeight = 0, int MinWidth = 8,
             int MinHeight = 8);
    void Remove(QWidget* Control);
    // Removes every registration, the most recent first.
    void Clear();

    TDesignControl* getDesignControl(QWidget* Control) const;
    int getDesignType(QWidget* Control) const;
    bool isDesigned(QWidget* Control) const { return getDesignControl(Control) != nullptr; }

    // "down" while a button is held on a registered control, "up" otherwise.
    QString Status() const { return FStatus; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MouseDown(TDesignControl& design, const QMouseEvent& event);
    void MouseMove(TDesignControl& design, const QMouseEvent& event);
    void MouseUp();
    void ShowCursor(TDesignControl& design, const QPoint& local);

    std::vector<std::unique_ptr<TDesignControl>> List;
    QString FStatus;
    TDesignControl* Control = nullptr;
    DesignDrag m_drag;
};
