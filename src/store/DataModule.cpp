/*
 * Owns the program's tables and attaches handlers to them. The handlers keep each record's
 * Modified flag and keep Attendance and Invitations filtered to the selected event. It runs the
 * start-up steps in the order the header lists, and saves through a single-shot timer that merges
 * requests. Work that can raise store errors goes through ReportStoreErrors, which cancels pending
 * edits on the main tables and reports the error either in a box or, once boxes are off, in the
 * status log and standard error. A Notes edit raises a flag in BeforePost, AfterPost turns it into
 * a Timer1 start, and the attendance refresh then runs outside the post.
 */
#include "store/DataModule.h"

#include "store/DataFiles.h"
#include "store/StoreError.h"
#include "store/TableData.h"
#include "store/TableFile.h"

#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {
// BeforePost compares each of these fields with its old value while editing. The first one that
// differs sets Modified.
const char* const kEventsTrackedFields[] = {
    "Name",          "QvEventType",    "RegistrationType", "AttendanceProcessingType",
    "AllowSNScan",   "QvEventUTCDate", "RecordCheckout",   "RequirePINVerification",
    "DisplayPhotos", "CEHours",        "Location",         "ExternalID",
    "Description",   "Deleted",        "RequireInvitation"};
// Every field the sync sends of an invitation: a change of any of them must reach the service.
const char* const kInvitationsTrackedFields[] = {"EventID",      "CardSN",           "UserName", "ExternalID",
                                                 "EmailAddress", "RegistrationDate", "Deleted"};

const QString kStoreErrorCaption = QStringLiteral("Attendra");

bool FieldChanged(Cursor& cursor, const QString& fieldName) {
    Field field = cursor.FieldByName(fieldName);
    // Compares the value from before the edit with the current one, using the field's declared
    // type.
    return !ValueRules::Equal(cursor.OldValue(fieldName), field.Value(), field.Def().type, false);
}

// Runs for every record appended, tens of thousands in a sync: the field is found once per table.
void ClearModified(Cursor& cursor) {
    // Indexes come back -1 when a table has no such field, and then the lookup by name below is
    // used.
    thread_local FieldPositions positions({"Modified"});
    const int modified = positions.In(cursor.Def())[0];
    (modified >= 0 ? cursor.FieldByIndex(modified) : cursor.FieldByName(QStringLiteral("Modified")))
        .SetAsBoolean(false);
}
void SetModified(Cursor& cursor) {
    cursor.FieldByName(QStringLiteral("Modified")).SetAsBoolean(true);
}

// In Edit state, sets Modified when one of the fields changed.
template <size_t N> void SetModifiedWhenChanged(Cursor& cursor, const char* const (&fields)[N]) {
    // Only edits are checked: a new record keeps the Modified value AfterInsert gave it.
    if (cursor.State() != DataSetState::Edit)
        return;
    for (const char* name : fields)
        if (FieldChanged(cursor, QLatin1String(name))) {
            // Stops at the first changed field, since one change is enough.
            SetModified(cursor);
            return;
        }
}

void PostPending(Table& table) {
    // A table in Browse has nothing to post and is left alone.
    if (table.State() == DataSetState::Edit || table.State() == DataSetState::Insert)
        table.Post();
}

void FillLookup(Table& table, const QStringList& values) {
    // Each value becomes one record with the text in the first field. First then leaves the cursor
    // on the first value.
    table.CreateDataSet();
    for (const QString& value : values) {
        table.Append();
        table.FieldByIndex(0).SetAsString(value);
        table.Post();
    }
    table.First();
}
} // namespace

