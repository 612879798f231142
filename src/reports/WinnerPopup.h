#pragma once

#include "reports/WinnerPopupPlan.h"

#include <QWidget>

class QLabel;
class QPropertyAnimation;

// The winner's picture and names drawn over the main window, whichever view it shows: no frame
// or background of its own, transparent to the mouse, invisible when idle. Each element fades
// in over 0.2 s and out over 0.5 s from 9 s on.
class WinnerPopup : public QWidget {
    Q_OBJECT
public:
    explicit WinnerPopup(QWidget* window);

    // clientArea: the part of the window the pop-up is laid out in. A pending picture stays
    // empty and does not fade; the names always do.
    void Show(const QRect& clientArea, WinnerPicture picture, const QPixmap& photo, const QString& sFirstName,
              const QString& sLastName);

    QPropertyAnimation* FadeOf(const QWidget* element) const;

    QLabel* ImageControl1 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;

private:
    QLabel* NewElement(const char* name);
    void ShowPicture(const WinnerPopupGeometry& g, WinnerPicture picture, const QPixmap& photo);
    void ShowName(QLabel* label, const QString& sText, const QPointF& at, double scale);
};
