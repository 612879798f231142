/*
 * Presents the main window to the colour, background picture and layout-mode logic through
 * AppearanceHost. Colours and the background go straight to the TrackView. The background check
 * marks are read from the window's QAction objects, found by object name, but are written through
 * the SettingsHost. Controls for layout mode are collected in a design controller.
 * ConnectAppearanceMenu wires those same named actions to the parts of TrackAppearance.
 */
#include "appearance/AppearanceScreen.h"

#include "appearance/SettingsHost.h"
#include "appearance/TrackAppearance.h"
#include "tracking/TrackView.h"
#include "ui/BackgroundPicture.h"
#include "ui/Pictures.h"

#include <QAction>
#include <QMainWindow>

namespace {
// The size at which the logo picture is loaded.
const QSize kLogoSize(512, 512);

// Finds the window's action with that object name, or null when there is none.
QAction* Entry(QMainWindow& window, const char* name) {
    return window.findChild<QAction*>(QLatin1String(name));
}

int Index(TrackColor element) {
    return static_cast<int>(element);
}
} // namespace

AppearanceScreen::AppearanceScreen(QMainWindow& window, TrackView& view, SettingsHost& settingsScreen,
                                   std::function<void()> showTrack, std::function<void()> showTabs)
    : m_window(window), m_view(view), m_settingsScreen(settingsScreen), m_showTrack(std::move(showTrack)),
      m_showTabs(std::move(showTabs)) {}

// All four colours are kept because ApplyColors needs text, edit box and photo border together.
// For example, after Text is set to red, setting PhotoBorder passes the stored red again. Entries
// never set are 0. The background colour is applied on its own.
void AppearanceScreen::ApplyColor(TrackColor element, quint32 clrValue) {
    m_colors[Index(element)] = clrValue;
    if (element == TrackColor::Background) {
        m_view.ApplyBackgroundColor(clrValue);
        return;
    }
    m_view.ApplyColors(m_colors[Index(TrackColor::Text)], m_colors[Index(TrackColor::EditBox)],
                       m_colors[Index(TrackColor::PhotoBorder)]);
}

void AppearanceScreen::ShowBackgroundPicture(const QImage& picture) {
    m_view.imgBackground->SetPicture(picture);
}

void AppearanceScreen::DrawBackground(BackgroundDrawing drawing, qreal opacity) {
    m_view.imgBackground->SetDrawing(drawing, opacity);
}

// A missing menu entry counts as unchecked.
bool AppearanceScreen::IsChecked(const char* action) const {
    const QAction* entry = Entry(m_window, action);
    return entry && entry->isChecked();
}

BackgroundOptions AppearanceScreen::CheckedOptions() const {
    return {IsChecked("miCenterBackgroundImage"), IsChecked("miStretchBackgroundImage"),
            IsChecked("miFadeBackgroundImage")};
}

// Check marks are read from the actions here, but they are written through the settings screen.
void AppearanceScreen::SetCheckedOptions(const BackgroundOptions& options) {
    m_settingsScreen.ApplyBackgroundOptions(options.bCenter, options.bStretch, options.bFade);
}

QImage AppearanceScreen::LogoPicture() const {
    return LoadPicture(QStringLiteral("logo"), kLogoSize).toImage();
}

void AppearanceScreen::ResizePhotoBox(const QSize& size) {
    m_settingsScreen.ApplyPhotoBoxSize(size);
}

// The tabs are redrawn first, then the caption is set to show whether layout mode is on.
void AppearanceScreen::ShowLayoutLook(bool bLayoutMode) {
    m_showTabs();
    m_window.setWindowTitle(bLayoutMode ? QStringLiteral("Attendra - *Layout Mode*")
                                        : QStringLiteral("Attendra"));
}

void AppearanceScreen::ShowTrack() {
    m_showTrack();
}

// Each control is looked up by object name among the Track view's children. A name with no match
// is skipped, so it cannot be moved or resized.
void AppearanceScreen::RegisterDesignControls(const QVector<DesignRegistration>& controls) {
    for (const DesignRegistration& registration : controls)
        if (auto* control = m_view.findChild<QWidget*>(QLatin1String(registration.control)))
            m_designController.Add(control, registration.DesignType, registration.MaxWidth,
                                   registration.MaxHeight);
}

void AppearanceScreen::ClearDesignControls() {
    m_designController.Clear();
}

void AppearanceScreen::MoveControl(const QString& sControl, const QPoint& position) {
    m_settingsScreen.ApplyControlPosition(sControl, position);
}

// Full screen counts here as well, together with maximized and minimized.
bool AppearanceScreen::IsMaximizedOrMinimized() const {
    return m_window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
}

void AppearanceScreen::FitWindowToTrack(const QSize& viewSize) {
    m_settingsScreen.ShowTrackAndFit(viewSize);
}

// The window is the context of every connection, so they all go away with the window.
void ConnectAppearanceMenu(QMainWindow& window, TrackAppearance& appearance) {
    const auto on = [&window](const char* name, auto handler) {
        QObject::connect(Entry(window, name), &QAction::triggered, &window, handler);
    };
    LayoutMode& layout = appearance.layout;
    on("mmiLayoutMode", [&layout] { layout.mmiLayoutModeClick(); });
    on("miResetLayout", [&layout] { layout.miResetLayoutClick(); });

    BackgroundImage& background = appearance.background;
    on("miLoadBackgroundImage", [&background] { background.miLoadBackgroundImageClick(); });
    on("miClearBackgroundImage", [&background] { background.miClearBackgroundImageClick(); });
    on("miResetBackgroundImage", [&background] { background.miResetBackgroundImageClick(); });
    // The menu flips a check mark itself before it reports the click.
    for (const char* option :
         {"miCenterBackgroundImage", "miStretchBackgroundImage", "miFadeBackgroundImage"}) {
        // These three entries are dereferenced directly, so they must exist in the menu.
        Entry(window, option)->setCheckable(true);
        on(option, [&background] { background.BackgroundOptionClick(); });
    }

    Colors& colors = appearance.colors;
    const std::pair<const char*, TrackColor> picks[] = {{"miSetTextColor", TrackColor::Text},
                                                        {"miSetBackgroundColor", TrackColor::Background},
                                                        {"miSetEditBoxBackgroundColor", TrackColor::EditBox},
                                                        {"miSetImageBorderColor", TrackColor::PhotoBorder}};
    // The colour is copied into each lambda, so each entry passes its own element.
    for (const auto& [name, element] : picks)
        on(name, [&colors, element = element] { colors.miSetColorClick(element); });
    on("miResetColors", [&colors] { colors.miResetColorsClick(); });
}