// Both timers are children of this object and are single-shot: 500 ms for saves, 100 ms for the
// attendance refresh. Handlers are attached here, before any table opens, so they apply from the
// first load.
DataModule::DataModule(Shell& shell, const QString& dataFolder, QObject* parent)
    : QObject(parent), cdsEvents(TableDefinitions::Events()), cdsAttendance(TableDefinitions::Attendance()),
      cdsInvitations(TableDefinitions::Invitations()), cdsAgentData(TableDefinitions::AgentData()),
      cdsEventTypes(TableDefinitions::EventTypes()),
      cdsAttendanceProcessingTypes(TableDefinitions::AttendanceProcessingTypes()),
      cdsCheckInMethods(TableDefinitions::CheckInMethods()), m_shell(shell), m_dataFolder(dataFolder),
      m_tmrSave(new QTimer(this)), m_timer1(new QTimer(this)) {
    m_tmrSave->setObjectName(QStringLiteral("tmrSave"));
    m_tmrSave->setSingleShot(true);
    m_tmrSave->setInterval(500);
    connect(m_tmrSave, &QTimer::timeout, this, &DataModule::tmrSaveTimer);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, &DataModule::Timer1Timer);
    AttachRules();
}

DataModule::~DataModule() = default;

QString DataModule::DataFolder() const {
    // With no folder given, GetDataFolder is asked on every call, and it also creates the folder.
    return m_dataFolder.isEmpty() ? GetDataFolder() : m_dataFolder;
}

// ---- Rules ----

void DataModule::AttachRules() {
    AttachEventsRules();
    AttachAttendanceRules();
    AttachInvitationsRules();
}

void DataModule::AttachEventsRules() {
    cdsEvents.AfterInsert().Add(ClearModified);
    cdsEvents.BeforePost().Add([](Cursor& events) { SetModifiedWhenChanged(events, kEventsTrackedFields); });
    // Every move of the events cursor filters Attendance and Invitations again.
    cdsEvents.AfterScroll.Add([this](Cursor&) { FilterToCurrentEvent(); });
    // A new event, or one whose identifier changed, gets its own lists once it is posted.
    cdsEvents.AfterPost().Add([this](Cursor&) {
        // The optional values compare by presence and by content: when a new event posts with "17"
        // while the lists show "12", or shows nothing, the lists are filtered again.
        if (SelectedEventID() != m_filteredEvent)
            FilterToCurrentEvent();
    });
}

void DataModule::AttachAttendanceRules() {
    cdsAttendance.AfterInsert().Add(ClearModified);
    cdsAttendance.BeforePost().Add([this](Cursor& attendance) {
        const QString notes = QStringLiteral("Notes");
        // Returns early for inserts, for a Notes that is null after the edit, and for unchanged
        // Notes. Clearing Notes to null therefore leaves Modified alone.
        if (attendance.State() != DataSetState::Edit || attendance.FieldByName(notes).IsNull() ||
            !FieldChanged(attendance, notes))
            return;
        SetModified(attendance);
        // The flag carries the request from BeforePost to AfterPost, so the refresh is only
        // scheduled once the post has succeeded.
        m_notesRefreshPending = true;
    });
    cdsAttendance.AfterPost().Add([this](Cursor&) {
        if (!m_notesRefreshPending)
            return;
        m_notesRefreshPending = false;
        // The refresh runs from Timer1 after the post has finished, not inside this handler.
        // Starting again while it is pending restarts the 100 ms wait.
        m_timer1->start();
    });
}

void DataModule::AttachInvitationsRules() {
    cdsInvitations.AfterInsert().Add(ClearModified);
    cdsInvitations.BeforePost().Add(
        [](Cursor& invitations) { SetModifiedWhenChanged(invitations, kInvitationsTrackedFields); });
}

void DataModule::FilterToCurrentEvent() {
    // Both fixed filters are built once and shared by every call.
    static const Filter noAttendance = Filter::Parse(QStringLiteral("EventID = 0"));
    static const Filter noInvitations = NotDeleted().And(noAttendance);
    // Remembered so AfterPost can tell when the selected identifier changed.
    m_filteredEvent = SelectedEventID();
    if (!m_filteredEvent) {
        cdsAttendance.ApplyFilter(noAttendance);
        cdsInvitations.ApplyFilter(noInvitations);
        return;
    }
    const QString sEventID = *m_filteredEvent;
    cdsAttendance.ApplyFilter(Filter::FieldEquals(QStringLiteral("EventID"), sEventID));
    cdsInvitations.ApplyFilter(NotDeleted().And(Filter::FieldEquals(QStringLiteral("EventID"), sEventID)));
}

