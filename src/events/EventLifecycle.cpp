/*
 * Creates, deletes and clears events in the data module's tables, asking the host through the
 * shell and syncing through the server calls. A new event is appended under a free "TEMP"
 * identifier and the next "New Event" name, posted twice, and then selected after the events and
 * attendance tables are reopened and the data saved. Deleting works on the events table's current
 * record. An event never uploaded goes at once with its attendance and invitations. An uploaded
 * one is marked deleted and synced, and the mark is taken back when the sync fails. Clearing
 * checks the pending counts both before and after an optional sync.
 */
#include "events/EventLifecycle.h"

#include "core/Clock.h"
#include "core/ServerCalls.h"
#include "core/Shell.h"
#include "events/WizardFlow.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "store/FrozenViews.h"

#include <QRegularExpression>
#include <QSet>
#include <array>

namespace {
const QString kEventID = QStringLiteral("EventID");
const QString kNewEvent = QStringLiteral("New Event");
using PendingCounts = std::array<int, 3>;

// Counts through a clone, so the filter is applied to the clone and not to the table itself; an
// inactive table counts as 0.
int CountMatching(Cursor& table, const Filter& filter) {
    if (!table.Active())
        return 0;
    auto cursor = table.Clone();
    cursor->ApplyFilter(filter);
    return cursor->RecordCount();
}

// The non-zero counts of events, attendances and invitations, each as before + N + kind + after.
QString DescribeCounts(const PendingCounts& counts, const QString& sBefore, const QString& sAfter) {
    static const char* const kinds[] = {" events", " attendances", " invitations"};
    // Example: counts {2, 0, 1} with before "You have " and after " pending." give "You have 2
    // events pending. You have 1 invitations pending."; all zeros give an empty text, which
    // callers read as nothing pending.
    QStringList parts;
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] > 0)
            parts << sBefore + QString::number(counts[i]) + QLatin1String(kinds[i]) + sAfter;
    return parts.join(QLatin1Char(' '));
}

// Sets values on the current record (appended, or edited from here) and posts them; a failure
// drops the pending change before it travels on.
void EditPosted(Cursor& cursor, const std::function<void()>& setValues) {
    // An appended record is still being inserted and is posted as it is; only a browsed record
    // needs Edit first.
    if (cursor.State() == DataSetState::Browse)
        cursor.Edit();
    try {
        setValues();
        cursor.Post();
    } catch (...) {
        // Cancel drops the half-set values before the exception reaches the caller, so the cursor
        // does not stay in edit or insert state.
        cursor.Cancel();
        throw;
    }
}

} // namespace

