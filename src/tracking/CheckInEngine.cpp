/*
 * Carries one check-in or check-out from the entry box to the attendance table. CheckInOut builds
 * a fresh Attempt, and Run passes it through a fixed chain of steps; each step returns Continue or
 * Ended, and when it returns Ended it has already told the user why. The early steps check the
 * input and the selected event, confirm an event that isn't for today, make sure the event is on
 * the server and that an administrator login is known, and then find the attendee by card, member
 * ID, invitation or guest book. For an online-processed event while online, RunOnline sends the
 * attempt to the server and writes the answer locally; otherwise RecordOffline finds or appends
 * the record itself. The m_busy flag, set by Run around its later steps, makes CheckEvent refuse a
 * second check-in while the dialogs of a running one are open, and m_guestBook keeps a guest's
 * typed fields between tries.
 */
#include "tracking/CheckInEngine.h"

#include "core/Clock.h"
#include "core/ProgramState.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "tracking/Identifiers.h"
#include "tracking/OfflineMode.h"
#include "tracking/TrackingDisplay.h"

#include <QLocale>
#include <cmath>

namespace {
// Card value given to an invited person without a card of their own, as in FindInvitation.
const QString kNone = QStringLiteral("None");
const QString kCardRecentlyCheckedIn =
    QStringLiteral("Card recently checked in. Are you sure that you wish to check out?");
const QString kConfirmCheckIn = QStringLiteral("Confirm CheckIn");
const QString kSwitchToOffline = QStringLiteral("Switch to Offline Mode");
// Window after a check-in within which a second read of the same attendee asks before checking
// them out; see RecentCheck.
constexpr qint64 kOneMinuteMs = 60 * 1000;

// Turns a UTC day count into local wall-clock text in the system locale's long time format, for
// the status line.
QString LocalTimeText(double dtUTC) {
    const QDateTime local = DayCountToDateTime(UTCDateTimeToLocalDateTime(dtUTC));
    return QLocale::system().toString(local.time(), LongTimeFormat());
}

// Case-insensitive match of "none" and its prefixes "non", "no" and "n"; for example "NO" is
// refused, while "nob" and the empty string pass.
bool IsPlaceholder(const QString& sValue) {
    const QString lower = sValue.toLower();
    return lower == QLatin1String("none") || lower == QLatin1String("non") || lower == QLatin1String("no") ||
           lower == QLatin1String("n");
}

// Empty text becomes a null QVariant, so an appended record holds null rather than an empty string
// for a guest's missing card or member ID.
QVariant TextOrNull(const QString& sValue) {
    return sValue.isEmpty() ? QVariant() : QVariant(sValue);
}

// Overwrites the five person fields of the cursor's current record; every caller has put that
// record into Append or Edit before calling.
void WritePerson(Cursor& record, const QString& sLastName, const QString& sFirstName, const QString& sCompany,
                 const QString& sTelephone, const QString& sNotes) {
    record.FieldByName(QStringLiteral("LastName")).SetAsString(sLastName);
    record.FieldByName(QStringLiteral("FirstName")).SetAsString(sFirstName);
    record.FieldByName(QStringLiteral("Company")).SetAsString(sCompany);
    record.FieldByName(QStringLiteral("Telephone")).SetAsString(sTelephone);
    record.FieldByName(QStringLiteral("Notes")).SetAsString(sNotes);
}

// A recorded check-in: Uploaded when the server holds it, never an open invitation any more.
void WriteCheckIn(Cursor& record, double dtCheckIn, const QString& sMethod, bool bUploaded) {
    record.FieldByName(QStringLiteral("UTCCheckIn")).SetAsDateTime(dtCheckIn);
    record.FieldByName(QStringLiteral("CheckInMethod")).SetAsString(sMethod);
    record.FieldByName(QStringLiteral("Uploaded")).SetAsBoolean(bUploaded);
    record.FieldByName(QStringLiteral("Invited")).SetAsBoolean(false);
}
} // namespace

// The working values of one call.
struct CheckInEngine::Attempt {
    // Raw input. Prepare strips blanks from the e-mail address, and FindInvitation and
    // AcceptUninvited may replace or clear the card value.
    QString sCardSN, sEmailAddress;
    bool bManual = false;
    // Changes the blank-input message, lets ResolveByCard search invitations by user name, and
    // lets AcceptUninvited re-run a card-shaped value.
    bool bRequiredInvite = false;

    QString sEventID, sExternalID, sLastName, sFirstName, sCompany, sTelephone, sNotes;
    // UTC day count of an existing check-in, copied from a located record; it stays 0 on a first
    // visit, which RunOnline reads as not a check-out.
    double dtCheckIn = 0;
    // The value that found the invitation, either a card or a member ID;
    // LocateOrAppendOnlineRecord uses it to find the invited person's record.
    QString sCheckInMethod, sPIN, sInvitationKey;
    OnlineAttendance online;
    // The server's answer for the card value, filled only after the local lookups have failed.
    CardHolder fromAPI;
    // The current time as a UTC day count, fixed once in Prepare so that every time written during
    // this call agrees.
    double now = 0;
};

CheckInEngine::CheckInEngine(DataModule& dm, TrackingDisplay& display, ProgramState& state, Shell& shell,
                             const Clock& clock, ServerCalls& server)
    : m_dm(dm), m_display(display), m_state(state), m_shell(shell), m_clock(clock), m_server(server) {}

// An event counts as selected when the events table is open and not empty; only then are the two
// flags read, from its current record.
SelectedEventFacts CheckInEngine::SelectedEvent() const {
    SelectedEventFacts facts;
    facts.exists = m_dm.cdsEvents.Active() && !m_dm.cdsEvents.IsEmpty();
    if (facts.exists) {
        facts.requireInvitation = EventFlag("RequireInvitation");
        facts.allowSNScan = EventFlag("AllowSNScan");
    }
    return facts;
}

// Reads from the events table's current record, so every step relies on the selection not moving
// during the call.
QString CheckInEngine::EventText(const char* field) const {
    return m_dm.cdsEvents.FieldByName(QLatin1String(field)).AsString();
}

bool CheckInEngine::EventFlag(const char* field) const {
    return m_dm.cdsEvents.FieldByName(QLatin1String(field)).AsBoolean();
}

