/*
 * Derives the pop-up's layout from the client area's size alone. Picks the winner's picture from
 * the photo cache, leaving the card number pending when a photo is known but not yet shown.
 */
#include "reports/WinnerPopupPlan.h"

#include "core/ProgramState.h"
#include "store/Table.h"
#include "tracking/Identifiers.h"

#include <algorithm>

namespace {
constexpr double kOffset = 20;
} // namespace

WinnerPopupGeometry WinnerPopupGeometryFor(const QSizeF& clientArea) {
    const double w = clientArea.width();
    const double h = clientArea.height();
    WinnerPopupGeometry g;
    // For 800 x 600: min(400/99, 300/132) = 2.27, so the picture lands at (267.5, 130) and the
    // names at x = 512.5, the first name at y 140 and the last at about 175.5.
    g.scale = std::min((w / 2) / kWinnerPictureWidth, (h / 2) / kWinnerPictureHeight);
    g.picture = QPointF(w / 2 - kWinnerPictureWidth * g.scale / 2 - kOffset,
                        h / 2 - kWinnerPictureHeight * g.scale / 2 - kOffset);
    const double namesX = g.picture.x() + kWinnerPictureWidth * g.scale + kOffset;
    g.firstName = QPointF(namesX, g.picture.y() + 10);
    g.lastName = QPointF(namesX, g.picture.y() + 20 * g.scale);
    return g;
}

WinnerPicture ChooseWinnerPicture(Table& agentData, const QString& sCardSN, bool bPhotoShown,
                                  ProgramState& state) {
    // Cleared first, so only a Pending result leaves a card number behind.
    state.sPendingWinnerCardSN.clear();
    if (IsNoCard(sCardSN) || !agentData.Active())
        return WinnerPicture::Stock;
    // A cursor of its own: the Attendance view's photo stays on its row.
    const auto photos = agentData.Clone();
    if (!photos->Locate(QStringLiteral("CardSN"), sCardSN, LocateMode::Exact) ||
        photos->FieldByName(QStringLiteral("PhotoURL")).AsString().isEmpty())
        return WinnerPicture::Stock;
    if (bPhotoShown)
        return WinnerPicture::ShownPhoto;
    state.sPendingWinnerCardSN = sCardSN;
    return WinnerPicture::Pending;
}
