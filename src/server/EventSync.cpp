/*
 * Exchanges local records with the service. Sync posts a request document built from the tables
 * together with the credentials. TakeReply applies the reply only once it has been judged good: it
 * replaces the events and the synced event's attendance and invitations, marks what the request
 * carried as accepted, and saves at once. The drivers hold the door, save and remember the
 * selected event beforehand, ask for credentials, and afterwards locate that event again, or
 * today's. Failures are told on the status line and mostly in a dialog, and return false.
 */
#include "server/EventSync.h"

#include "core/Clock.h"
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "server/SyncDocuments.h"
#include "server/SyncInProgress.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "store/FrozenViews.h"
#include "tracking/Identifiers.h"
#include "tracking/TrackingDisplay.h"

namespace {
const QString kPath = QStringLiteral("/api/qvevents/sync/");
const QString kCaption = QStringLiteral("Sync Error");
const QString kEventID = QStringLiteral("EventID");
const QString kDummy = QStringLiteral("DUMMY");

// Appends the text after a space only when it is present and not empty: "Sync complete." with "OK"
// gives "Sync complete. OK", and with nothing it stays "Sync complete."
QString WithText(const QString& sLead, const std::optional<QString>& text) {
    const QString value = text.value_or(QString());
    return value.isEmpty() ? sLead : sLead + QLatin1Char(' ') + value;
}
} // namespace

EventSync::EventSync(Shell& shell, ProgramState& state, DataModule& dm, TrackingDisplay& display,
                     const Clock& clock, ServiceClient& client, const TimeOuts& timeOuts)
    : m_shell(shell), m_state(state), m_dm(dm), m_display(display), m_clock(clock), m_client(client),
      m_timeOuts(timeOuts) {}

void EventSync::Fail(const QString& sText) {
    m_shell.Status(sText, true);
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, kCaption);
}

bool EventSync::Sync(const QString& sUserName, const QString& sPassword, const QString& sEventID) {
    // Held, together with the frozen views, for the whole exchange, including the application of
    // the reply.
    const SyncInProgress running(m_state);
    m_shell.Status(QStringLiteral("Gathering data..."), true);
    FrozenViews frozen(m_freezeViews);
    // SyncRequestDocument fills this with what the request carries, and TakeReply needs it to mark
    // those records accepted.
    CarriedRecords carried;
    QList<FormLine> form{{QStringLiteral("api_user"), sUserName, true},
                         {QStringLiteral("api_secret"), sPassword, true},
                         {QStringLiteral("datatype"), QStringLiteral("xml"), false},
                         {QStringLiteral("data"), SyncRequestDocument(m_dm, carried), true},
                         {QStringLiteral("version"), QStringLiteral("2"), false}};
    // Without an event no eventid line goes out, and Apply then clears every attendance and
    // invitation record rather than one event's.
    if (!sEventID.isEmpty())
        form.append({QStringLiteral("eventid"), sEventID, false});
    m_shell.Status(QStringLiteral("Uploading data to server..."), true);
    const ServiceReply reply = m_client.Post(m_state.sServerURL + kPath, form, m_timeOuts);
    // A connection the server closed gracefully is still taken as a reply.
    if (reply.Failed() && reply.error != RequestError::ClosedGracefully)
        return JudgeFailedRequest(reply);
    return TakeReply(reply.text, sUserName, sPassword, sEventID, carried);
}

bool EventSync::TakeReply(const QString& text, const QString& sUserName, const QString& sPassword,
                          const QString& sEventID) {
    // With no carried records, MarkAccepted returns at once for both tables.
    return TakeReply(text, sUserName, sPassword, sEventID, CarriedRecords());
}

bool EventSync::TakeReply(const QString& text, const QString& sUserName, const QString& sPassword,
                          const QString& sEventID, const CarriedRecords& carried) {
    // The whole reply is read before anything changes: one that breaks off changes nothing.
    const SyncReply parsed = ReadSyncReply(text);
    if (!JudgeReply(parsed, text))
        return false;
    // Credentials are kept only once the reply passes its checks.
    m_state.sAdminUser = sUserName;
    m_state.sAdminPassword = sPassword;
    Apply(parsed, sEventID);
    // Runs after Apply, so records just downloaded already read as uploaded and unmodified and are
    // skipped.
    MarkAccepted(m_dm.cdsAttendance, carried.attendance);
    MarkAccepted(m_dm.cdsInvitations, carried.invitations);
    // At once: a crash before the save would upload the accepted records a second time.
    m_dm.SaveNow();
    return true;
}