// Exact, case-sensitive compare; any other processing type goes down the local path.
bool CheckInEngine::ProcessedOnline() const {
    return EventText("AttendanceProcessingType") == QLatin1String("Online");
}

// Public entry point. It copies the input into a fresh Attempt, holds m_state.door for the whole
// call, and runs the chain with bRepeated false so that the busy check applies.
void CheckInEngine::CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                               bool bRequiredInvite) {
    Attempt a;
    a.sCardSN = sCardSN;
    a.sEmailAddress = sEmailAddress;
    a.bManual = bManual;
    a.bRequiredInvite = bRequiredInvite;
    const Door::Hold busy(m_state.door);
    // A store error (a rejected post) ends the check-in with its message; the view keeps what it showed.
    m_dm.ReportStoreErrors([&] { Run(a, false); });
}

// CheckInput and CheckEvent run before m_busy is set, because CheckEvent refuses while m_busy is
// set; a nested run from AcceptUninvited passes bRepeated true to get past that refusal.
void CheckInEngine::Run(Attempt& a, bool bRepeated) {
    Prepare(a);
    if (CheckInput(a) == Outcome::Ended || CheckEvent(a, bRepeated) == Outcome::Ended)
        return;
    // Restores the previous value rather than false, so a nested Run leaves m_busy true for the
    // outer run that is still in progress.
    const bool wasBusy = m_busy;
    m_busy = true;
    // A local guard whose destructor restores m_busy on every return below, and also when the
    // stack is unwound by an exception.
    struct Release {
        bool& busy;
        bool was;
        ~Release() { busy = was; }
    } release{m_busy, wasBusy};

    if (ConfirmNotToday(a) == Outcome::Ended || EnsureEventOnServer(a) == Outcome::Ended ||
        EnsureAdministrator(a) == Outcome::Ended || ResolveAttendee(a) == Outcome::Ended)
        return;
    // Stored in the record and sent to the server as the check-in method.
    a.sCheckInMethod = a.bManual ? QStringLiteral("Keyed") : QStringLiteral("CardInsertion");
    // bSkipInvitationCheck is set by ResolveByCard when the card already has an attendance record,
    // and by AcceptUninvited before it re-runs.
    if (EventFlag("RequireInvitation") && !m_state.bSkipInvitationCheck &&
        CheckInvitation(a) == Outcome::Ended)
        return;
    // A failed online call also returns Continue; RecordOffline then returns at once for this
    // online event, so only Finish's save follows.
    if (!m_state.bOffline && ProcessedOnline() && RunOnline(a) == Outcome::Ended)
        return;
    if (RecordOffline(a) == Outcome::Ended)
        return;
    Finish(a);
}

// Every call works on a fresh Attempt, so the working values start empty.
void CheckInEngine::Prepare(Attempt& a) {
    a.sEmailAddress = a.sEmailAddress.remove(QLatin1Char(' ')).trimmed();
    // Local clock time converted to a UTC day count, the unit every date field here uses.
    a.now = LocalDateTimeToUTCDateTime(DateTimeToDayCount(m_clock.now()));
    // Clears the previous result from the screen before this attempt shows any message.
    m_display.ClearCheckInOut(false);
}

// Steps that need nothing but the input.
CheckInEngine::Outcome CheckInEngine::CheckInput(Attempt& a) {
    // Checked before blankness; an empty value matches none of the placeholders.
    if (IsPlaceholder(a.sCardSN) || IsPlaceholder(a.sEmailAddress)) {
        m_shell.Status(QStringLiteral("Error: You cannot Check in/out 'None'"), true);
        m_display.Sound(DoorSound::Error);
        return Outcome::Ended;
    }
    // A guest gives only an e-mail address, so only input with both values empty is refused;
    // bRequiredInvite picks the wording of the message.
    if (a.sCardSN.isEmpty() && a.sEmailAddress.isEmpty()) {
        Fail(a.bRequiredInvite ? QStringLiteral("Error: Value cannot be blank. Enter a valid value.")
                               : QStringLiteral("Error: CardSN cannot be blank. Enter a CardSN."));
        return Outcome::Ended;
    }
    return Outcome::Continue;
}

CheckInEngine::Outcome CheckInEngine::CheckEvent(Attempt& a, bool bRepeated) {
    if (!SelectedEvent().exists) {
        m_shell.Status(QStringLiteral("Error: You must select an event to track attendance."), true);
        // Leads the user to pick an event, unless the wizard is already showing or layout mode is
        // on.
        if (!m_shell.IsWizardVisible() && !m_state.bLayoutMode)
            m_shell.OpenWizard();
        OfferRetry(a);
        return Outcome::Ended;
    }
    if (m_shell.IsWizardVisible()) {
        m_shell.Status(QStringLiteral("Error: You must close the event wizard to track attendance."), true);
        OfferRetry(a);
        return Outcome::Ended;
    }
    // Dialogs and requests of a running check-in or sync let other events in; none may start another.
    if (!bRepeated && (m_busy || m_state.bSyncInProgress)) {
        m_shell.Status(QStringLiteral("Error: You must complete the current checkin."), true);
        return Outcome::Ended;
    }
    // EventID keys every attendance and invitation lookup, so a null one stops the check-in here.
    if (m_dm.cdsEvents.FieldByName(QStringLiteral("EventID")).IsNull()) {
        Fail(QStringLiteral("Error: Data error. Missing EventID. Contact technical support."));
        OfferRetry(a);
        return Outcome::Ended;
    }
    // SyncSelectedEvent may replace this once the server gives the event its identifier.
    a.sEventID = EventText("EventID");
    // A PIN-verified event needs a card value; an entry with only an e-mail address is refused
    // with both a status line and an error box.
    if (EventFlag("RequirePINVerification") && a.sCardSN.isEmpty()) {
        m_shell.Status(QStringLiteral("PIN Required. You must enter a Tallybadge SN to check in."), true);
        m_display.Sound(DoorSound::Error);
        ErrorBox(QStringLiteral("PIN Required. You must enter a TallybadgeSN to check in."),
                 QStringLiteral("PIN Required"));
        OfferRetry(a);
        return Outcome::Ended;
    }
    return Outcome::Continue;
}

