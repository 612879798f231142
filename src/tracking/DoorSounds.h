#pragma once

#include "core/SoundPlayer.h"

#include <QByteArray>
#include <QString>

struct ProgramState;

inline constexpr DoorSound kDoorSounds[] = {DoorSound::CheckedIn, DoorSound::CheckedOut, DoorSound::Question,
                                            DoorSound::Error};
// "CheckedIn.wav" ...: the built-in sound's name under ":/sounds/", and the name of the host's
// own file that replaces it.
QString DoorSoundFileName(DoorSound sound);

// The largest file of the host's taken as a sound.
constexpr qint64 kMaxSoundFileBytes = 8 * 1024 * 1024;
// Whether the bytes are a WAV file the player can take whole: RIFF/WAVE, PCM of 8, 16 or 32 bits,
// one or two channels, and a data chunk that the file really holds.
bool IsPlayableWav(const QByteArray& bytes);

// Whether the door is taken by something other than check-ins (arranging the layout, a draw):
// a check-in that happens meanwhile stays silent.
bool DoorBusyElsewhere(const ProgramState& state);

// Decides whether an outcome is heard: the host's Sounds choice and the door's state; the
// player does the rest.
class DoorSounds {
public:
    explicit DoorSounds(const ProgramState& state) : m_state(state) {}

    void SetPlayer(SoundPlayer* player) { m_player = player; }
    void Play(DoorSound sound);

private:
    const ProgramState& m_state;
    SoundPlayer* m_player = nullptr;
};
