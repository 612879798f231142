#pragma once

#include "tracking/SelectedEventFacts.h"

#include <QString>
#include <functional>

// The parts of the program the card path calls but does not own. The main window wires each to
// its owner; one left unset does nothing, so the reader works before every part is in place.
struct CardReaderHooks {
    std::function<void(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                       bool bRequiredInvite)>
        CheckInOut;
    std::function<void(bool bClearCardSNEdit)> ClearCheckInOut;
    std::function<void()> ClearAgentPhoto;
    std::function<void()> SaveNow;
    std::function<void()> SaveSettings;
    std::function<void()> DoShowTrack;
    // Gives the entry box the focus when the Track view shows.
    std::function<void()> FocusCardSN;
    std::function<SelectedEventFacts()> CurrentEvent;

    template <typename Hook, typename... Args> static void Call(const Hook& hook, Args&&... args) {
        if (hook)
            hook(std::forward<Args>(args)...);
    }
    SelectedEventFacts Event() const { return CurrentEvent ? CurrentEvent() : SelectedEventFacts(); }
};