CheckInEngine::Outcome CheckInEngine::ConfirmNotToday(Attempt& a) {
    // Passes when the event has no date, when bNotTodayConfirmed is already set, or when the date
    // part of the event matches today's local date.
    const Field date = m_dm.cdsEvents.FieldByName(QStringLiteral("QvEventUTCDate"));
    // floor drops the time of day: a day count of 45000.75 keeps day 45000.
    if (date.IsNull() || m_state.bNotTodayConfirmed ||
        DayCountToDateTime(std::floor(date.AsDateTime())).date() == m_clock.now().date())
        return Outcome::Continue;
    const int answer =
        Ask(QStringLiteral("The selected event is not for today. Are you sure that you wish to "
                           "track attendance for the selected event?"),
            QStringLiteral("Confirm that you have the correct event selected"), mbCancel);
    // Only Yes goes on; No, Cancel or closing the box aborts the attempt.
    if (answer != mrYes) {
        Aborted(a);
        OfferRetry(a);
        return Outcome::Ended;
    }
    // Later check-ins skip this question while the flag stays set.
    m_state.bNotTodayConfirmed = true;
    return Outcome::Continue;
}

CheckInEngine::Outcome CheckInEngine::EnsureEventOnServer(Attempt& a) {
    // A sync is needed only for an online-processed event that isn't uploaded yet, and only while
    // the program is online.
    if (m_state.bOffline || !ProcessedOnline() || EventFlag("Uploaded"))
        return Outcome::Continue;
    m_shell.Status(QStringLiteral("You must sync the event before you can track attendance."), true);
    const int answer = Ask(
        QStringLiteral("You must sync the event with the web server before you can track attendance on it. "
                       "\r\nDo you wish to sync the event now?\r\nClick Yes to sync the event and "
                       "continue.\r\nClick No to continue offline."),
        QStringLiteral("Sync Required"), mbYes);
    // Yes syncs now; No offers offline mode, which PIN events refuse; anything else aborts without
    // a retry offer.
    if (answer == mrYes)
        return SyncSelectedEvent(a);
    if (answer == mrNo)
        return OfferOffline(
            a,
            QStringLiteral("You have set the event to require PIN verification.\r\nYou must sync "
                           "the event and be online to use that feature."),
            QStringLiteral("Do you wish to continue to track events offline?"));
    Aborted(a);
    return Outcome::Ended;
}

CheckInEngine::Outcome CheckInEngine::SyncSelectedEvent(Attempt& a) {
    // The login read here becomes the administrator login for this check-in and later online
    // calls.
    const LoginResult login = m_shell.LoginDialog(LoginDialogUse::ReadCurrent);
    m_state.sAdminUser = login.sUserName;
    m_state.sAdminPassword = login.sPassword;
    // Name, location and date are captured before the sync because the sync can give the event a
    // new EventID; afterwards they identify it again.
    const QString name = EventText("Name");
    const QString location = EventText("Location");
    const QString date = EventText("QvEventUTCDate");
    m_server.DoSync(true, true);
    // An empty table, or a current record that differs in any of the three texts, means the
    // selection was lost during the sync.
    if (m_dm.cdsEvents.IsEmpty() || EventText("Name") != name || EventText("Location") != location ||
        EventText("QvEventUTCDate") != date) {
        Fail(QStringLiteral("Unable to locate selected event after syncing."));
        OfferRetry(a);
        return Outcome::Ended;
    }
    // Uploaded still being false means the sync didn't get this event onto the server.
    if (!EventFlag("Uploaded")) {
        Fail(QStringLiteral("Failed to sync events."));
        ErrorBox(QStringLiteral("Failed to sync events."), QStringLiteral("Sync Error"));
        OfferRetry(a);
        return Outcome::Ended;
    }
    // The server gives a new event its permanent identifier.
    a.sEventID = EventText("EventID");
    return Outcome::Continue;
}

CheckInEngine::Outcome CheckInEngine::OfferOffline(Attempt& a, const QString& sPINMessage,
                                                   const QString& sQuestion) {
    // PIN verification needs the server, so such events end with the caller's explanation instead
    // of an offer of offline mode.
    if (EventFlag("RequirePINVerification")) {
        ErrorBox(sPINMessage, QStringLiteral("Error"));
        m_display.ShowErrorPicture(ErrorPicture::Error);
        OfferRetry(a);
        return Outcome::Ended;
    }
    if (Ask(sQuestion, kSwitchToOffline, mbCancel) != mrYes) {
        Aborted(a);
        OfferRetry(a);
        return Outcome::Ended;
    }
    SwitchToOfflineMode(m_shell, m_state);
    return Outcome::Continue;
}

CheckInEngine::Outcome CheckInEngine::EnsureAdministrator(Attempt& a) {
    // A login is needed only for online processing while online, and only when the stored user
    // name or password is empty.
    if (m_state.bOffline || !ProcessedOnline() ||
        (!m_state.sAdminUser.isEmpty() && !m_state.sAdminPassword.isEmpty()))
        return Outcome::Continue;
    const int answer =
        Ask(QStringLiteral("Online event tracking requires the event administrator's NorvaneID and "
                           "password.\r\nDo you wish to proceed and enter the administrator's login "
                           "information?\r\nClick Yes to login and continue.\r\nClick No to "
                           "continue offline."),
            QStringLiteral("NorvaneID and Password"), mbYes);
    // No leads to the offline offer, Yes shows the login dialog, and Cancel or closing aborts.
    if (answer == mrNo)
        return OfferOffline(
            a,
            QStringLiteral("You have set the event to require PIN verification.\r\nYou must be "
                           "online to use that feature."),
            QStringLiteral("Do you wish to continue to track the events offline?"));
    if (answer != mrYes) {
        Aborted(a);
        OfferRetry(a);
        return Outcome::Ended;
    }
    const LoginResult login = m_shell.LoginDialog(LoginDialogUse::InitAndShow);
    // Only a login confirmed with OK is stored; a cancelled dialog leaves the stored values as
    // they were.
    if (login.modalResult == mrOk) {
        m_state.sAdminUser = login.sUserName;
        m_state.sAdminPassword = login.sPassword;
        return Outcome::Continue;
    }
    m_shell.Status(a.bManual ? QStringLiteral("Login information required.")
                             : QStringLiteral("Login information required. Remove card to try again."),
                   true);
    // When the entry box holds a valid e-mail address, the OK button is made visible again.
    const QString entry = m_display.State().cardSNText;
    if (ValidateEmailAddress(entry, true, &m_shell, entry))
        m_display.Show([](TrackingScreenState& s) { s.okVisible = true; });
    OfferRetry(a);
    return Outcome::Ended;
}

