#pragma once

#include "appearance/AppearanceHost.h"

class BackgroundImage;
class Colors;
class Settings;
class Shell;
class TrackingDisplay;
struct ProgramState;

// Layout mode: the Track view's controls show samples and can be dragged; leaving it stores
// where they are. Reset Layout puts positions, picture, colours and the window size back.
class LayoutMode {
public:
    LayoutMode(ProgramState& state, TrackingDisplay& display, Shell& shell, AppearanceHost& host,
               Settings& settings, Colors& colors, BackgroundImage& background);

    void mmiLayoutModeClick();
    void DoLayoutMode(bool bBoolean);
    // Resets after confirmation, then writes the settings and the picture whatever the answer.
    void miResetLayoutClick();
    void DoResetLayout();

private:
    void ShowSamples();
    void RestoreRecorded();

    ProgramState& m_state;
    TrackingDisplay& m_display;
    Shell& m_shell;
    AppearanceHost& m_host;
    Settings& m_settings;
    Colors& m_colors;
    BackgroundImage& m_background;
};
