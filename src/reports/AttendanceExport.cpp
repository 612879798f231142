/*
 * Runs the attendance CSV export from start to end. DoExportCSV keeps a Door::Hold alive until it
 * returns, lets OfferSync ask about and run a sync, asks for a path and whether to overwrite, and
 * then WriteFile hands a QSaveFile to AttendanceCsv. When the user backs out it ends through
 * Aborted, and when a file step goes wrong it ends through Failed. When OfferSync returns false,
 * the export ends with OfferSync's own dialogs, or with none at all.
 */
#include "reports/AttendanceExport.h"

#include "core/ProgramState.h"
#include "core/ServerCalls.h"
#include "core/Shell.h"
#include "reports/AttendanceCsv.h"
#include "store/DataModule.h"
#include "tracking/TrackingDisplay.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {
// The title of each error dialog that Failed shows.
const QString kTaskAborted = QStringLiteral("Task aborted");
} // namespace

AttendanceExport::AttendanceExport(DataModule& dm, ProgramState& state, Shell& shell, ServerCalls& server,
                                   TrackingDisplay& display)
    : m_dm(dm), m_state(state), m_shell(shell), m_server(server), m_display(display) {}

void AttendanceExport::DoExportCSV() {
    const Door::Hold busy(m_state.door);
    if (!OfferSync())
        return;
    m_shell.Status(QStringLiteral("Creating CSV..."), false);
    const QString sPath =
        m_shell.SaveFileDialog({QStringLiteral("csv"), QStringLiteral("CSV File (*.csv)"), QString()});
    // With no path chosen, the export ends and the status line reports it as aborted.
    if (sPath.isEmpty())
        return Aborted();
    // Whether the file already exists decides both the overwrite question and which open-error
    // text WriteFile shows.
    const bool bExists = QFileInfo::exists(sPath);
    if (bExists && !ConfirmOverwrite())
        return Aborted();
    WriteFile(sPath, bExists);
}

bool AttendanceExport::OfferSync() {
    const int answer = m_shell.CustomMessageDlg(
        QStringLiteral("It is recommended to sync to export a CSV. Do you wish to sync now?"),
        MsgDlgType::mtConfirmation, mbYes | mbCancel, mbYes, QStringLiteral("Sync Required"));
    // Cancel does not end the export; it only skips the sync. Any other answer ends the export
    // with no status message.
    if (answer != mrYes && answer != mrCancel)
        return false;
    // Online tracking goes on with the credentials the login dialog holds now.
    const LoginResult login = m_shell.LoginDialog(LoginDialogUse::ReadCurrent);
    m_state.sAdminUser = login.sUserName;
    m_state.sAdminPassword = login.sPassword;

    const QString kSuccess = QStringLiteral("Success");
    if (answer == mrCancel) {
        m_shell.CustomMessageDlg(QStringLiteral("Sync skipped, creating CSV."), MsgDlgType::mtInformation,
                                 mbOK, mbOK, kSuccess);
        return true;
    }
    const bool bSynced = m_server.DoSync(true, true);
    // The Uploaded flag is checked even when DoSync failed. If the event is already on the server,
    // the export ends quietly below; if it is not, the export ends with these messages.
    if (!SelectedEventUploaded()) {
        m_shell.Status(
            QStringLiteral("Failed to sync events. If this continues, skip syncing to generate CSV."), true);
        m_shell.CustomMessageDlg(QStringLiteral("Failed to sync events."), MsgDlgType::mtError, mbOK, mbOK,
                                 QStringLiteral("Sync Error"));
        m_display.ShowErrorPicture(ErrorPicture::Error);
        return false;
    }
    // The server already holds the event; the sync said why it failed.
    if (!bSynced)
        return false;
    m_shell.CustomMessageDlg(QStringLiteral("Sync Successful, creating CSV."), MsgDlgType::mtInformation,
                             mbOK, mbOK, kSuccess);
    return true;
}

bool AttendanceExport::SelectedEventUploaded() {
    // The events table is read only when an event is selected.
    return m_dm.SelectedEventID() && m_dm.cdsEvents.FieldByName(QStringLiteral("Uploaded")).AsBoolean();
}

bool AttendanceExport::ConfirmOverwrite() {
    return m_shell.CustomMessageDlg(QStringLiteral("File already exists. Overwrite?"),
                                    MsgDlgType::mtInformation, mbYes | mbNo, mbYes,
                                    QStringLiteral("Overwrite")) == mrYes;
}

void AttendanceExport::WriteFile(const QString& sPath, bool bExisted) {
    // Written beside the target and renamed over it at the end, so a failure keeps the old file.
    // Unbuffered: a short write would otherwise go unnoticed when the buffer is flushed.
    QSaveFile file(sPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Failed(bExisted ? QStringLiteral("Error overwriting CSV.")
                        : QStringLiteral("Error opening/creating CSV."));
        return;
    }
    // With no selected event, an empty ID is passed.
    AttendanceCsv csv(m_dm.cdsAttendance, m_dm.cdsInvitations, m_dm.SelectedEventID().value_or(QString()));
    switch (csv.WriteTo(file)) {
    case CsvWriteResult::HeaderFailed:
        Failed(QStringLiteral("Error writing CSV headers."));
        // Returning without commit leaves the target untouched, because QSaveFile discards its
        // uncommitted temporary file when it is destroyed.
        return;
    case CsvWriteResult::LineFailed:
        Failed(QStringLiteral("Error writing to CSV."));
        return;
    case CsvWriteResult::Written:
        break;
    }
    // commit renames the written file over the target; a failed commit shows the same text as a
    // failed line.
    if (!file.commit()) {
        Failed(QStringLiteral("Error writing to CSV."));
        return;
    }
    m_shell.Status(QStringLiteral("Created CSV."), false);
}

void AttendanceExport::Aborted() {
    m_shell.Status(QStringLiteral("Aborted Creating CSV."), false);
}

void AttendanceExport::Failed(const QString& sText) {
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, kTaskAborted);
    m_shell.Status(QStringLiteral("Error With CSV."), false);
}