// Reads from the record the cursor stands on, as after a successful LocateAttendance; notes are
// taken only while Modified marks local changes.
void CheckInEngine::TakeRecord(Attempt& a) {
    Table& attendance = m_dm.cdsAttendance;
    a.dtCheckIn = attendance.FieldByName(QStringLiteral("UTCCheckIn")).AsDateTime();
    if (attendance.FieldByName(QStringLiteral("Modified")).AsBoolean())
        a.sNotes = attendance.FieldByName(QStringLiteral("Notes")).AsString();
}

// Asks only when the event records check-outs, the record is still open, and its check-in is under
// a minute old. For example, 0.0005 days is 43.2 s, which is below 60000 ms, so the question
// appears; a dtCheckIn of 0 gives a huge span and passes.
CheckInEngine::Outcome CheckInEngine::RecentCheck(Attempt& a, const QString& sQuestion) {
    const bool open = m_dm.cdsAttendance.FieldByName(QStringLiteral("UTCCheckOut")).IsNull();
    if (!EventFlag("RecordCheckout") || !open || SpanInMilliseconds(a.now - a.dtCheckIn) >= kOneMinuteMs)
        return Outcome::Continue;
    if (Ask(sQuestion, kConfirmCheckIn, mbCancel) == mrYes)
        return Outcome::Continue;
    OfferRetry(a);
    if (a.bManual)
        m_display.EmptyCardSN(true);
    return Outcome::Ended;
}

CheckInEngine::Outcome CheckInEngine::ResolveAttendee(Attempt& a) {
    // No card value means a guest identified only by e-mail address.
    return a.sCardSN.isEmpty() ? ResolveGuest(a) : ResolveByCard(a);
}

// Tries the card field, then the member ID, then, for invitation-required calls, the invitation by
// user name; finding nothing isn't an error, because the attendee is simply new.
CheckInEngine::Outcome CheckInEngine::ResolveByCard(Attempt& a) {
    if (LocateAttendance(QStringLiteral("CardSN"), a.sCardSN)) {
        // A card that is already on the attendance list needs no invitation check later in Run.
        m_state.bSkipInvitationCheck = true;
        TakeRecord(a);
        return RecentCheck(a, kCardRecentlyCheckedIn);
    }
    if (LocateAttendance(QStringLiteral("ExternalID"), a.sCardSN)) {
        TakeRecord(a);
        return RecentCheck(
            a, QStringLiteral("User recently checked in. Are you sure that you wish to check out?"));
    }
    // LocateInvitedAttendance reads the invitations cursor, so it runs only after LocateInvitation
    // has positioned it.
    if (a.bRequiredInvite && LocateInvitation(QStringLiteral("UserName"), a.sCardSN) &&
        LocateInvitedAttendance(a)) {
        TakeRecord(a);
        return RecentCheck(a, kCardRecentlyCheckedIn);
    }
    return Outcome::Continue;
}

// The attendance record of the person whose invitation the cursor stands on.
bool CheckInEngine::LocateInvitedAttendance(Attempt& a) {
    const QString externalID = m_dm.cdsInvitations.FieldByName(QStringLiteral("ExternalID")).AsString();
    const QString cardSN = m_dm.cdsInvitations.FieldByName(QStringLiteral("CardSN")).AsString();
    if (!externalID.isEmpty() && LocateAttendance(QStringLiteral("ExternalID"), externalID))
        return true;
    if (!IsNoCard(cardSN) && LocateAttendance(QStringLiteral("CardSN"), cardSN))
        return true;
    // The server is asked only after both local keys fail; its answer stays in fromAPI for later
    // steps.
    a.fromAPI = m_server.CheckCardSNOnServer(a.sCardSN);
    // The card found by the server is matched exactly, while the typed values are matched ignoring
    // case.
    if (!a.fromAPI.sCardSN.isEmpty() && LocateAttendance(QStringLiteral("CardSN"), a.fromAPI.sCardSN, true))
        return true;
    return !a.fromAPI.sExternalID.isEmpty() &&
           LocateAttendance(QStringLiteral("ExternalID"), a.fromAPI.sExternalID);
}

CheckInEngine::Outcome CheckInEngine::ResolveGuest(Attempt& a) {
    // An unknown address goes straight to a blank guest book.
    if (!LocateAttendance(QStringLiteral("EmailAddress"), a.sEmailAddress))
        return GuestBookNew(a);
    TakeRecord(a);
    // A quick repeat scan can be cancelled here, before the guest book opens.
    if (RecentCheck(a, kCardRecentlyCheckedIn) == Outcome::Ended)
        return Outcome::Ended;
    // The dialog shows the address as it was typed in the entry box, not the stored one.
    return GuestBookKnown(a, m_display.State().cardSNText);
}

// Fills the dialog from the located record with the e-mail field locked; the caption depends on
// whether the event records check-outs.
CheckInEngine::Outcome CheckInEngine::GuestBookKnown(Attempt& a, const QString& sEmailShown) {
    Table& attendance = m_dm.cdsAttendance;
    GuestBookRequest request;
    request.sCaption = EventFlag("RecordCheckout") ? QStringLiteral("Guestbook Check Out")
                                                   : QStringLiteral("Guestbook Check In");
    request.bEmailEnabled = false;
    request.fields = {sEmailShown,
                      attendance.FieldByName(QStringLiteral("FirstName")).AsString(),
                      attendance.FieldByName(QStringLiteral("LastName")).AsString(),
                      attendance.FieldByName(QStringLiteral("Company")).AsString(),
                      attendance.FieldByName(QStringLiteral("Telephone")).AsString(),
                      attendance.FieldByName(QStringLiteral("Notes")).AsString()};
    return TakeGuestBook(a, request);
}

