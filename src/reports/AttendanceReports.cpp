/*
 * Connects the Attendance view's Export CSV and Random Select buttons to the AttendanceExport and
 * RandomSelection objects it creates and owns. It also shows the winner pop-up when the selection
 * calls back through PopupWinner. Both button handlers run through the program's door.
 */
#include "reports/AttendanceReports.h"

#include "core/ProgramState.h"
#include "reports/AttendanceExport.h"
#include "reports/RandomSelection.h"
#include "reports/WinnerPopup.h"
#include "store/DataModule.h"
#include "tracking/AttendanceView.h"
#include "tracking/ListSearchBar.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

AttendanceReports::AttendanceReports(QMainWindow& window, AttendanceView& view, DataModule& dm,
                                     ProgramState& state, Shell& shell, ServerCalls& server,
                                     TrackingDisplay& display)
    : m_window(window), m_view(view), m_dm(dm), m_state(state),
      m_export(std::make_unique<AttendanceExport>(dm, state, shell, server, display)),
      m_selection(std::make_unique<RandomSelection>(dm, state, shell)), m_popup(new WinnerPopup(&window)) {
    m_selection->SetPopupWinner([this] { PopupWinner(); });
    // Each lambda captures this. The view, as context object, drops a connection only when the
    // view itself is destroyed, so the handles are kept for the destructor.
    m_clicks << QObject::connect(view.btnExportCSV, &QPushButton::clicked, &view,
                                 [this] { btnExportCSVClick(); })
             << QObject::connect(view.btnRandomSelect, &QPushButton::clicked, &view,
                                 [this] { btnRandomSelectClick(); });
}

AttendanceReports::~AttendanceReports() {
    // A click after this object is gone would otherwise still call into it while the view lives
    // on.
    for (const QMetaObject::Connection& click : m_clicks)
        QObject::disconnect(click);
}

// Neither starts while another operation runs.
void AttendanceReports::btnExportCSVClick() {
    m_state.door.TryRun([this] { m_dm.ReportStoreErrors([this] { m_export->DoExportCSV(); }); });
}

void AttendanceReports::btnRandomSelectClick() {
    m_state.door.TryRun([this] {
        // The drawing runs down the whole list: every row it passes is in sight.
        m_view.searchAttendance->Clear();
        m_dm.ReportStoreErrors([this] { m_selection->DoRandomSelect(); });
        // The drawing is over: the winner's photo may be shown or fetched now.
        m_view.cdsAttendanceAfterScroll();
    });
}

void AttendanceReports::PopupWinner() {
    Table& attendance = m_dm.cdsAttendance;
    // An inactive or empty table has no current row to read, so the card number stays empty.
    const QString sCardSN = attendance.Active() && !attendance.IsEmpty()
                                ? attendance.FieldByName(QStringLiteral("CardSN")).AsString()
                                : QString();
    const QPixmap photo = m_view.ShownPhoto();
    const WinnerPicture picture = ChooseWinnerPicture(m_dm.cdsAgentData, sCardSN, !photo.isNull(), m_state);
    // The client area lies below the menu bar.
    const int top = m_window.menuBar()->isVisible() ? m_window.menuBar()->height() : 0;
    // For example, an 800×600 window with a visible 24-pixel menu bar gives the rect (0, 24, 800,
    // 576); with the menu bar hidden, the rect covers the whole window.
    m_popup->Show(QRect(0, top, m_window.width(), m_window.height() - top), picture, photo,
                  m_view.dbtFirstName->text(), m_view.dbtLastName->text());
}