// The prefix is matched without regard to case. Examples: "New Event" gives 1, "new event 7" and
// "New Event7" give 7, "New Event 7b" and "New Events" give -1, and "Meeting" gives nothing;
// digits too large for an int fail toInt and also give -1.
std::optional<int> NewEventNumber(const QString& sName) {
    if (sName.size() < kNewEvent.size() ||
        sName.left(kNewEvent.size()).compare(kNewEvent, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString sRest = sName.mid(kNewEvent.size());
    if (sRest.isEmpty())
        return 1;
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?[0-9]+$"));
    bool ok = false;
    // The pattern allows only leading blanks and a sign before the digits, so the trimmed rest is
    // a plain integer; without a match ok stays false.
    const int value = number.match(sRest).hasMatch() ? sRest.trimmed().toInt(&ok) : 0;
    return ok ? value : -1;
}

EventLifecycle::EventLifecycle(DataModule& dm, Shell& shell, ServerCalls& server, const Clock& clock)
    : m_dm(dm), m_shell(shell), m_server(server), m_clock(clock) {}

QString EventLifecycle::GetNextEventName() const {
    if (!m_dm.cdsEvents.Active())
        return kNewEvent;
    // Deleted events that were never uploaded are left out, so their numbers can be handed out
    // again.
    static const Filter counted = Filter::Parse(QStringLiteral("Deleted = False OR Uploaded = True"));
    auto events = m_dm.cdsEvents.Clone();
    events->ApplyFilter(counted);
    std::optional<int> largest;
    for (events->First(); !events->Eof(); events->Next()) {
        const std::optional<int> number =
            NewEventNumber(events->FieldByName(QStringLiteral("Name")).AsString());
        if (number && (!largest || *number > *largest))
            largest = number;
    }
    // No numbered name, or only unreadable or negative ones, gives the bare "New Event". Example:
    // "New Event" and "New Event 4" give largest 4 and "New Event5", with no space; widening to
    // qint64 keeps INT_MAX from wrapping.
    if (!largest || *largest < 0)
        return kNewEvent;
    return kNewEvent + QString::number(qint64(*largest) + 1);
}

QString EventLifecycle::NextTemporaryEventID() const {
    QSet<QString> used;
    if (m_dm.cdsEvents.Active()) {
        auto events = m_dm.cdsEvents.Clone();
        for (events->First(); !events->Eof(); events->Next())
            used.insert(events->FieldByName(kEventID).AsString());
    }
    // Example: with TEMP1 and TEMP3 in use, the loop stops at 2 and gives TEMP2.
    int n = 1;
    while (used.contains(QStringLiteral("TEMP") + QString::number(n)))
        ++n;
    return QStringLiteral("TEMP") + QString::number(n);
}

// Writes onto the current record, so it must run inside EditPosted after Append. It clears the
// identity and text fields, sets Open House, open registration, online processing, today's date
// from the clock and 0 CE hours, turns serial scans and photos on and every other flag off.
void EventLifecycle::FillNewEventValues() {
    Table& events = m_dm.cdsEvents;
    for (const char* field : {"OwnerID", "AssocID", "Location", "ExternalID", "Description"})
        events.FieldByName(QLatin1String(field)).Clear();
    events.FieldByName(QStringLiteral("QvEventType")).SetAsString(QStringLiteral("Open House"));
    events.FieldByName(QStringLiteral("RegistrationType")).SetAsString(QStringLiteral("Open"));
    events.FieldByName(QStringLiteral("AttendanceProcessingType")).SetAsString(QStringLiteral("Online"));
    events.FieldByName(QStringLiteral("QvEventUTCDate")).SetAsDateTime(DateToDayCount(m_clock.now().date()));
    events.FieldByName(QStringLiteral("CEHours")).SetAsInteger(0);
    for (const char* field : {"AllowSNScan", "DisplayPhotos"})
        events.FieldByName(QLatin1String(field)).SetAsBoolean(true);
    for (const char* field :
         {"RecordCheckout", "RequirePINVerification", "Hidden", "RequireInvitation", "Uploaded", "Deleted"})
        events.FieldByName(QLatin1String(field)).SetAsBoolean(false);
}

void EventLifecycle::NewEvent() {
    SelectNewEvent(AppendNewEvent());
}

void EventLifecycle::DoWizard() {
    const WizardResult result = m_shell.ShowWizardDialog();
    if (result.modalResult != mrOk)
        return;
    // The wizard's other path opens the Sync Events dialog, without "Selected Event" preselected.
    if (!result.answers.bCreateEvent) {
        m_server.DoSyncEvents(false);
        return;
    }
    NewEventFromWizard(result.answers);
}

void EventLifecycle::NewEventFromWizard(const WizardAnswers& answers) {
    const QString sEventID = AppendNewEvent();
    Table& events = m_dm.cdsEvents;
    // A third post over the appended defaults: the wizard's values replace the name and the
    // defaults, and registration, processing, serial scans and invitations are set again here.
    EditPosted(events, [&] {
        const bool bCE = answers.IsCECourse();
        events.FieldByName(QStringLiteral("Name")).SetAsString(answers.sEventName);
        events.FieldByName(QStringLiteral("Description")).SetAsString(answers.sDescription);
        // A CE Course takes the CE identifier and its hours; every other type takes the online
        // identifier and 0 hours.
        events.FieldByName(QStringLiteral("ExternalID"))
            .SetAsString(bCE ? answers.sCEExternalID : answers.sOnlineExternalID);
        events.FieldByName(QStringLiteral("Location")).SetAsString(answers.sLocation);
        events.FieldByName(QStringLiteral("QvEventType")).SetAsString(answers.sEventType);
        events.FieldByName(QStringLiteral("RegistrationType")).SetAsString(QStringLiteral("Open"));
        events.FieldByName(QStringLiteral("AttendanceProcessingType")).SetAsString(QStringLiteral("Online"));
        events.FieldByName(QStringLiteral("QvEventUTCDate")).SetAsDateTime(DateToDayCount(answers.eventDate));
        events.FieldByName(QStringLiteral("RecordCheckout")).SetAsBoolean(answers.bRecordCheckout);
        events.FieldByName(QStringLiteral("AllowSNScan")).SetAsBoolean(true);
        events.FieldByName(QStringLiteral("DisplayPhotos")).SetAsBoolean(answers.bDisplayPhoto);
        events.FieldByName(QStringLiteral("RequirePINVerification")).SetAsBoolean(answers.bRequirePIN);
        events.FieldByName(QStringLiteral("RequireInvitation")).SetAsBoolean(false);
        events.FieldByName(QStringLiteral("CEHours")).SetAsInteger(bCE ? answers.iCEHours : 0);
    });
    SelectNewEvent(sEventID);
}

QString EventLifecycle::AppendNewEvent() {
    Table& events = m_dm.cdsEvents;
    // Both are worked out from the events as they stand, before the new row is appended.
    const QString sEventID = NextTemporaryEventID();
    const QString sName = GetNextEventName();
    events.Append();
    EditPosted(events, [this] { FillNewEventValues(); });
    // A second post, as an edit, so the new event counts as changed.
    EditPosted(events, [&] {
        events.FieldByName(kEventID).SetAsString(sEventID);
        events.FieldByName(QStringLiteral("Name")).SetAsString(sName);
    });
    return sEventID;
}

void EventLifecycle::SelectNewEvent(const QString& sEventID) {
    Table& events = m_dm.cdsEvents;
    // Locating after both reopens leaves the cursor on the new event; the data is saved before the
    // reminder is shown.
    events.Reopen();
    m_dm.cdsAttendance.Reopen();
    events.Locate(kEventID, sEventID, LocateMode::Exact);
    m_dm.Save();
    m_shell.CustomMessageDlg(
        QStringLiteral("If you are syncing your Events, remember to do so before adding another Event."),
        MsgDlgType::mtInformation, mbOK, mbOK, QStringLiteral("Attendra"));
}

void EventLifecycle::DoDeleteEvent() {
    Table& events = m_dm.cdsEvents;
    if (!events.Active() || events.IsEmpty())
        return;
    // The identifier and name of the current record are read before any dialog opens, and the
    // later deletes use them.
    const QString sEventID = events.FieldByName(kEventID).AsString();
    const QString sName = events.FieldByName(QStringLiteral("Name")).AsString();
    // Only Yes goes on; No, Cancel and the default Cancel all stop here.
    if (m_shell.CustomMessageDlg(
            QStringLiteral("Are you sure that you wish to delete the event '") + sName + QStringLiteral("'?"),
            MsgDlgType::mtConfirmation, mbYesNoCancel, mbCancel, QStringLiteral("Delete Event")) != mrYes)
        return;
    const int attendances = CountMatching(m_dm.cdsAttendance, Filter::FieldEquals(kEventID, sEventID));
    // The second question is asked only when the event has attendance records.
    if (attendances > 0 &&
        m_shell.CustomMessageDlg(QStringLiteral("The selected event has ") + QString::number(attendances) +
                                     QStringLiteral(" attendance records. Are you sure?"),
                                 MsgDlgType::mtConfirmation, mbYesNoCancel, mbCancel,
                                 QStringLiteral("Delete Attendances")) != mrYes)
        return;
    // An uploaded event has to go through a sync; any other event is removed locally.
    if (events.FieldByName(QStringLiteral("Uploaded")).AsBoolean())
        DeleteUploadedEvent(sEventID);
    else
        DeleteLocalEvent(sEventID);
}

void EventLifecycle::DeleteLocalEvent(const QString& sEventID) {
    // The server never saw the event: its attendance and invitations go with it instead of
    // lingering unseen.
    {
        // FrozenViews is given the freeze callback for this scope, which ends before the save.
        FrozenViews frozen(m_freezeViews);
        m_dm.cdsAttendance.DeleteWhere(Filter::FieldEquals(kEventID, sEventID));
        m_dm.cdsInvitations.DeleteWhere(Filter::FieldEquals(kEventID, sEventID));
        // Delete removes the current record, which is still the event chosen in DoDeleteEvent.
        m_dm.cdsEvents.Delete();
    }
    m_dm.Save();
}

void EventLifecycle::DeleteUploadedEvent(const QString& sEventID) {
    const QString sCaption = QStringLiteral("Sync Required");
    // Here Yes is the default button; any other answer reports the abort and leaves the event
    // untouched.
    if (m_shell.CustomMessageDlg(
            QStringLiteral("You must sync the records to delete the uploaded event from the "
                           "server.\r\nDo you wish to sync the records now?"),
            MsgDlgType::mtConfirmation, mbYesNoCancel, mbYes, sCaption) != mrYes) {
        m_shell.CustomMessageDlg(QStringLiteral("Delete aborted."), MsgDlgType::mtError, mbOK, mbOK,
                                 sCaption);
        return;
    }
    Table& events = m_dm.cdsEvents;
    // The Deleted mark is posted and saved before the selected event is synced with a credentials
    // prompt; a failed sync takes the mark back.
    events.Edit();
    events.FieldByName(QStringLiteral("Deleted")).SetAsBoolean(true);
    events.Post();
    m_dm.Save();
    if (!m_server.DoSync(true, true))
        RestoreUploadedEvent(sEventID);
}

void EventLifecycle::RestoreUploadedEvent(const QString& sEventID) {
    // The event is found through a clone and set back to not deleted and uploaded; when it cannot
    // be found, the save and the error message still happen.
    auto all = m_dm.cdsEvents.Clone();
    if (all->Locate(kEventID, sEventID, LocateMode::Exact)) {
        all->Edit();
        all->FieldByName(QStringLiteral("Deleted")).SetAsBoolean(false);
        all->FieldByName(QStringLiteral("Uploaded")).SetAsBoolean(true);
        all->Post();
    }
    m_dm.SaveNow();
    m_shell.CustomMessageDlg(
        QStringLiteral(
            "Unable to delete the uploaded event from the server.\r\nDelete aborted. You can try again."),
        MsgDlgType::mtError, mbOK, mbOK, QStringLiteral("Sync Required"));
    // The table's own cursor is moved back onto the event after the message.
    m_dm.cdsEvents.Locate(kEventID, sEventID, LocateMode::Exact);
}

QString EventLifecycle::PendingText(const QString& sBefore, const QString& sAfter) const {
    // Pending means not yet uploaded, or modified since.
    static const Filter pending = Filter::Parse(QStringLiteral("Uploaded = False OR Modified = True"));
    const PendingCounts counts = {CountMatching(m_dm.cdsEvents, pending),
                                  CountMatching(m_dm.cdsAttendance, pending),
                                  CountMatching(m_dm.cdsInvitations, pending)};
    return DescribeCounts(counts, sBefore, sAfter);
}

bool EventLifecycle::ConfirmClear(const QString& sText, const QString& sCaption) {
    // Only Yes confirms; Cancel is the default button.
    return m_shell.CustomMessageDlg(sText, MsgDlgType::mtConfirmation, mbYesNoCancel, mbCancel, sCaption) ==
           mrYes;
}

void EventLifecycle::DoClearEvents() {
    Table& events = m_dm.cdsEvents;
    if (!events.Active() || events.IsEmpty()) {
        m_shell.Status(QStringLiteral("No events to clear. Clear action aborted."), true);
        return;
    }
    const QString sPlain =
        QStringLiteral("Are you sure that you wish to clear the events? You can sync to restore them.");
    const QString sClearEvents = QStringLiteral("Clear Events");
    const QString sPending =
        PendingText(QStringLiteral("You have "), QStringLiteral(" that are modified or not uploaded."));
    // With nothing pending, a plain confirmation is enough.
    if (sPending.isEmpty()) {
        if (ConfirmClear(sPlain, sClearEvents))
            ClearEvents();
        return;
    }
    if (!ConfirmClear(sPending +
                          QStringLiteral("\r\nYou must sync before clearing. Click Yes to sync and continue."
                                         "\r\nClick cancel and use 'Delete Event' to delete events."),
                      QStringLiteral("Sync Required")))
        return;
    // The sync's own result is ignored; counting the pending records again afterwards decides what
    // to ask next. Example: if 2 attendances stay pending, the host reads "2 attendances failed to
    // sync." and may still clear.
    m_server.DoSync(QStringList{QStringLiteral("DUMMY")}, true);
    const QString sFailed = PendingText(QString(), QStringLiteral(" failed to sync."));
    if (sFailed.isEmpty()) {
        if (ConfirmClear(sPlain, sClearEvents))
            ClearEvents();
        return;
    }
    if (ConfirmClear(sFailed + QStringLiteral("\r\nDo you wish to clear the events anyway?"),
                     QStringLiteral("Failed to Sync")))
        ClearEvents();
}

void EventLifecycle::ClearEvents() {
    {
        FrozenViews frozen(m_freezeViews);
        // DeleteWhere with a default Filter empties each of the four tables, the agent data
        // included, all under one freeze.
        for (Table* table : {&m_dm.cdsEvents, &m_dm.cdsAttendance, &m_dm.cdsInvitations, &m_dm.cdsAgentData})
            table->DeleteWhere(Filter());
    }
    m_shell.Status(QStringLiteral("Events cleared. Sync to restore them."), true);
}