CheckInEngine::Outcome CheckInEngine::GuestBookNew(Attempt& a) {
    const QString entry = m_display.State().cardSNText;
    // A guest who tries again finds what was typed before.
    if (m_guestBook.sEmailAddress.compare(entry, Qt::CaseInsensitive) != 0)
        m_guestBook = GuestBookFields();
    GuestBookRequest request;
    request.sCaption = QStringLiteral("Guestbook Check In");
    request.fields = m_guestBook;
    // An entry that isn't a valid address leaves the e-mail field as remembered, which is empty
    // after a reset.
    if (ValidateEmailAddress(entry, false))
        request.fields.sEmailAddress = entry;
    return TakeGuestBook(a, request);
}

// The dialog's fields are remembered even on cancel, so the next GuestBookNew for the same address
// shows them again; only OK copies them into the attempt.
CheckInEngine::Outcome CheckInEngine::TakeGuestBook(Attempt& a, const GuestBookRequest& request) {
    m_display.Sound(DoorSound::Question);
    const GuestBookResult result = m_shell.ShowGuestBookDialog(request);
    m_guestBook = result.fields;
    if (result.modalResult != mrOk) {
        Aborted(a);
        OfferRetry(a);
        return Outcome::Ended;
    }
    a.sEmailAddress = result.fields.sEmailAddress;
    a.sFirstName = result.fields.sFirstName;
    a.sLastName = result.fields.sLastName;
    a.sCompany = result.fields.sCompany;
    a.sTelephone = result.fields.sTelephone;
    a.sNotes = result.fields.sNotes;
    return Outcome::Continue;
}

// Succeeds when an invitation is found, when the user agrees to admit the person, or when the
// value has a card's format.
CheckInEngine::Outcome CheckInEngine::CheckInvitation(Attempt& a) {
    // Defaults to the raw card value; FindInvitation may replace it with the invitation's card or
    // member ID.
    a.sInvitationKey = a.sCardSN;
    if (!a.sCardSN.isEmpty() && FindInvitation(a))
        return Outcome::Continue;

    bool attendanceFound = false;
    if (!IsNoCard(a.sCardSN)) {
        // Locate stands left of the ||, so every field is searched even after an earlier hit.
        for (const char* field : {"EmailAddress", "CardSN", "ExternalID"})
            attendanceFound = LocateAttendance(QLatin1String(field), a.sCardSN) || attendanceFound;
    }
    // The question is skipped when an attendance record matched or when the value has a card's
    // format.
    if (!attendanceFound && !FormatMatchesCardSN(a.sCardSN, &m_shell) &&
        Ask(QStringLiteral("Attendee is not on the invitation list. Do you still wish to check them in/out?"),
            kConfirmCheckIn, mbCancel) != mrYes) {
        OfferRetry(a);
        Aborted(a);
        return Outcome::Ended;
    }
    // Reached for an uninvited value that the user accepted, that has a card's format, or that
    // belongs to an existing attendee.
    return AcceptUninvited(a, attendanceFound);
}

// Finds the invitation for the card value; on success the card value and member ID become the
// invited person's.
bool CheckInEngine::FindInvitation(Attempt& a) {
    // The card field is tried first; on a hit there the key is the invitation's card, and on any
    // later hit it is the member ID.
    bool found = LocateInvitation(QStringLiteral("CardSN"), a.sCardSN);
    Table& invitations = m_dm.cdsInvitations;
    if (found) {
        a.sInvitationKey = invitations.FieldByName(QStringLiteral("CardSN")).AsString();
    } else {
        // Order: member ID, user name, the card value as an e-mail address, then the separate
        // e-mail input.
        found = LocateInvitation(QStringLiteral("ExternalID"), a.sCardSN) ||
                LocateInvitation(QStringLiteral("UserName"), a.sCardSN) ||
                LocateInvitation(QStringLiteral("EmailAddress"), a.sCardSN) ||
                LocateInvitation(QStringLiteral("EmailAddress"), a.sEmailAddress);
        if (!found) {
            // Both of the server's identifiers are tried; the member ID lookup runs second, and
            // its result is combined with the card lookup's.
            a.fromAPI = m_server.CheckCardSNOnServer(a.sCardSN);
            if (!a.fromAPI.sCardSN.isEmpty())
                found = LocateInvitation(QStringLiteral("CardSN"), a.fromAPI.sCardSN);
            if (!a.fromAPI.sExternalID.isEmpty())
                found = LocateInvitation(QStringLiteral("ExternalID"), a.fromAPI.sExternalID) || found;
        }
        if (found)
            a.sInvitationKey = invitations.FieldByName(QStringLiteral("ExternalID")).AsString();
    }
    if (!found)
        return false;

    const QString invitedCard = invitations.FieldByName(QStringLiteral("CardSN")).AsString();
    const QString invitedID = invitations.FieldByName(QStringLiteral("ExternalID")).AsString();
    // The card value becomes the invitation's own card, else the server's card, else "None"; an
    // invitation with neither gives "None".
    if (!IsNoCard(invitedCard))
        a.sCardSN = invitedCard;
    else if (!a.fromAPI.sCardSN.isEmpty())
        a.sCardSN = a.fromAPI.sCardSN;
    else
        a.sCardSN = kNone;
    a.sExternalID = invitedID;
    // A member ID is enough to identify the invited person.
    if (!invitedID.isEmpty())
        return true;
    // Without a member ID only a card identifies the invited person.
    if (IsNoCard(invitedCard))
        return false;
    a.sCardSN = invitedCard;
    // The server's member ID is used only when the invitation has none.
    if (!a.fromAPI.sExternalID.isEmpty())
        a.sExternalID = a.fromAPI.sExternalID;
    return true;
}

