#pragma once

#include "ui/BackgroundDrawing.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

// The four colours of the Track view.
enum class TrackColor { Text, Background, EditBox, PhotoBorder };

// The check marks of the "Background Image" menu.
struct BackgroundOptions {
    bool bCenter = true;
    bool bStretch = false;
    bool bFade = true;
};

// A control of the Track view that layout mode lets the mouse move or resize.
struct DesignRegistration {
    const char* control;
    int DesignType;
    int MaxWidth;
    int MaxHeight;
};

// What colours, the background picture and layout mode need from the screen. The main window's
// appearance screen implements it.
class AppearanceHost {
public:
    virtual ~AppearanceHost() = default;

    virtual void ApplyColor(TrackColor element, quint32 clrValue) = 0;

    // A null picture shows none.
    virtual void ShowBackgroundPicture(const QImage& picture) = 0;
    virtual void DrawBackground(BackgroundDrawing drawing, qreal opacity) = 0;
    virtual BackgroundOptions CheckedOptions() const = 0;
    virtual void SetCheckedOptions(const BackgroundOptions& options) = 0;
    virtual QImage LogoPicture() const = 0;
    virtual void ResizePhotoBox(const QSize& size) = 0;

    // Layout mode's look outside the Track view: dimmed tabs and the window caption.
    virtual void ShowLayoutLook(bool bLayoutMode) = 0;
    virtual void ShowTrack() = 0;
    virtual void RegisterDesignControls(const QVector<DesignRegistration>& controls) = 0;
    virtual void ClearDesignControls() = 0;
    virtual void MoveControl(const QString& sControl, const QPoint& position) = 0;
    virtual bool IsMaximizedOrMinimized() const = 0;
    // Sizes the window so the Track view gets `viewSize`.
    virtual void FitWindowToTrack(const QSize& viewSize) = 0;
};
