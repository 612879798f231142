#pragma once

#include "core/SoundPlayer.h"

#include <QStringList>

// Records which sound each outcome asked for, by name: "CheckedIn", "CheckedOut", "Question",
// "Error".
class RecordingSoundPlayer : public SoundPlayer {
public:
    void Play(DoorSound sound) override { played << Name(sound); }

    static QString Name(DoorSound sound) {
        switch (sound) {
        case DoorSound::CheckedIn:
            return QStringLiteral("CheckedIn");
        case DoorSound::CheckedOut:
            return QStringLiteral("CheckedOut");
        case DoorSound::Question:
            return QStringLiteral("Question");
        case DoorSound::Error:
            break;
        }
        return QStringLiteral("Error");
    }

    QStringList played;
};