CheckInEngine::Outcome CheckInEngine::AcceptUninvited(Attempt& a, bool bAttendanceFound) {
    // Only a card-shaped value on an invitation-required call restarts; the restart skips the
    // invitation check through bSkipInvitationCheck.
    if (a.bRequiredInvite && FormatMatchesCardSN(a.sCardSN)) {
        // A valid serial that is not on the list is taken as it is.
        m_state.bSkipInvitationCheck = true;
        // The nested run starts from the attempt's current card and e-mail values with bRepeated
        // set, and the outer chain then ends here.
        Attempt again;
        again.sCardSN = a.sCardSN;
        again.sEmailAddress = a.sEmailAddress;
        again.bManual = a.bManual;
        again.bRequiredInvite = a.bRequiredInvite;
        Run(again, true);
        return Outcome::Ended;
    }
    // From here the person counts as a guest: clearing the identifiers makes the later steps find
    // and write the record by e-mail address.
    a.sExternalID.clear();
    a.sCardSN.clear();
    if (!bAttendanceFound)
        return GuestBookNew(a);
    TakeRecord(a);
    if (RecentCheck(a, kCardRecentlyCheckedIn) == Outcome::Ended)
        return Outcome::Ended;
    // The record's stored address replaces the input, so the later steps use it as the key.
    a.sEmailAddress = m_dm.cdsAttendance.FieldByName(QStringLiteral("EmailAddress")).AsString();
    // A located record without an address continues without a guest book.
    if (a.sEmailAddress.isEmpty())
        return Outcome::Continue;
    if (GuestBookKnown(a, a.sEmailAddress) == Outcome::Ended) {
        a.sEmailAddress.clear();
        return Outcome::Ended;
    }
    return Outcome::Continue;
}

CheckInEngine::Outcome CheckInEngine::RunOnline(Attempt& a) {
    // A stored check-in time means this visit is a check-out when the event records them, and
    // check-outs skip the PIN.
    const bool checkOut = a.dtCheckIn != 0 && EventFlag("RecordCheckout");
    if (EventFlag("RequirePINVerification") && !checkOut) {
        m_display.Sound(DoorSound::Question);
        const PINDialogResult pin = m_shell.ShowPINDialog(a.bManual);
        if (pin.modalResult != mrOk) {
            m_display.ShowErrorPicture(ErrorPicture::PINRequired);
            m_shell.Status(QStringLiteral("You must enter your Tallybadge PIN to check in."), true);
            OfferRetry(a);
            return Outcome::Ended;
        }
        a.sPIN = pin.sPIN;
    }
    // Every known value goes to the server, and the call may rewrite them in the same structure.
    OnlineAttendance& o = a.online;
    o.sUserName = m_state.sAdminUser;
    o.sPassword = m_state.sAdminPassword;
    o.sPIN = a.sPIN;
    o.sEventID = a.sEventID;
    o.sCardSN = a.sCardSN;
    o.sCheckInMethod = a.sCheckInMethod;
    o.sExternalID = a.sExternalID;
    o.sLastName = a.sLastName;
    o.sFirstName = a.sFirstName;
    o.sEmailAddress = a.sEmailAddress;
    o.sTelephone = a.sTelephone;
    o.sCompany = a.sCompany;
    o.sNotes = a.sNotes;
    o.dtCheckIn = a.dtCheckIn;
    // A false return continues with nothing written.
    if (!m_server.OnlineAttend(o))
        return Outcome::Continue;

    // The server's names, contact details and check-in time replace the local ones.
    a.sLastName = o.sLastName;
    a.sFirstName = o.sFirstName;
    a.sEmailAddress = o.sEmailAddress;
    a.sTelephone = o.sTelephone;
    a.sCompany = o.sCompany;
    a.sNotes = o.sNotes;
    a.dtCheckIn = o.dtCheckIn;
    m_shell.Status(QStringLiteral("Saving data..."), false);
    m_display.Show([&o](TrackingScreenState& s) {
        s.firstName = o.sFirstName;
        s.lastName = o.sLastName;
        s.companyName = o.sCompany;
        s.agentStatus = o.sCardStatus;
        s.additionalInfo = o.sAdditionalInfo;
        s.firstNameVisible = s.lastNameVisible = s.companyNameVisible = true;
        s.agentStatusVisible = s.additionalInfoVisible = true;
    });
    // The record is written before the photo and the status, so the count shown afterwards
    // includes it.
    WriteOnlineRecord(a);
    CachePhotoAddress(a);
    ShowOnlineResult(a);
    return Outcome::Continue;
}

// Leaves the attendance table in Edit on an existing record, or in Append on a new one with its
// keys set; WriteOnlineRecord fills in the rest and posts.
void CheckInEngine::LocateOrAppendOnlineRecord(Attempt& a) {
    Table& attendance = m_dm.cdsAttendance;
    if (a.sCardSN.isEmpty()) {
        if (LocateAttendance(QStringLiteral("EmailAddress"), a.sEmailAddress)) {
            attendance.Edit();
            return;
        }
        attendance.Append();
        attendance.FieldByName(QStringLiteral("EventID")).SetAsString(a.sEventID);
        attendance.FieldByName(QStringLiteral("EmailAddress")).SetAsString(a.sEmailAddress);
        return;
    }
    // An exact card match comes first; for invitation events the invitation key is then tried as
    // member ID and as e-mail address.
    const bool byCard = !IsNoCard(a.sCardSN) && LocateAttendance(QStringLiteral("CardSN"), a.sCardSN, true);
    const bool byInvitation = !byCard && EventFlag("RequireInvitation") &&
                              (LocateAttendance(QStringLiteral("ExternalID"), a.sInvitationKey) ||
                               LocateAttendance(QStringLiteral("EmailAddress"), a.sInvitationKey));
    if (byCard || byInvitation) {
        attendance.Edit();
        return;
    }
    // A new record carries the event plus whatever identifiers the attempt holds;
    // WriteOnlineRecord turns the empty ones into nulls after its first post.
    attendance.Append();
    attendance.FieldByName(QStringLiteral("EventID")).SetAsString(a.sEventID);
    attendance.FieldByName(QStringLiteral("CardSN")).SetAsString(a.sCardSN);
    attendance.FieldByName(QStringLiteral("ExternalID")).SetAsString(a.sExternalID);
    attendance.FieldByName(QStringLiteral("EmailAddress")).SetAsString(a.sEmailAddress);
}

