#pragma once

// "Export CSV" on the Attendance view: offers a sync of the selected event, asks where to
// write, and writes the event's attendance (AttendanceCsv) to that file.
//
// The file is replaced only as a whole: a write that fails leaves an existing file as it was.

class DataModule;
class QString;
class ServerCalls;
class Shell;
class TrackingDisplay;
struct ProgramState;

class AttendanceExport {
public:
    AttendanceExport(DataModule& dm, ProgramState& state, Shell& shell, ServerCalls& server,
                     TrackingDisplay& display);

    void DoExportCSV();

private:
    // Asks about the sync and runs it; false when the export must end here.
    bool OfferSync();
    bool SelectedEventUploaded();
    bool ConfirmOverwrite();
    void WriteFile(const QString& sPath, bool bExisted);
    void Aborted();
    void Failed(const QString& sText);

    DataModule& m_dm;
    ProgramState& m_state;
    Shell& m_shell;
    ServerCalls& m_server;
    TrackingDisplay& m_display;
};
