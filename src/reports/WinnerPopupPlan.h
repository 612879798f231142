#pragma once

// What the winner's pop-up shows and where, worked out apart from the window that draws it.

#include <QPointF>
#include <QSizeF>
#include <QString>

class Table;
struct ProgramState;

// The pop-up's picture: 99 x 132 pixels before scaling.
constexpr double kWinnerPictureWidth = 99;
constexpr double kWinnerPictureHeight = 132;

// Scale and top-left corners in the main window's client area: the picture, scaled to half the
// window, sits 20 pixels up and left of the centre, the names to its right.
struct WinnerPopupGeometry {
    double scale = 1;
    QPointF picture;
    QPointF firstName;
    QPointF lastName;
};
WinnerPopupGeometry WinnerPopupGeometryFor(const QSizeF& clientArea);

enum class WinnerPicture {
    ShownPhoto, // the photo the Attendance view shows
    Pending,    // none yet: the photo is on its way and the pop-up shows again when it arrives
    Stock,      // the stock person picture
};
// The picture for a winner with this card number: a photo when the photo cache knows its
// address, shown at once when the Attendance view shows it. Sets or clears the pending winner.
WinnerPicture ChooseWinnerPicture(Table& agentData, const QString& sCardSN, bool bPhotoShown,
                                  ProgramState& state);
