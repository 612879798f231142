#pragma once

#include "appearance/TableSettingsEvents.h"

#include <memory>

class AttendanceView;
class Clock;
class DataModule;
class EventLifecycle;
class EventsView;
class QMainWindow;
class ServerCalls;
class Settings;
class SettingsScreen;
class Shell;
struct ProgramState;

// The Events and Attendance views in the main window's panels "pnlEvents" and
// "pnlAttendance", with the event life cycle behind them and "Clear Events..." and "Sync Events..." wired;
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

private:
    TableSettingsEvents m_settingsEvents;
    std::unique_ptr<EventLifecycle> m_lifecycle;
    EventsView* m_eventsView = nullptr;
    AttendanceView* m_attendanceView = nullptr;
};
