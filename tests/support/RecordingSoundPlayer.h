#pragma once

#include "tracking/DoorSounds.h"

#include <QStringList>

// Records which sound each outcome asked for, by name: "CheckedIn", "CheckedOut", "Question",
// "Error".
class RecordingSoundPlayer : public SoundPlayer {
public:
    void Play(DoorSound sound) override { played << DoorSoundFileName(sound).chopped(4); }

    QStringList played;
};