bool EventSync::JudgeFailedRequest(const ServiceReply& reply) {
    // A 401 goes to the status line and the error picture only, with no dialog.
    if (reply.httpStatus == 401) {
        m_shell.Status(QStringLiteral("Error: Failed to sync. Invalid username or password."), true);
        m_display.ShowErrorPicture(ErrorPicture::Error);
        return false;
    }
    m_shell.Status(QStringLiteral("Failed to sync data. ") + reply.message, true);
    QString sText = QStringLiteral("Failed to Sync data. ") + reply.message;
    // The library hint is added when the message appears within kNoTlsLibrary, letter case aside.
    if (!reply.message.isEmpty() && kNoTlsLibrary.contains(reply.message, Qt::CaseInsensitive))
        sText +=
            QStringLiteral("\r\nPlease make sure libeay32.dll and ssleay32.dll\r\nare in the same folder as "
                           "Attendra.");
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, kCaption);
    return false;
}

bool EventSync::JudgeReply(const SyncReply& reply, const QString& text) {
    // Checked in order: malformed XML, no root, no response code, then a code not starting with 2
    // ("200" passes, "500" fails). Each failure is told and returns false before anything local
    // changes.
    if (!reply.wellFormed) {
        m_shell.Status(QStringLiteral("Failed to sync data. Invalid XML response. ") + reply.parserMessage,
                       true);
        m_shell.CustomMessageDlg(QStringLiteral("Failed to Sync data. ") + reply.parserMessage,
                                 MsgDlgType::mtError, mbOK, mbOK, kCaption);
        return false;
    }
    if (!reply.hasRoot) {
        m_shell.Status(QStringLiteral("Failed to sync data. Server response: ") + text, true);
        m_shell.CustomMessageDlg(QStringLiteral("Failed to Sync data. Server response: ") + text,
                                 MsgDlgType::mtError, mbOK, mbOK, kCaption);
        return false;
    }
    const QString code = reply.responseCode.value_or(QString());
    if (code.isEmpty()) {
        Fail(QStringLiteral("Failed to upload. Server didn't provide response code."));
        return false;
    }
    if (!code.startsWith(QLatin1Char('2'))) {
        const QString reason = reply.responseText.value_or(QString());
        Fail(reason.isEmpty() ? QStringLiteral("Failed to upload. Server reported an error.")
                              : QStringLiteral("Failed to upload. ") + reason);
        return false;
    }
    return true;
}

void EventSync::Apply(const SyncReply& reply, const QString& sEventID) {
    // Every event is deleted. Attendance and invitations are deleted for the named event only, or
    // all of them when no event is named.
    m_dm.cdsEvents.DeleteWhere(Filter());
    const Filter synced = sEventID.isEmpty() ? Filter() : Filter::FieldEquals(kEventID, sEventID);
    m_dm.cdsAttendance.DeleteWhere(synced);
    m_dm.cdsInvitations.DeleteWhere(synced);
    // The deletions above stand even when the reply brings no data.
    if (!reply.hasData) {
        m_shell.Status(WithText(QStringLiteral("Sync complete. No data returned."), reply.responseText),
                       true);
        return;
    }
    m_shell.Status(QStringLiteral("Downloading data..."), true);
    // Every element is taken, whatever started the sync: the local records are already gone.
    if (reply.events)
        DownloadEvents(*reply.events);
    if (reply.attendance)
        DownloadAttendance(*reply.attendance);
    if (reply.invitations)
        DownloadInvitations(*reply.invitations);
    m_shell.Status(WithText(QStringLiteral("Sync complete."), reply.responseText), true);
}