void CheckInEngine::WriteOnlineRecord(Attempt& a) {
    const OnlineAttendance& o = a.online;
    Table& attendance = m_dm.cdsAttendance;
    LocateOrAppendOnlineRecord(a);
    WriteCheckIn(attendance, o.dtCheckIn, a.sCheckInMethod, true);
    // A zero check-out time from the server leaves the stored check-out as it was.
    if (o.dtCheckOut != 0)
        attendance.FieldByName(QStringLiteral("UTCCheckOut")).SetAsDateTime(o.dtCheckOut);
    WritePerson(attendance, o.sLastName, o.sFirstName, o.sCompany, o.sTelephone, o.sNotes);
    attendance.FieldByName(QStringLiteral("EmailAddress")).SetAsString(o.sEmailAddress);
    attendance.FieldByName(QStringLiteral("UserID")).SetAsString(o.sUserID);
    attendance.Post();
    // The server holds this record as it is now.
    attendance.Edit();
    attendance.FieldByName(QStringLiteral("Modified")).SetAsBoolean(false);
    // Empty identifier strings become nulls, matching what AppendOffline writes through
    // TextOrNull.
    for (const char* field : {"EmailAddress", "CardSN", "ExternalID"}) {
        Field f = attendance.FieldByName(QLatin1String(field));
        if (f.AsString().isEmpty())
            f.Clear();
    }
    attendance.Post();
    m_dm.RefreshAttendance();
}

void CheckInEngine::CachePhotoAddress(Attempt& a) {
    // Photos are kept by card: "None" would lend one to every invitee without a card.
    if (IsNoCard(a.sCardSN))
        return;
    // The address is stored even when empty, replacing any older one for that card; a download
    // starts only for a non-empty address.
    m_dm.SetAgentValue(a.sCardSN, QStringLiteral("PhotoURL"), a.online.sPhotoURL);
    if (!a.online.sPhotoURL.isEmpty())
        m_server.GetAgentPhoto(a.sCardSN, a.online.sPhotoURL);
}

void CheckInEngine::ShowOnlineResult(Attempt& a) {
    const OnlineAttendance& o = a.online;
    const QString who = a.sCardSN.isEmpty() ? a.sEmailAddress : a.sCardSN;
    // Any check type other than "CheckIn" is shown as a check-out.
    if (o.sCheckType != QLatin1String("CheckIn")) {
        ShowCheckedOut(who, o.dtCheckOut);
    } else {
        ShowCheckedIn(who, o.dtCheckIn);
        ShowCount();
    }
    // Only a non-negative count from the server replaces whatever count is showing.
    if (o.iCheckInCount >= 0) {
        const QString count = QString::number(o.iCheckInCount);
        m_display.Show([&count](TrackingScreenState& s) {
            s.count = count;
            s.countVisible = true;
        });
    }
}

CheckInEngine::Outcome CheckInEngine::RecordOffline(Attempt& a) {
    // An event the server processes offline is recorded locally even while the program is online.
    if (!m_state.bOffline && ProcessedOnline())
        return Outcome::Continue;
    // A located record is either an invitee's record without a check-in or a repeat visit.
    const bool found = LocateOfflineRecord(a);
    // A record without a check-in is an invited person arriving: their check-in is recorded on it.
    if (found && m_dm.cdsAttendance.FieldByName(QStringLiteral("UTCCheckIn")).IsNull())
        return CompleteInvitedOffline(a);
    // The status line names the card value, or the address for a guest.
    if (found)
        return RecordRepeatOffline(a, a.sCardSN.isEmpty() ? a.sEmailAddress : a.sCardSN);
    // Only an attendee without a record reaches this check; a "Closed" registration refuses to
    // create one.
    if (EventText("RegistrationType") == QLatin1String("Closed")) {
        m_display.ShowErrorPicture(ErrorPicture::NotInvited);
        m_shell.Status(QStringLiteral("With a closed registration, the user must be invited."), true);
        EmptyEntryBoxWhenTyped(a);
        return Outcome::Ended;
    }
    return AppendOffline(a);
}

bool CheckInEngine::LocateOfflineRecord(const Attempt& a) {
    // The match is exact, unlike ResolveGuest's lookup of the same address, which ignores case.
    if (a.sCardSN.isEmpty())
        return LocateAttendance(QStringLiteral("EmailAddress"), a.sEmailAddress, true);
    // "None" marks every invitee without a card; their member ID tells them apart.
    if (IsNoCard(a.sCardSN))
        return LocateAttendance(QStringLiteral("ExternalID"), a.sExternalID, true);
    return LocateAttendance(QStringLiteral("CardSN"), a.sCardSN, true);
}

// The attendee already has a record for the event: a check-out when the event records them.
CheckInEngine::Outcome CheckInEngine::RecordRepeatOffline(Attempt& a, const QString& sWho) {
    Table& attendance = m_dm.cdsAttendance;
    // Kept for the status text when the event doesn't record check-outs.
    a.dtCheckIn = attendance.FieldByName(QStringLiteral("UTCCheckIn")).AsDateTime();
    const bool guest = a.sCardSN.isEmpty();
    if (EventFlag("RecordCheckout")) {
        attendance.Edit();
        // Each repeat visit overwrites the check-out time, while the check-in time stays the first
        // one.
        attendance.FieldByName(QStringLiteral("UTCCheckOut")).SetAsDateTime(a.now);
        // A record the server already holds goes out again with the next sync.
        attendance.FieldByName(QStringLiteral("Modified")).SetAsBoolean(true);
        // Only a guest's typed names are written back; card holders keep the names already stored.
        if (guest)
            WritePerson(attendance, a.sLastName, a.sFirstName, a.sCompany, a.sTelephone, a.sNotes);
        attendance.Post();
        ShowCheckedOut(sWho, a.now);
        // Written at once like a check-in: a crash before some later save would lose the check-out.
        m_dm.Save();
        m_dm.RefreshAttendance();
    } else {
        ShowCheckedIn(sWho, a.dtCheckIn);
    }
    if (guest && !a.sEmailAddress.isEmpty())
        ShowNames(a.sFirstName, a.sLastName, a.sCompany);
    EmptyEntryBoxWhenTyped(a);
    // Ends the chain on success too, so Finish doesn't run for a repeat visit.
    return Outcome::Ended;
}

