#pragma once

// What the entry box and the card path need to know of the event on which the Events cursor stands.
struct SelectedEventFacts {
    bool exists = false; // the Events table is open and holds a record
    bool requireInvitation = false;
    bool allowSNScan = false;
};