// The service took every record the request carried. Those the reply did not replace or remap
// and that did not change while it was on its way are now its copy: uploaded and unmodified,
// and a carried deletion is done. Otherwise they would go out again with every sync.
void EventSync::MarkAccepted(Table& table, QHash<QString, int> carried) {
    if (carried.isEmpty() || !table.Active())
        return;
    const bool bHasDeleted = table.FieldExists(QStringLiteral("Deleted"));
    auto cursor = table.Clone();
    cursor->SetIndexName(QString());
    // From the last back: removing a record moves none before it.
    for (int recNo = cursor->RecordCount(); recNo > 0; --recNo) {
        // Record numbers run from RecordCount down to 1.
        cursor->SetRecNo(recNo);
        if (cursor->FieldByName(QStringLiteral("Uploaded")).AsBoolean() &&
            !cursor->FieldByName(QStringLiteral("Modified")).AsBoolean())
            continue;
        // carried counts records per key, and each match uses one count. With two unsent records
        // under one key and a count of 1, only the one met first from the end, the higher record
        // number, is marked.
        const auto found = carried.find(CarriedRecordKey(*cursor));
        if (found == carried.end() || found.value() == 0)
            continue;
        // carried is a copy, so using counts up here leaves the caller's unchanged.
        --found.value();
        // A carried deletion is finished by removing the record locally.
        if (bHasDeleted && cursor->FieldByName(QStringLiteral("Deleted")).AsBoolean()) {
            cursor->Delete();
            continue;
        }
        cursor->Edit();
        cursor->FieldByName(QStringLiteral("Uploaded")).SetAsBoolean(true);
        cursor->FieldByName(QStringLiteral("Modified")).SetAsBoolean(false);
        cursor->Post();
    }
}

void EventSync::Download(Table& table, const std::vector<ReplyRecord>& records, const QString& sError,
                         const Fill& fill, const AfterPost& afterPost) {
    // A clone cursor, so the table's own current row is not moved. The flag fields are looked up
    // once, outside the loop.
    auto cursor = table.Clone();
    const int uploaded = cursor->FieldByName(QStringLiteral("Uploaded")).Index();
    const int modified = cursor->FieldByName(QStringLiteral("Modified")).Index();
    for (const ReplyRecord& record : records) {
        // Each record is tried on its own: one that throws is reported, and the rest still load.
        try {
            cursor->Append();
            fill(*cursor, record);
            // Set after fill, so whatever fill wrote, a downloaded record reads as uploaded and
            // unmodified.
            cursor->FieldByIndex(uploaded).SetAsBoolean(true);
            cursor->FieldByIndex(modified).SetAsBoolean(false);
            cursor->Post();
            // Runs only after a successful post. A throw from afterPost is caught too, and the
            // cursor, back in browse state, is not cancelled.
            if (afterPost)
                afterPost(record);
        } catch (const std::runtime_error& error) {
            // Cancels only while an append or edit is open, dropping the half-filled record.
            if (cursor->State() != DataSetState::Browse)
                cursor->Cancel();
            m_shell.CustomMessageDlg(sError + QString::fromStdString(error.what()), MsgDlgType::mtError, mbOK,
                                     mbOK, kCaption);
        }
    }
}

void EventSync::DownloadEvents(const std::vector<ReplyRecord>& records) {
    m_shell.Status(QStringLiteral("Downloading Events..."), true);
    Download(
        m_dm.cdsEvents, records, QStringLiteral("Error downloading events. "),
        [](Cursor& cursor, const ReplyRecord& record) {
            FillEvent(cursor, record);
            // Every downloaded event starts visible.
            cursor.FieldByName(QStringLiteral("Hidden")).SetAsBoolean(false);
        },
        [this](const ReplyRecord& record) {
            const QString sInternalID = EventValue(record, "InternalID").value_or(QString());
            const QString sEventID = EventValue(record, "QvEventID").value_or(QString());
            // Only when the reply gives both the internal and the service identifier.
            if (!sInternalID.isEmpty() && !sEventID.isEmpty())
                FollowToServerID(sInternalID, sEventID);
        });
}

// The attendance of an event created here follows it to the identifier the service gave it.
void EventSync::FollowToServerID(const QString& sInternalID, const QString& sEventID) {
    auto attendance = m_dm.cdsAttendance.Clone();
    // Each Post moves the row out of the filter, so First is taken again until the filtered view
    // is empty.
    attendance->ApplyFilter(Filter::FieldEquals(kEventID, sInternalID));
    while (!attendance->IsEmpty()) {
        attendance->First();
        attendance->Edit();
        attendance->FieldByName(kEventID).SetAsString(sEventID);
        attendance->Post();
    }
}