CheckInEngine::Outcome CheckInEngine::AppendOffline(Attempt& a) {
    Table& attendance = m_dm.cdsAttendance;
    QString externalID = a.sExternalID;
    // "None" marks every invitee without a card; it identifies nobody.
    if (!IsNoCard(a.sCardSN)) {
        // Only invitations that aren't deleted are searched, by exact event and card.
        std::unique_ptr<Cursor> invitations = m_dm.cdsInvitations.Clone();
        invitations->ApplyFilter(NotDeleted());
        // A matching invitation supplies the member ID in place of the attempt's.
        if (invitations->Locate(QStringLiteral("EventID;CardSN"), {a.sEventID, a.sCardSN}, LocateMode::Exact))
            externalID = invitations->FieldByName(QStringLiteral("ExternalID")).AsString();
    }
    attendance.Append();
    attendance.FieldByName(QStringLiteral("EventID")).SetAsString(a.sEventID);
    attendance.FieldByName(QStringLiteral("CardSN")).SetValue(TextOrNull(a.sCardSN));
    attendance.FieldByName(QStringLiteral("ExternalID")).SetValue(TextOrNull(externalID));
    // Names and address are written only for an entry with an e-mail address.
    if (!a.sEmailAddress.isEmpty()) {
        WritePerson(attendance, a.sLastName, a.sFirstName, a.sCompany, a.sTelephone, a.sNotes);
        attendance.FieldByName(QStringLiteral("EmailAddress")).SetAsString(a.sEmailAddress);
    }
    // Uploaded false leaves the record for a later sync.
    WriteCheckIn(attendance, a.now, a.sCheckInMethod, false);
    attendance.Post();
    return ShowRecordedCheckIn(a);
}

CheckInEngine::Outcome CheckInEngine::CompleteInvitedOffline(Attempt& a) {
    Table& attendance = m_dm.cdsAttendance;
    attendance.Edit();
    // Names are written only for a guest entry; a card holder keeps the names from the invitation.
    if (a.sCardSN.isEmpty() && !a.sEmailAddress.isEmpty())
        WritePerson(attendance, a.sLastName, a.sFirstName, a.sCompany, a.sTelephone, a.sNotes);
    WriteCheckIn(attendance, a.now, a.sCheckInMethod, false);
    attendance.Post();
    return ShowRecordedCheckIn(a);
}

// Refreshes, then shows the count, the names if an address is known, and the status line, which
// names the card value or the guest's address.
CheckInEngine::Outcome CheckInEngine::ShowRecordedCheckIn(Attempt& a) {
    m_dm.RefreshAttendance();
    ShowCount();
    if (!a.sEmailAddress.isEmpty())
        ShowNames(a.sFirstName, a.sLastName, a.sCompany);
    ShowCheckedIn(a.sCardSN.isEmpty() ? a.sEmailAddress : a.sCardSN, a.now);
    return Outcome::Continue;
}

void CheckInEngine::Finish(Attempt& a) {
    // Only typed entries are emptied before focus returns to the entry box.
    EmptyEntryBoxWhenTyped(a);
    m_display.Screen().FocusCardSN();
    m_dm.Save();
    // A recorded check-in has already been written by its own refresh; refresh again only
    // when something is still unwritten.
    if (m_dm.cdsAttendance.ChangedSinceSave())
        m_dm.RefreshAttendance();
}

void CheckInEngine::ShowNames(const QString& sFirst, const QString& sLast, const QString& sCompany) {
    m_display.Show([&](TrackingScreenState& s) {
        s.firstName = sFirst;
        s.lastName = sLast;
        s.companyName = sCompany;
        s.firstNameVisible = s.lastNameVisible = s.companyNameVisible = true;
    });
}

// An empty table leaves the count as it was shown.
void CheckInEngine::ShowCount() {
    const int records = m_dm.cdsAttendance.RecordCount();
    if (records < 1)
        return;
    m_display.Show([records](TrackingScreenState& s) {
        s.count = QString::number(records);
        s.countVisible = true;
    });
}

// The status reads as who, then " checked in at ", then the local time in the system's long time
// format, then a full stop.
void CheckInEngine::ShowCheckedIn(const QString& sWho, double dtUTC) {
    m_display.ShowCheckedIn();
    m_shell.Status(sWho + QStringLiteral(" checked in at ") + LocalTimeText(dtUTC) + QLatin1Char('.'), true);
}

void CheckInEngine::ShowCheckedOut(const QString& sWho, double dtUTC) {
    m_display.ShowCheckedOut();
    m_shell.Status(sWho + QStringLiteral(" checked out at ") + LocalTimeText(dtUTC) + QLatin1Char('.'), true);
}

// An empty value identifies nobody (a null field would otherwise equal it).
bool CheckInEngine::LocateAttendance(const QString& sField, const QString& sValue, bool bExact) {
    return !sValue.isEmpty() &&
           m_dm.cdsAttendance.Locate(QStringLiteral("EventID;") + sField, {EventText("EventID"), sValue},
                                     bExact ? LocateMode::Exact : LocateMode::CaseInsensitive);
}

// Always ignores case, and refuses an empty value just as LocateAttendance does.
bool CheckInEngine::LocateInvitation(const QString& sField, const QString& sValue) {
    return !sValue.isEmpty() &&
           m_dm.cdsInvitations.Locate(QStringLiteral("EventID;") + sField, {EventText("EventID"), sValue},
                                      LocateMode::CaseInsensitive);
}

void CheckInEngine::Aborted(const Attempt& a) {
    // Card entries are also told to remove the card before trying again.
    m_shell.Status(a.bManual ? QStringLiteral("Check in aborted.")
                             : QStringLiteral("Check in aborted. Remove card to try again."),
                   true);
}

void CheckInEngine::OfferRetry(const Attempt& a) {
    m_display.OfferRetry(a.bManual);
}

void CheckInEngine::EmptyEntryBoxWhenTyped(const Attempt& a) {
    if (a.bManual)
        m_display.EmptyCardSN();
}

// Shows a status line and the error picture, with no sound and no dialog.
void CheckInEngine::Fail(const QString& sStatus) {
    m_shell.Status(sStatus, true);
    m_display.ShowErrorPicture(ErrorPicture::Error);
}

// Every question plays the question sound and offers Yes, No and Cancel; callers compare the
// returned modal result with mrYes or mrNo.
int CheckInEngine::Ask(const QString& sQuestion, const QString& sCaption, MsgDlgButton defaultButton) {
    m_display.Sound(DoorSound::Question);
    return m_shell.CustomMessageDlg(sQuestion, MsgDlgType::mtConfirmation, mbYesNoCancel, defaultButton,
                                    sCaption);
}

// An OK-only box, so its result is ignored.
void CheckInEngine::ErrorBox(const QString& sText, const QString& sCaption) {
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, sCaption);
}
