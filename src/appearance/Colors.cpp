/*
 * Keeps the Track view's four colours and pushes them to the view. Value maps each element to a
 * stored field in the program state or the settings, and Set writes through it before applying it.
 * The menu handlers pick or reset colours, then save the settings.
 */
#include "appearance/Colors.h"

#include "appearance/Settings.h"
#include "core/ProgramState.h"
#include "core/Shell.h"

namespace {
const TrackColor kElements[] = {TrackColor::Text, TrackColor::Background, TrackColor::EditBox,
                                TrackColor::PhotoBorder};
} // namespace

Colors::Colors(ProgramState& state, Settings& settings, Shell& shell, AppearanceHost& host)
    : m_state(state), m_settings(settings), m_shell(shell), m_host(host) {}

// Returning a reference lets Set write where Current reads. PhotoBorder, and any element not
// listed, falls through to the photo-border colour.
quint32& Colors::Value(TrackColor element) const {
    switch (element) {
    case TrackColor::Text:
        return m_state.clrText;
    case TrackColor::Background:
        return m_settings.Values().clrBackground;
    case TrackColor::EditBox:
        return m_state.clrEditBoxBackground;
    case TrackColor::PhotoBorder:
        break;
    }
    return m_state.clrPhotoBorder;
}

quint32 Colors::Current(TrackColor element) const {
    return Value(element);
}

void Colors::Set(TrackColor element, quint32 clrValue) {
    Value(element) = clrValue;
    // Stored before applying, so Current and ApplyAll later report what the host was given.
    m_host.ApplyColor(element, clrValue);
}

void Colors::ApplyAll() {
    for (TrackColor element : kElements)
        m_host.ApplyColor(element, Current(element));
}

void Colors::DoSetColor(TrackColor element) {
    const SelectColorResult picked = m_shell.SelectColorDialog(Current(element));
    if (picked.modalResult == mrOk)
        Set(element, picked.clrColor);
}

void Colors::DoResetColors() {
    // Each reset goes through Set, so it is stored and applied at once; saving is left to the
    // caller.
    SetImageBorderColor(0xFF87CEFA);
    SetFontColor(0xFF000000);
    SetEditBackgroundColor(0xFFFFFFFF);
    SetBackgroundColor(0xFFFFFFFF);
}

void Colors::miSetColorClick(TrackColor element) {
    DoSetColor(element);
    m_settings.SaveSettings();
}

void Colors::miResetColorsClick() {
    DoResetColors();
    m_settings.SaveSettings();
}