std::optional<QString> DataModule::SelectedEventID() {
    // Nothing is selected when Events is closed or shows no records while browsing. During an
    // insert into an empty table, the new record's EventID is returned.
    if (!cdsEvents.Active() || (cdsEvents.State() == DataSetState::Browse && cdsEvents.IsEmpty()))
        return std::nullopt;
    return cdsEvents.FieldByName(QStringLiteral("EventID")).AsString();
}

// ---- Start-up ----

void DataModule::UpdateDatabase() {
    ::UpdateDatabase(DataFolder());
}

void DataModule::FillLookupTables() {
    FillLookup(cdsEventTypes,
               {QStringLiteral("CE Course"), QStringLiteral("Custom Event"), QStringLiteral("Meeting"),
                QStringLiteral("Open House"), QStringLiteral("Training")});
    FillLookup(cdsAttendanceProcessingTypes, {QStringLiteral("Offline"), QStringLiteral("Online")});
    FillLookup(cdsCheckInMethods, {QStringLiteral("CardInsertion"), QStringLiteral("Keyed")});
}

bool DataModule::LoadTables() {
    const QString folder = DataFolder();
    // Files are opened in this order, and the first failure stops the loading of the rest.
    for (Table* table : {&cdsEvents, &cdsInvitations, &cdsAttendance, &cdsAgentData}) {
        if (LoadTable(*table, folder))
            continue;
        // Ending the program: nothing may be written, not even a table that has no file yet.
        for (Table* loaded : {&cdsEvents, &cdsInvitations, &cdsAttendance, &cdsAgentData})
            loaded->CloseWithoutSaving();
        return false;
    }
    return true;
}

bool DataModule::LoadTable(Table& table, const QString& dataFolder) {
    // The data folder already ends with a separator, so the definition's file name is simply
    // appended.
    table.SetFileName(dataFolder + table.Def().fileName);
    try {
        // Only StoreError is turned into the recovery dialog; any other exception leaves this
        // method.
        table.Open();
        return true;
    } catch (const StoreError&) {
        ShowRecoveryDialog(table);
        return false;
    }
}

void DataModule::ShowRecoveryDialog(Table& table) {
    const QString message =
        QStringLiteral(
            "There was an error reading the local %1 data file.\nDo you wish to clear the local data "
            "file?\nClick Cancel and contact support if you wish to attempt to save the data, otherwise "
            "click Yes to clear the local data file and try again.")
            .arg(table.TableName());
    // Cancel is the default button. Only Yes removes the file; No and Cancel return with it
    // untouched.
    const int answer = m_shell.CustomMessageDlg(message, MsgDlgType::mtError, mbYesNoCancel, mbCancel,
                                                QStringLiteral("Error Reading Data File"));
    if (answer != mrYes)
        return;
    const QString path = table.FileName();
    // The path is read first, and the table is closed without saving before the file is removed,
    // so nothing writes it again.
    table.CloseWithoutSaving();
    if (TableFile::RemoveWithCompanions(path))
        m_shell.CustomMessageDlg(
            QStringLiteral("Data file deleted. You must restart Attendra for the change to take place."),
            MsgDlgType::mtInformation, mbOK, mbOK, QStringLiteral("Success"));
    else
        m_shell.CustomMessageDlg(
            QStringLiteral("Failed to delete %1 data file. Contact support. Shutting down.")
                .arg(table.Def().fileName),
            MsgDlgType::mtError, mbOK, mbOK, QStringLiteral("Failed"));
}

void DataModule::CreateIndexes() {
    // Events, Attendance and AgentData get every index their definition lists and then their
    // default ordering. Invitations gets only the look-ups below.
    for (Table* table : {&cdsEvents, &cdsAttendance, &cdsAgentData}) {
        for (const IndexDef& index : table->Def().indexes)
            table->AddIndex(index);
        table->SetIndexName(table->Def().defaultIndex);
    }
    // The check-in path's look-ups, built once here instead of at the first card.
    cdsEvents.PrepareLookup(QStringLiteral("EventID"));
    // Each entry is a field list joined by ';', used as one composite key.
    for (const char* keys : {"EventID", "AttendanceID", "EventID;CardSN", "EventID;ExternalID",
                             "EventID;EmailAddress", "EventID;CardSN;EmailAddress"})
        cdsAttendance.PrepareLookup(QLatin1String(keys));
    for (const char* keys : {"EventID", "EventID;CardSN", "EventID;ExternalID", "EventID;EmailAddress"})
        cdsInvitations.PrepareLookup(QLatin1String(keys));
    cdsAgentData.PrepareLookup(QStringLiteral("CardSN"));
}

