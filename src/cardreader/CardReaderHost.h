#pragma once

#include "tracking/SelectedEventFacts.h"

#include <QString>

// What the card path asks of the parts of the program it does not own: the check-in engine, the
// Track view and the saves. The main window implements it; a call whose part is not in place yet
// does nothing, so the reader works from the start.
class CardReaderHost {
public:
    virtual ~CardReaderHost() = default;

    virtual void CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                            bool bRequiredInvite) = 0;
    // The event the Events table stands on; none before the tables are open.
    virtual SelectedEventFacts CurrentEvent() const = 0;
    virtual void ClearCheckInOut(bool bClearCardSNEdit) = 0;
    virtual void ClearAgentPhoto() = 0;
    virtual void SaveNow() = 0;
    virtual void SaveSettings() = 0;
    virtual void DoShowTrack() = 0;
    // Gives the entry box the focus when the Track view shows.
    virtual void FocusCardSN() = 0;
};
