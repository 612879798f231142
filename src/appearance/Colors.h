#pragma once

#include "appearance/AppearanceHost.h"

class Settings;
class Shell;
struct ProgramState;

// The Track view's four colours: the current values, picking them in the "Select Color" dialog,
// and their defaults. Text, edit-box and photo-border colours are program-wide values; the
// background colour is kept with the settings.
class Colors {
public:
    Colors(ProgramState& state, Settings& settings, Shell& shell, AppearanceHost& host);

    quint32 Current(TrackColor element) const;
    // Stores the colour as current and applies it.
    void Set(TrackColor element, quint32 clrValue);
    // Applies every current colour, as the settings loaded them.
    void ApplyAll();

    void SetFontColor(quint32 clrValue) { Set(TrackColor::Text, clrValue); }
    void SetBackgroundColor(quint32 clrValue) { Set(TrackColor::Background, clrValue); }
    void SetEditBackgroundColor(quint32 clrValue) { Set(TrackColor::EditBox, clrValue); }
    void SetImageBorderColor(quint32 clrValue) { Set(TrackColor::PhotoBorder, clrValue); }

    // Picks a colour with the dialog; Cancel changes nothing.
    void DoSetColor(TrackColor element);
    void DoResetColors();

    // The menu entries: pick, then write the settings whether or not a colour was chosen.
    void miSetColorClick(TrackColor element);
    void miResetColorsClick();

private:
    quint32& Value(TrackColor element) const;

    ProgramState& m_state;
    Settings& m_settings;
    Shell& m_shell;
    AppearanceHost& m_host;
};
