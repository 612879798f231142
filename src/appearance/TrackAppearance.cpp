/*
 * Builds colours, background and layout over shared program objects; layout receives the first
 * two, which are declared before it and so are constructed first.
 */
#include "appearance/TrackAppearance.h"

TrackAppearance::TrackAppearance(ProgramState& state, TrackingDisplay& display, Shell& shell,
                                 AppearanceHost& host, Settings& settings)
    : colors(state, settings, shell, host), background(settings, shell, host),
      layout(state, display, shell, host, settings, colors, background) {}

void TrackAppearance::ApplyAtStartup() {
    colors.ApplyAll();
    background.LoadBackgroundImage();
    background.DoApplyBackgroundImageSettings();
}