void DataModule::ActivateTables() {
    // Lists filtered to no event until one is selected: opening never sorts every row.
    FilterToCurrentEvent();
    // Events opens last, so the lists it filters are open when it scrolls.
    for (Table* table : {&cdsInvitations, &cdsAttendance, &cdsAgentData, &cdsEvents})
        table->Open();
    // The first event of the default order is the selected one; its lists follow.
    cdsEvents.First();
}

// ---- Saving ----

void DataModule::Save() {
    // A pending timer is not restarted, so the first request sets the deadline: calls at 0 and 300
    // ms give one save at 500 ms.
    if (!m_tmrSave->isActive())
        m_tmrSave->start();
}

bool DataModule::SaveNow() {
    // BeforeSave runs first, so values pushed in from editing controls are part of the posts that
    // follow.
    bool posted = ReportStoreErrors([this] { m_beforeSave(); });
    for (Table* table : {&cdsEvents, &cdsAttendance, &cdsInvitations})
        posted = ReportStoreErrors([table] { PostPending(*table); }) && posted;
    // Files are written even when a post failed, because that failed record was cancelled.
    const bool written = ReportStoreErrors([this] {
        // One folder sync for every file a sync rewrote, done before this returns.
        FolderSyncs folderSyncs;
        for (Table* table : {&cdsAttendance, &cdsEvents, &cdsInvitations, &cdsAgentData})
            if (table->Active())
                table->SaveToFile(&folderSyncs);
    });
    return posted && written;
}

void DataModule::tmrSaveTimer() {
    m_tmrSave->stop();
    SaveNow();
}

void DataModule::RefreshAttendance() {
    // Nothing is refreshed for a closed or empty Attendance table.
    if (!cdsAttendance.Active() || cdsAttendance.IsEmpty())
        return;
    cdsAttendance.Refresh();
}

void DataModule::SetAgentValue(const QString& sCardSN, const QString& sField, const QVariant& value) {
    const QString cardSN = QStringLiteral("CardSN");
    // Works on a clone, so the main AgentData cursor and its handlers for scrolling stay put.
    auto agent = cdsAgentData.Clone();
    if (agent->Locate(cardSN, sCardSN, LocateMode::Exact)) {
        agent->Edit();
    } else {
        agent->Append();
        agent->FieldByName(cardSN).SetAsString(sCardSN);
    }
    agent->FieldByName(sField).SetValue(value);
    // The post is not wrapped in ReportStoreErrors, so a store error reaches the caller.
    agent->Post();
}

void DataModule::Timer1Timer() {
    m_timer1->stop();
    // Runs inside ReportStoreErrors because this is a timer callback, where no caller could catch
    // the error.
    ReportStoreErrors([this] { RefreshAttendance(); });
}

bool DataModule::ReportStoreErrors(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const StoreAbort&) {
        CancelPendingChanges();
        return false;
    } catch (const StoreError& error) {
        CancelPendingChanges();
        ReportStoreError(error.Message());
        return false;
    }
}

void DataModule::CancelPendingChanges() {
    // Every active main table loses its pending insert or edit; the lookup tables are not touched.
    for (Table* table : {&cdsEvents, &cdsAttendance, &cdsInvitations, &cdsAgentData})
        if (table->Active())
            table->Cancel();
}

void DataModule::ReportStoreError(const QString& sMessage) {
    // Boxes are shown until ReportErrorsWithoutBoxes is called; after that the message goes to the
    // status log and standard error.
    if (!m_errorsWithoutBoxes) {
        m_shell.CustomMessageDlg(sMessage, MsgDlgType::mtError, mbOK, mbOK, kStoreErrorCaption);
        return;
    }
    m_shell.Status(sMessage, true);
    std::fprintf(stderr, "Attendra: %s\n", qUtf8Printable(sMessage));
}