void EventSync::DownloadAttendance(const std::vector<ReplyRecord>& records) {
    m_shell.Status(QStringLiteral("Downloading Attendees..."), true);
    // Events are not batched: each event's post makes the lists follow the selected event,
    // which reads the events' own list.
    const ChangeBatch batch(m_dm.cdsAttendance);
    Download(m_dm.cdsAttendance, records, QStringLiteral("Error downloading attendances. "), FillAttendance,
             [this](const ReplyRecord& record) { CachePhoto(record); });
}

// Once its record is in: a photo address without a card serial number has nothing to be kept
// under and is left out.
void EventSync::CachePhoto(const ReplyRecord& record) {
    // Looked up by place: it runs for every attendance record a sync takes.
    static const qsizetype photoAt = AttendanceReplyElements().indexOf(QLatin1String("PhotoURL"));
    // photoAt is found once per run of the program from the attendance element list, and is used
    // as a position in the record.
    const std::optional<QString> url = record.Value(photoAt);
    if (!url)
        return;
    const QString sCardSN = AttendanceValue(record, "CardSN").value_or(QString());
    // Card numbers that IsNoCard rejects keep no photo address.
    if (!IsNoCard(sCardSN))
        m_dm.SetAgentValue(sCardSN, QStringLiteral("PhotoURL"), *url);
}

void EventSync::DownloadInvitations(const std::vector<ReplyRecord>& records) {
    m_shell.Status(QStringLiteral("Downloading Invitations..."), true);
    const ChangeBatch batch(m_dm.cdsInvitations);
    Download(m_dm.cdsInvitations, records, QStringLiteral("Error downloading invitations. "), FillInvitation);
}

// ---- the drivers --------------------------------------------------------------------------------

EventSync::RememberedEvent EventSync::PrepareTables() {
    // Saved first, so local changes are stored before the exchange; then the current event's row
    // is read.
    m_dm.SaveNow();
    RememberedEvent event;
    Table& events = m_dm.cdsEvents;
    // No events: nothing is remembered, the event ID stays empty, and ReselectEvent falls back to
    // today's event.
    if (!events.Active() || events.IsEmpty())
        return event;
    event.bRemembered = true;
    event.sName = events.FieldByName(QStringLiteral("Name")).AsString();
    event.sLocation = events.FieldByName(QStringLiteral("Location")).AsString();
    event.date = events.FieldByName(QStringLiteral("QvEventUTCDate")).Value();
    event.sEventID = events.FieldByName(kEventID).AsString();
    return event;
}

bool EventSync::AskCredentials(bool bPrompt) {
    // Without bPrompt no dialog shows and the credentials already set are used; with it, only OK
    // continues.
    return !bPrompt || m_shell.LoginDialog(LoginDialogUse::InitAndShow).modalResult == mrOk;
}

void EventSync::ReselectEvent(const RememberedEvent& event) {
    m_dm.ReportStoreErrors([&] {
        // Both tables are reopened before the event is looked up again.
        m_dm.cdsEvents.Reopen();
        m_dm.cdsAttendance.Reopen();
        Table& events = m_dm.cdsEvents;
        if (event.bRemembered) {
            // Located by name, location and date together rather than by EventID, since the rows
            // it was read from were all deleted and downloaded again.
            events.Locate(QStringLiteral("Name;Location;QvEventUTCDate"),
                          {event.sName, event.sLocation, event.date}, LocateMode::Exact);
            return;
        }
        if (!events.Active() || events.IsEmpty())
            return;
        const double today = DateToDayCount(m_clock.now().date());
        // With nothing remembered, the cursor stops on the first event whose UTC date falls on
        // today's local day; if there is none, the loop runs to the end.
        for (events.First(); !events.Eof(); events.Next()) {
            const Field date = events.FieldByName(QStringLiteral("QvEventUTCDate"));
            if (!date.IsNull() && UTCDateTimeToLocalDay(date.AsDateTime()) == today)
                break;
        }
    });
}

