#pragma once

// The program's tables and the rules that keep their change flags and per-event views.
//
// TfrmMain owns one DataModule. Start-up, in order:
//   dm.UpdateDatabase();                // migrate an old Events file
//   dm.FillLookupTables();
//   if (!dm.LoadTables()) { terminate } // recovery dialog shown through the Shell
//   dm.CreateIndexes();                 // named orderings + default orderings
//   dm.ActivateTables();
// Then: dm.Save() for a deferred save (500 ms, one write for several requests), dm.SaveNow()
// to save at once (returns false after showing the error when a file cannot be written).
//
// Rules attached here (other features add their own handlers to the same tables):
//   Events/Attendance/Invitations after insert: Modified := false.
//   Events before post (editing): Modified := true when a tracked field changed.
//   Events after scroll (main cursor): Attendance filtered to the event, Invitations to the
//     event's records not Deleted; nothing when no event is visible. Also after a post that
//     changed the current event's identifier (a new event, an identifier from the server).
//   Attendance before post (editing): a changed non-null Notes sets Modified and requests
//     the attendance refresh (Timer1, 100 ms: write Attendance and show it again, same record).
//   Invitations before post (editing): a changed Deleted sets Modified.

#include "core/Shell.h"
#include "store/Notification.h"
#include "store/Table.h"

#include <QObject>
#include <functional>
#include <optional>

class QTimer;

class DataModule : public QObject {
    Q_OBJECT
public:
    // dataFolder empty: GetDataFolder() decides at load time.
    explicit DataModule(Shell& shell, const QString& dataFolder = QString(), QObject* parent = nullptr);
    ~DataModule() override;

    Table cdsEvents;
    Table cdsAttendance;
    Table cdsInvitations;
    Table cdsAgentData;
    Table cdsEventTypes;
    Table cdsAttendanceProcessingTypes;
    Table cdsCheckInMethods;

    QString DataFolder() const;

    void UpdateDatabase();
    void FillLookupTables();
    // Events, Invitations, Attendance, AgentData in that order. A file that cannot be read
    // shows the recovery dialog; whatever the answer, false is returned, no table is left
    // open and nothing is written: the program must end without showing its window.
    bool LoadTables();
    void CreateIndexes();
    void ActivateTables();

    // Deferred save: starts tmrSave unless it is already pending.
    void Save();
    // Posts pending records of Events, Attendance and Invitations (after BeforeSave), then
    // writes Attendance, Events, Invitations, AgentData. A pending record that cannot be posted
    // is reported and dropped, and the rest is still written. A failed write is reported and
    // stops that save; the tables stay as they are for the next one.
    bool SaveNow();
    // Runs work on the tables; a store error that escapes it drops every pending insert or
    // edit, so the next locate, move or save does not fail on it again, and is reported.
    // A StoreAbort ends the work silently. False when the work failed.
    bool ReportStoreErrors(const std::function<void()>& work);
    // Once the program is ending nobody can answer a box: errors go to the status log and
    // to the standard error stream instead.
    void ReportErrorsWithoutBoxes() { m_errorsWithoutBoxes = true; }
    // Runs first in SaveNow: windows push the values of their editing controls into the
    // current records here.
    Notification<>& BeforeSave() { return m_beforeSave; }

    // Writes Attendance and shows it again, on the record it stood on.
    void RefreshAttendance();

    // Sets one field of a card holder's AgentData record, made on first use; the main cursor
    // stays where it is.
    void SetAgentValue(const QString& sCardSN, const QString& sField, const QVariant& value);

    // The selected event's identifier, or nothing when no event is visible.
    std::optional<QString> SelectedEventID();

    QTimer* tmrSave() const { return m_tmrSave; }
    QTimer* Timer1() const { return m_timer1; }

private:
    void AttachRules();
    void AttachEventsRules();
    void AttachAttendanceRules();
    void AttachInvitationsRules();
    void FilterToCurrentEvent();
    bool LoadTable(Table& table, const QString& dataFolder);
    void ShowRecoveryDialog(Table& table);
    void tmrSaveTimer();
    void CancelPendingChanges();
    void ReportStoreError(const QString& sMessage);
    void Timer1Timer();

    Shell& m_shell;
    QString m_dataFolder;
    QTimer* m_tmrSave;
    QTimer* m_timer1;
    bool m_notesRefreshPending = false;
    bool m_errorsWithoutBoxes = false;
    std::optional<QString> m_filteredEvent;
    Notification<> m_beforeSave;
};
