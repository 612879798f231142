#pragma once

#include "core/ProgramState.h"
#include "tracking/DoorSounds.h"
#include "tracking/TrackingScreen.h"

// The invitation fields a typed text may match: none for an empty text, member ID, e-mail and
// user name for a short one, and the card serial as well from 10 characters on.
QString DecideCheckinValue(const QString& typedString);

// Writes results onto the Track view. While layout mode is on, each change is applied (the view
// keeps its samples visible) and also recorded for the end of layout mode.
class TrackingDisplay {
public:
    TrackingDisplay(TrackingScreen& screen, const ProgramState& state) : m_screen(screen), m_state(state) {}

    template <typename Change> void Show(Change change) {
        m_screen.Update(change);
        if (m_state.bLayoutMode)
            m_screen.Record(change);
    }

    // Resets the result area; the entry box only when bClearCardSNEdit.
    void ClearCheckInOut(bool bClearCardSNEdit);
    void ClearAgentPhoto();

    // The result banners, each with its sound.
    void ShowCheckedIn();
    void ShowCheckedOut();
    void ShowErrorPicture(ErrorPicture picture);
    // The outcome's sound, when the door's sounds are attached (the running program).
    void SetSounds(DoorSounds* sounds) { m_sounds = sounds; }
    void Sound(DoorSound sound);
    // After a failure of a typed check-in: the OK button again, with the text selected.
    void OfferRetry(bool bManual);
    // Empties the entry box; the OK button stays only when a retry was just offered (bKeepOK),
    // otherwise it waits for the next acceptable text.
    void EmptyCardSN(bool bKeepOK = false);

    const TrackingScreenState& State() const { return m_screen.State(); }
    TrackingScreen& Screen() { return m_screen; }

private:
    TrackingScreen& m_screen;
    const ProgramState& m_state;
    DoorSounds* m_sounds = nullptr;
};