bool EventSync::DoSync(bool bSelected, bool bPrompt) {
    // The door is held through the dialogs and the exchange.
    const Door::Hold busy(m_state.door);
    const RememberedEvent event = PrepareTables();
    if (!AskCredentials(bPrompt))
        return false;
    // Credentials are read from the login dialog's current values, whether or not it was just
    // shown.
    const LoginResult login = m_shell.LoginDialog(LoginDialogUse::ReadCurrent);
    // When bSelected is false no event is sent, so the exchange covers all events.
    const bool bResult = Sync(login.sUserName, login.sPassword, bSelected ? event.sEventID : QString());
    ReselectEvent(event);
    return bResult;
}

bool EventSync::DoSync(const QStringList& stlEvents, bool bPrompt) {
    const Door::Hold busy(m_state.door);
    RememberedEvent event = PrepareTables();
    event.sEventID.clear();
    if (!AskCredentials(bPrompt))
        return false;
    // An empty list becomes one exchange under kDummy.
    const bool bResult = SyncEach(stlEvents.isEmpty() ? QStringList{kDummy} : stlEvents);
    ReselectEvent(event);
    return bResult;
}

// One exchange per entry with the same credentials; a failure does not stop the next one.
bool EventSync::SyncEach(const QStringList& events) {
    const LoginResult login = m_shell.LoginDialog(LoginDialogUse::ReadCurrent);
    // Only the last exchange's result is returned: a failure followed by a success gives true.
    bool bResult = false;
    for (const QString& sEventID : events)
        bResult = Sync(login.sUserName, login.sPassword, sEventID);
    return bResult;
}

// The identifiers of the events not deleted, latest first, for as long as take agrees.
QStringList EventSync::RecentEventIDs(const std::function<bool(int index, double date)>& take) {
    QStringList ids;
    if (!m_dm.cdsEvents.Active())
        return ids;
    auto events = m_dm.cdsEvents.Clone();
    // Sorted by event date with the latest first, and deleted events filtered out.
    events->SetIndexName(QStringLiteral("Event Date"), true);
    events->ApplyFilter(NotDeleted());
    for (events->First(); !events->Eof(); events->Next()) {
        // take sees the count so far and the date, and the walk stops at its first refusal. With
        // iLastEvents 3, indices 0 to 2 are taken and index 3 stops it.
        if (!take(static_cast<int>(ids.size()),
                  events->FieldByName(QStringLiteral("QvEventUTCDate")).AsDateTime()))
            break;
        ids << events->FieldByName(kEventID).AsString();
    }
    return ids;
}

void EventSync::DoSyncEvents(bool defaultSelected) {
    const Door::Hold busy(m_state.door);
    SyncEventsRequest request;
    Table& events = m_dm.cdsEvents;
    // The dialog offers the selected event only when there is a current event row.
    request.bShowSelected = events.Active() && !events.IsEmpty();
    if (request.bShowSelected)
        request.sEventName = events.FieldByName(QStringLiteral("Name")).AsString();
    request.bDefaultSelected = defaultSelected;
    request.today = m_clock.now().date();
    const SyncEventsResult chosen = m_shell.SyncEventsDialog(request);
    if (chosen.modalResult != mrOk)
        return;
    QStringList ids;
    switch (chosen.option) {
    // All and Selected are one prompted sync each.
    case SyncOption::All:
        DoSync(false, true);
        return;
    case SyncOption::Selected:
        DoSync(true, true);
        return;
    case SyncOption::Last:
        // A prompted exchange under kDummy comes first, so the identifiers below are read from the
        // events the reply brought. Those events are then synced without asking for credentials
        // again.
        DoSync(QStringList(), true);
        ids = RecentEventIDs([&](int index, double) { return index < chosen.iLastEvents; });
        break;
    case SyncOption::Dated: {
        DoSync(QStringList(), true);
        // dtAfterDate becomes a day count, so events from that day on qualify; because the list
        // runs latest first, the walk stops at the first earlier event.
        const double after = DateToDayCount(chosen.dtAfterDate);
        ids = RecentEventIDs([&](int, double date) { return date >= after; });
        break;
    }
    }
    // When nothing is chosen, this is told on the status line and no further exchange runs.
    if (ids.isEmpty())
        m_shell.Status(QStringLiteral("No events meet the criteria. No event attendances were synced."),
                       true);
    else
        DoSync(ids, false);
}
