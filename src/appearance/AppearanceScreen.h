#pragma once

#include "appearance/AppearanceHost.h"
#include "appearance/DesignController.h"

#include <functional>

class QAction;
class QMainWindow;
class SettingsHost;
class TrackAppearance;
class TrackView;

// The main window as colours, the background picture and layout mode see it.
class AppearanceScreen : public AppearanceHost {
public:
    // showTrack shows the Track view; showTabs draws the tabs as layout mode wants them.
    AppearanceScreen(QMainWindow& window, TrackView& view, SettingsHost& settingsScreen,
                     std::function<void()> showTrack, std::function<void()> showTabs);

    void ApplyColor(TrackColor element, quint32 clrValue) override;
    void ShowBackgroundPicture(const QImage& picture) override;
    void DrawBackground(BackgroundDrawing drawing, qreal opacity) override;
    BackgroundOptions CheckedOptions() const override;
    void SetCheckedOptions(const BackgroundOptions& options) override;
    QImage LogoPicture() const override;
    void ResizePhotoBox(const QSize& size) override;
    void ShowLayoutLook(bool bLayoutMode) override;
    void ShowTrack() override;
    void RegisterDesignControls(const QVector<DesignRegistration>& controls) override;
    void ClearDesignControls() override;
    void MoveControl(const QString& sControl, const QPoint& position) override;
    bool IsMaximizedOrMinimized() const override;
    void FitWindowToTrack(const QSize& viewSize) override;

private:
    bool IsChecked(const char* action) const;

    QMainWindow& m_window;
    TrackView& m_view;
    SettingsHost& m_settingsScreen;
    std::function<void()> m_showTrack;
    std::function<void()> m_showTabs;
    TDesignController m_designController;
    quint32 m_colors[4] = {};
};

// Connects the View menu's layout, background picture and colour entries.
void ConnectAppearanceMenu(QMainWindow& window, TrackAppearance& appearance);
