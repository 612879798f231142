#pragma once

#include "appearance/BackgroundImage.h"
#include "appearance/Colors.h"
#include "appearance/LayoutMode.h"

// The look of the Track view as the host arranges it: colours, background picture, layout mode.
class TrackAppearance {
public:
    TrackAppearance(ProgramState& state, TrackingDisplay& display, Shell& shell, AppearanceHost& host,
                    Settings& settings);

    // Start-up, after the settings are loaded: the colours, then the picture, then its options.
    void ApplyAtStartup();

    Colors colors;
    BackgroundImage background;
    LayoutMode layout;
};
