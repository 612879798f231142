/*
 * Implements SettingsHost over a QMainWindow by finding widgets, check boxes and actions by object
 * name; a control that is not found is skipped, so applying leaves it as it is and collecting
 * leaves the stored value. Movable controls are searched only inside the Track panel. Columns are
 * shown and collected through callbacks the views install, and without one those steps do nothing.
 * Fitting forces layout passes so sizes are known before the window is shown, and moving runs
 * through a title-bar check.
 */
#include "appearance/SettingsScreen.h"

#include "ui/Centring.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {
const char* const kTrackPanel = "pnlTrack";
const char* const kCenter = "miCenterBackgroundImage";
const char* const kStretch = "miStretchBackgroundImage";
const char* const kFade = "miFadeBackgroundImage";
} // namespace

SettingsScreen::SettingsScreen(QMainWindow& window, std::function<void()> showTrack)
    : m_window(window), m_showTrack(std::move(showTrack)) {}

// findChild searches recursively; the result is null when either the panel or the control is
// missing.
QWidget* SettingsScreen::TrackControl(const QString& sName) const {
    auto* track = m_window.findChild<QWidget*>(QLatin1String(kTrackPanel));
    return track ? track->findChild<QWidget*>(sName) : nullptr;
}

// The action is made checkable each time it is found, because a non-checkable action ignores
// setChecked and always reads as unchecked.
QAction* SettingsScreen::CheckableAction(const char* name) const {
    auto* action = m_window.findChild<QAction*>(QLatin1String(name));
    if (action)
        action->setCheckable(true);
    return action;
}

void SettingsScreen::ApplyShowHiddenEvents(bool bShow) {
    if (auto* box = m_window.findChild<QCheckBox*>(QStringLiteral("cbShowHiddenEvents")))
        box->setChecked(bShow);
}

void SettingsScreen::ApplyPhotoBoxSize(const QSize& size) {
    if (QWidget* photo = TrackControl(QStringLiteral("imgAgent")))
        photo->resize(size);
}

void SettingsScreen::ShowAttendanceColumn(const QString& sFieldName, bool bShow) {
    if (m_showColumn)
        m_showColumn(sFieldName, bShow);
}

void SettingsScreen::ApplyControlPosition(const QString& sControl, const QPoint& position) {
    if (QWidget* control = TrackControl(sControl))
        control->move(position);
}

void SettingsScreen::ApplyBackgroundOptions(bool bCenter, bool bStretch, bool bFade) {
    const std::pair<const char*, bool> options[] = {{kCenter, bCenter}, {kStretch, bStretch}, {kFade, bFade}};
    for (const auto& [name, bChecked] : options)
        if (QAction* action = CheckableAction(name))
            action->setChecked(bChecked);
}

void SettingsScreen::SettleLayouts() {
    // The window may not be shown yet: lay it out now so the view's size is known.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // invalidate then activate makes the layout recompute its geometry now rather than on a later
    // event.
    if (QLayout* layout = m_window.layout()) {
        layout->invalidate();
        layout->activate();
    }
    if (QWidget* central = m_window.centralWidget(); central && central->layout()) {
        central->layout()->invalidate();
        central->layout()->activate();
    }
}

// For example, with a view of 570x360 and a panel measuring 550x340, the window grows by 20x20 and
// the next round measures again. After four resizes the window stays as it is, even if a
// difference remains.
void SettingsScreen::ShowTrackAndFit(const QSize& viewSize) {
    if (m_showTrack)
        m_showTrack();
    auto* track = m_window.findChild<QWidget*>(QLatin1String(kTrackPanel));
    if (!track)
        return;
    // Minimum sizes can stop one step short; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        SettleLayouts();
        // The difference can be negative, and then the window shrinks; isNull holds only when both
        // sides are zero.
        const QSize delta = viewSize - track->size();
        if (delta.isNull())
            return;
        m_window.resize(m_window.size() + delta);
    }
    SettleLayouts();
}

void SettingsScreen::ApplyMaximized() {
    // OR keeps the other state flags the window already has.
    m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
}

QSize SettingsScreen::ScreenSize() const {
    // Falls back to the primary screen before the window is on one. An empty size makes
    // WindowCoordinateToApply refuse every stored coordinate, because no value is both above 0 and
    // below 0.
    const QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

void SettingsScreen::MoveWindow(std::optional<int> left, std::optional<int> top) {
    // When only one axis is given, the other keeps the window's current coordinate through
    // value_or.
    if (!left && !top)
        return;
    // Moving a maximized window restores it: place the normal window, then maximize again.
    const Qt::WindowStates states = m_window.windowState();
    m_window.setWindowState(states & ~Qt::WindowMaximized);
    const QPoint wanted(left.value_or(m_window.x()), top.value_or(m_window.y()));
    m_window.move(OnScreen(wanted));
    // Restores the original flags, including maximized.
    m_window.setWindowState(states);
}

// A stored place inside the screen's bounds may still leave the title bar, and with it the
// only handle to move the window, off the screen.
QPoint SettingsScreen::OnScreen(const QPoint& wanted) const {
    const QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // The larger width counts, so a frame that does not yet report its decoration is treated as no
    // narrower than the window.
    const int frameWidth = std::max(m_window.frameGeometry().width(), m_window.width());
    // The gap between the frame's top and the client area's top is the title bar; when there is no
    // gap, the style's metric stands in.
    const int titleBarHeight = m_window.geometry().top() > m_window.frameGeometry().top()
                                   ? m_window.geometry().top() - m_window.frameGeometry().top()
                                   : m_window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return KeepTitleBarOnScreen(wanted, frameWidth, titleBarHeight, screen->availableGeometry());
}

void SettingsScreen::ApplyStatusPicture(const QString& sReplaces, const QImage& picture) {
    // The label is searched in the whole window, not only the Track panel.
    if (auto* label = m_window.findChild<QLabel*>(sReplaces))
        label->setPixmap(QPixmap::fromImage(picture));
}

void SettingsScreen::CollectScreenState(SettingsValues& values) {
    // Each value is set only when its control is found; any other value keeps what was read from
    // the file.
    if (auto* box = m_window.findChild<QCheckBox*>(QStringLiteral("cbShowHiddenEvents")))
        values.bShowHiddenEvents = box->isChecked();
    if (m_collectColumns)
        m_collectColumns(values);
    if (QWidget* photo = TrackControl(QStringLiteral("imgAgent")))
        values.photoBox = photo->size();
    for (int i = 0; i < kControlPositionKeys.size(); ++i)
        if (QWidget* control = TrackControl(QLatin1String(kControlPositionKeys.at(i).control)))
            values.positions[i] = control->pos();
    if (QAction* center = CheckableAction(kCenter))
        values.bCenter = center->isChecked();
    if (QAction* stretch = CheckableAction(kStretch))
        values.bStretch = stretch->isChecked();
    if (QAction* fade = CheckableAction(kFade))
        values.bFade = fade->isChecked();
    values.bMaximized = m_window.isMaximized();
    // Only the client size, which excludes the frame.
    values.clientSize = m_window.size();
    // x() and y() are the frame's position, the same position move() takes, so a stored place
    // reads back to the same spot.
    values.iFormTop = m_window.y();
    values.iFormLeft = m_window.x();
}
