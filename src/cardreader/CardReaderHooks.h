#pragma once

#include <QString>
#include <functional>

// What the card path needs to know of the event on which the Events table stands.
struct CurrentEventFlags {
    bool bHasEvents = false; // the Events table is open and holds a record
    bool bRequireInvitation = false;
    bool bAllowSNScan = false;
};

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
    std::function<CurrentEventFlags()> CurrentEvent;

    template <typename Hook, typename... Args> static void Call(const Hook& hook, Args&&... args) {
        if (hook)
            hook(std::forward<Args>(args)...);
    }
    CurrentEventFlags Event() const { return CurrentEvent ? CurrentEvent() : CurrentEventFlags(); }
};
