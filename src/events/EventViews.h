#pragma once

#include "appearance/TableSettingsEvents.h"

#include <functional>
#include <memory>

class AttendanceView;
class Clock;
class DataModule;
class EventLifecycle;
class EventsView;
class InvitationList;
class InvitationsView;
class QMainWindow;
class ServerCalls;
class Settings;
class SettingsScreen;
class Shell;
struct ProgramState;

// The Events, Attendance and Invitations views in the main window's panels "pnlEvents",
// "pnlAttendance" and "pnlInvitations", with the event life cycle and the guest list behind them
// and "New Events Wizard...", "Clear Events..." and "Sync Events..." wired;
// syncs and photo downloads go to the server. Destroy it before the data module: the views follow its tables.
class EventViews {
public:
    EventViews(QMainWindow& window, DataModule& dm, ProgramState& state, Shell& shell, const Clock& clock,
               ServerCalls& server);
    ~EventViews();

    // Lets the settings choose the start-up event, show the stored columns and store the
    // list options; a column toggle saves the settings at once.
    void ConnectSettings(Settings& settings, SettingsScreen& screen);
    // Applies "Show Hidden Events" to the events list (start-up, after the settings).
    void DoShowHiddenEvents();

    EventsView& Events() { return *m_eventsView; }
    AttendanceView& Attendance() { return *m_attendanceView; }
    InvitationsView& Invitations() { return *m_invitationsView; }
    // Brings the invitations view to the front when an entry there is refused.
    void SetShowInvitations(std::function<void()> show);
    // The new-events wizard and what follows it.
    void DoWizard();
    // The first start: the wizard when there is no event at all.
    void FirstRun();
    // Keeps the three lists still while many rows change (true), and lets them redraw (false).
    void FreezeViews(bool bFrozen);

private:
    TableSettingsEvents m_settingsEvents;
    std::unique_ptr<EventLifecycle> m_lifecycle;
    std::unique_ptr<InvitationList> m_invitationList;
    EventsView* m_eventsView = nullptr;
    AttendanceView* m_attendanceView = nullptr;
    InvitationsView* m_invitationsView = nullptr;
    DataModule& m_dm;
};
