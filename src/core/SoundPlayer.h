#pragma once

// The door's sounds, one per kind of outcome.
enum class DoorSound { CheckedIn, CheckedOut, Question, Error };

// Plays a door sound at once, without waiting for it to end. The main window's player uses the
// sound card; tests record what was asked for.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(DoorSound sound) = 0;
};
