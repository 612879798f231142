#pragma once

#include <QList>
#include <QMetaObject>
#include <memory>

class AttendanceExport;
class AttendanceView;
class DataModule;
class QMainWindow;
class RandomSelection;
class ServerCalls;
class Shell;
class TrackingDisplay;
class WinnerPopup;
struct ProgramState;

// The Attendance view's "Export CSV" and "Random Select" buttons, and the winner's pop-up over
// the main window.
class AttendanceReports {
public:
    AttendanceReports(QMainWindow& window, AttendanceView& view, DataModule& dm, ProgramState& state,
                      Shell& shell, ServerCalls& server, TrackingDisplay& display);
    ~AttendanceReports();

    void btnExportCSVClick();
    void btnRandomSelectClick();
    // Shows the pop-up for the current attendance row; the photo download calls it again when the
    // pending winner's photo has arrived.
    void PopupWinner();

    RandomSelection& Selection() { return *m_selection; }
    WinnerPopup& Popup() { return *m_popup; }

private:
    QMainWindow& m_window;
    AttendanceView& m_view;
    DataModule& m_dm;
    ProgramState& m_state;
    std::unique_ptr<AttendanceExport> m_export;
    std::unique_ptr<RandomSelection> m_selection;
    WinnerPopup* m_popup;
    QList<QMetaObject::Connection> m_clicks;
};
