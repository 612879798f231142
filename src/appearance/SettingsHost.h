#pragma once

#include "appearance/SettingsValues.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

// What loading and saving the settings need from the screen. The main window's settings screen
// implements it.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // Loading, in the order the steps run.
    virtual void ApplyShowHiddenEvents(bool bShow) = 0;
    virtual void ApplyPhotoBoxSize(const QSize& size) = 0;
    virtual void ShowAttendanceColumn(const QString& sFieldName, bool bShow) = 0;
    virtual void ApplyControlPosition(const QString& sControl, const QPoint& position) = 0;
    virtual void ApplyBackgroundOptions(bool bCenter, bool bStretch, bool bFade) = 0;
    // Shows the Track view and sizes the window so the view gets exactly `viewSize`.
    virtual void ShowTrackAndFit(const QSize& viewSize) = 0;
    virtual void ApplyMaximized() = 0;
    virtual QSize ScreenSize() const = 0;
    virtual void MoveWindow(std::optional<int> left, std::optional<int> top) = 0;
    virtual void ApplyStatusPicture(const QString& sReplaces, const QImage& picture) = 0;

    // Saving: fills in what the screen currently shows (check boxes, columns, positions,
    // photo box, background options, window placement), leaving what it does not know.
    virtual void CollectScreenState(SettingsValues& values) = 0;
};
