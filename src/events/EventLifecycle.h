#pragma once

#include <QString>
#include <functional>
#include <optional>

class Clock;
class DataModule;
class ServerCalls;
class Shell;
struct WizardAnswers;

// The number a "New Event" name carries: 1 for the bare name, the rest read as a whole
// number, -1 when the rest is no number; nothing for other names.
std::optional<int> NewEventNumber(const QString& sName);

// Creating, deleting and clearing events.
class EventLifecycle {
public:
    EventLifecycle(DataModule& dm, Shell& shell, ServerCalls& server, const Clock& clock);

    // Called with true before many rows go at once and with false afterwards, so the lists
    // redraw once.
    void SetFreezeViews(std::function<void(bool)> freeze) { m_freezeViews = std::move(freeze); }

    // The next "New Event" name, counting events not deleted or still on the server.
    QString GetNextEventName() const;
    // "TEMP" and the smallest number from 1 that no event has yet.
    QString NextTemporaryEventID() const;

    // A new event with the new-event values, selected; ends with the reminder to sync.
    void NewEvent();
    // Shows the new-events wizard and acts on it: nothing, the Sync Events dialog, or a new
    // event made from its pages.
    void DoWizard();
    void NewEventFromWizard(const WizardAnswers& answers);
    void DoDeleteEvent();
    void DoClearEvents();
    // Deletes every event, attendance, invitation and cached photo.
    void ClearEvents();

private:
    void FillNewEventValues();
    // Appends an event with the new-event values, name and temporary identifier; returns it.
    QString AppendNewEvent();
    // Writes the events, selects the new one and reminds the host to sync.
    void SelectNewEvent(const QString& sEventID);
    void DeleteLocalEvent(const QString& sEventID);
    void DeleteUploadedEvent(const QString& sEventID);
    void RestoreUploadedEvent(const QString& sEventID);
    // The non-zero pending counts of events, attendances and invitations as one text.
    QString PendingText(const QString& sBefore, const QString& sAfter) const;
    bool ConfirmClear(const QString& sText, const QString& sCaption);

    DataModule& m_dm;
    Shell& m_shell;
    ServerCalls& m_server;
    const Clock& m_clock;
    std::function<void(bool)> m_freezeViews;
};
