#include "appearance/LayoutMode.h"

#include "appearance/BackgroundImage.h"
#include "appearance/Colors.h"
#include "appearance/DesignDrag.h"
#include "appearance/Settings.h"
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "tracking/TrackingDisplay.h"

#include <QSizeF>

namespace {
// The thirteen controls of the Track view that layout mode lets the mouse move, in registration
// order; the error banner may also be resized, the photo box resized in proportion.
const QVector<DesignRegistration> kTrackDesignControls = {
    {"lblCardSNEmailAddress", dtMove, 0, 0},
    {"edtCardSN", dtMove, 0, 0},
    {"btnOK", dtMove, 0, 0},
    {"imgCheckedIn", dtMove, 0, 0},
    {"imgCheckedOut", dtMove, 0, 0},
    {"imgError", dtMove | dtResize, 0, 0},
    {"imgAgent", dtMove | dtResize | dtKeepProportions, kMaxPhotoSide, kMaxPhotoSide},
    {"lblFirstName", dtMove, 0, 0},
    {"lblLastName", dtMove, 0, 0},
    {"lblCompanyName", dtMove, 0, 0},
    {"lblAgentStatus", dtMove, 0, 0},
    {"lblAdditionalInfo", dtMove, 0, 0},
    {"lblCount", dtMove, 0, 0},
};

// A label keeps its own text unless it shows nothing, then it shows its sample.
void SampleLabel(QString& sText, bool& bVisible, const char* sample) {
    if (sText.isEmpty() || !bVisible)
        sText = QLatin1String(sample);
    bVisible = true;
}

bool ShowsPhoto(const TrackingScreenState& s) {
    return s.photoVisible && (!s.photo.isNull() || s.placeholderPhoto);
}
} // namespace

LayoutMode::LayoutMode(ProgramState& state, TrackingDisplay& display, Shell& shell, AppearanceHost& host,
                       Settings& settings, Colors& colors, BackgroundImage& background)
    : m_state(state), m_display(display), m_shell(shell), m_host(host), m_settings(settings),
      m_colors(colors), m_background(background) {}

void LayoutMode::mmiLayoutModeClick() {
    const bool bEntering = !m_state.bLayoutMode;
    if (bEntering)
        m_host.ShowTrack();
    DoLayoutMode(bEntering);
    m_host.ShowLayoutLook(bEntering);
    m_shell.Status(bEntering ? QStringLiteral("Layout mode. Click 'Toggle Layout Mode' from the view menu to "
                                              "return to normal operation.")
                             : QStringLiteral("Exited Layout Mode."),
                   false);
}

void LayoutMode::DoLayoutMode(bool bBoolean) {
    if (bBoolean) {
        m_state.bLayoutMode = true;
        m_host.RegisterDesignControls(kTrackDesignControls);
        // What the view shows now comes back when layout mode ends; results shown meanwhile are
        // recorded over it.
        const TrackingScreenState current = m_display.State();
        m_display.Screen().Record([&current](TrackingScreenState& s) { s = current; });
        ShowSamples();
        return;
    }
    m_host.ClearDesignControls();
    // Still in layout mode: the photo box on screen is the layout's, as the user left it.
    m_settings.SaveSettings();
    m_state.bLayoutMode = false;
    RestoreRecorded();
}

void LayoutMode::ShowSamples() {
    const QSizeF layoutBox(m_state.fMaxPhotoWidth, m_state.fMaxPhotoHeight);
    m_display.Screen().Update([&layoutBox](TrackingScreenState& s) {
        // The layout's box, not the one fitted to the photo shown: that is what gets resized.
        s.photoWidth = float(layoutBox.width());
        s.photoHeight = float(layoutBox.height());
        if (s.cardSNText.isEmpty())
            s.cardSNText = QStringLiteral("A123456789");
        s.cardSNEnabled = true;
        SampleLabel(s.firstName, s.firstNameVisible, "FirstName");
        SampleLabel(s.lastName, s.lastNameVisible, "LastName");
        SampleLabel(s.companyName, s.companyNameVisible, "Company Name");
        SampleLabel(s.agentStatus, s.agentStatusVisible, "Agent Status");
        SampleLabel(s.additionalInfo, s.additionalInfoVisible, "Additional Info");
        SampleLabel(s.count, s.countVisible, "123");
        if (!ShowsPhoto(s)) {
            s.placeholderPhoto = true;
            s.photoVisible = true;
        }
        if (!s.errorVisible) {
            s.errorPicture = ErrorPicture::Error;
            s.errorVisible = true;
        }
        s.okVisible = s.checkedInVisible = s.checkedOutVisible = true;
    });
}

void LayoutMode::RestoreRecorded() {
    const TrackingScreenState before = m_display.Screen().Recorded();
    const QSizeF layoutBox(m_state.fMaxPhotoWidth, m_state.fMaxPhotoHeight);
    m_display.Screen().Update([&before, &layoutBox](TrackingScreenState& s) {
        // The busy indicators stay as they are now; a photo shown before is fitted to the box
        // as the layout now has it.
        const TrackingScreenState now = s;
        s = before;
        s.serialNumberLoaderVisible = now.serialNumberLoaderVisible;
        s.photoLoaderVisible = now.photoLoaderVisible;
        const QSizeF box = before.photo.isNull()
                               ? layoutBox
                               : QSizeF(before.photo.size()).scaled(layoutBox, Qt::KeepAspectRatio);
        s.photoWidth = float(box.width());
        s.photoHeight = float(box.height());
    });
    if (!ShowsPhoto(before))
        m_display.ClearAgentPhoto();
}

void LayoutMode::miResetLayoutClick() {
    DoResetLayout();
    m_settings.SaveSettings();
    m_background.SaveBackgroundImage();
}

void LayoutMode::DoResetLayout() {
    const int answer = m_shell.CustomMessageDlg(
        QStringLiteral("Are you sure that you wish to reset the layout?"), MsgDlgType::mtConfirmation,
        mbYesNoCancel, mbCancel, QStringLiteral("Reset Layout"));
    if (answer != mrYes)
        return;
    m_host.ShowTrack();
    m_background.DoResetBackgroundImage();
    m_colors.DoResetColors();
    for (const ControlPositionKey& key : kControlPositionKeys)
        m_host.MoveControl(QLatin1String(key.control), key.defaultPosition);
    if (!m_host.IsMaximizedOrMinimized())
        m_host.FitWindowToTrack(kTrackViewSize);
}
