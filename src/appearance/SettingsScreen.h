#pragma once

#include "appearance/SettingsHost.h"

#include <functional>

class QAction;
class QMainWindow;
class QWidget;

// The main window as the settings see it: the controls are found by their names, so a view
// that is not built yet simply keeps its stored values.
class SettingsScreen : public SettingsHost {
public:
    // showTrack shows the Track view; the views hook their own apply and collect steps in.
    SettingsScreen(QMainWindow& window, std::function<void()> showTrack);

    void SetShowAttendanceColumn(std::function<void(const QString&, bool)> show) {
        m_showColumn = std::move(show);
    }
    void SetCollectColumns(std::function<void(SettingsValues&)> collect) {
        m_collectColumns = std::move(collect);
    }

    void ApplyShowHiddenEvents(bool bShow) override;
    void ApplyPhotoBoxSize(const QSize& size) override;
    void ShowAttendanceColumn(const QString& sFieldName, bool bShow) override;
    void ApplyControlPosition(const QString& sControl, const QPoint& position) override;
    void ApplyBackgroundOptions(bool bCenter, bool bStretch, bool bFade) override;
    void ShowTrackAndFit(const QSize& viewSize) override;
    void ApplyMaximized() override;
    QSize ScreenSize() const override;
    void MoveWindow(std::optional<int> left, std::optional<int> top) override;
    void ApplyStatusPicture(const QString& sReplaces, const QImage& picture) override;
    void CollectScreenState(SettingsValues& values) override;

private:
    QWidget* TrackControl(const QString& sName) const;
    QAction* CheckableAction(const char* name) const;
    void SettleLayouts();
    QPoint OnScreen(const QPoint& wanted) const;

    QMainWindow& m_window;
    std::function<void()> m_showTrack;
    std::function<void(const QString&, bool)> m_showColumn;
    std::function<void(SettingsValues&)> m_collectColumns;
};
