/*
 * Tests the check-in engine against real tables in a temporary folder, with a fixed clock, a
 * scripted shell and a fake server. Each test sets up an event, invitations and attendance rows,
 * drives one or more check-ins, and then reads the attendance table, the tracking screen's state
 * and the shell's logs. init builds a fresh set of these objects for every test function, offline
 * by default, and cleanup deletes them in reverse order of construction. CheckIn puts the value
 * into the entry box before calling the engine, as the screen would. Online tests clear bOffline
 * and most of them also give administrator credentials.
 */
#include "EventTables.h"
#include "FakeServer.h"
#include "FixedClock.h"
#include "ScriptedShell.h"
#include "UnreachableServer.h"
#include "core/ProgramState.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "store/StoreError.h"
#include "tracking/CheckInEngine.h"
#include "tracking/TrackingDisplay.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
const QString kEvent = QStringLiteral("TEMP1");
const QString kCard = QStringLiteral("A000000007");
const QString kNotInvited =
    QStringLiteral("Attendee is not on the invitation list. Do you still wish to check them in/out?");

// A shell whose guest book can start a second check-in while it is open, as a card reader could.
class ReentrantShell : public ScriptedShell {
public:
    // Runs the test's hook before answering, on every showing while whileOpen is set. The hook can
    // call the engine again while the outer check-in still waits on this dialog.
    GuestBookResult ShowGuestBookDialog(const GuestBookRequest& request) override {
        if (whileOpen)
            whileOpen();
        return ScriptedShell::ShowGuestBookDialog(request);
    }
    std::function<void()> whileOpen;
};

// A row's fields, belonging to the test's event unless they name another.
QVariantMap OfTheEvent(QVariantMap fields) {
    // A row with no EventID is tied to kEvent, so look-ups by the test's event find it. A row that
    // names its own event keeps that event.
    if (!fields.contains(QStringLiteral("EventID")))
        fields.insert(QStringLiteral("EventID"), kEvent);
    return fields;
}

QString TimeText(const QDateTime& local) {
    // Builds the expected time text of a status line from the system locale's long time format, so
    // the tests do not depend on the machine's settings.
    return QLocale::system().toString(local.time(), LongTimeFormat());
}
} // namespace

class TestCheckInEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void preconditions_data();
    void preconditions();
    void noCheckInWhileAnotherRuns_data();
    void noCheckInWhileAnotherRuns();
    void offlineNewCard_data();
    void offlineNewCard();
    void sameCardAgain_data();
    void sameCardAgain();
    void notTodayAskedOncePerRun();
    void closedRegistrationRefusesUnknownCardOffline();
    void invitedPersonArrivingOfflineIsCheckedIn();
    void layoutModeRecordsTheResult();
    void inviteeWithoutCardChecksOutOffline();
    void cardlessInvitees_data();
    void cardlessInvitees();
    void failedPostLeavesTheTablesUsable();
    void offlineCheckOutOfSyncedRecordGoesOutAgain();
    void deletedInvitationLendsNoMemberID();
    void guestBookNewGuestKeepsValuesForRetry();
    void guestBookKnownGuestChecksOut();
    void invitationMode_data();
    void invitationMode();
    void onlineCheckInWritesRecordAndPhoto();
    void onlineCheckOutAndServerCount();
    void onlineInviteeByUserNameCompletesTheirRecord();
    void onlineGuestWithoutCard();
    void onlinePINCancelled();
    void onlineFailureSwitchedOfflineRecordsLocally();
    void unreachableServerOffersOfflineMode_data();
    void unreachableServerOffersOfflineMode();
    void syncRequiredCancelOffersNoRetry();
    void syncRequiredNoGoesOffline();
    void syncRequiredYesLosesEvent();
    void loginRequired_data();
    void loginRequired();

private:
    void AddEvent(const QVariantMap& fields = {});
    void AddAttendance(const QVariantMap& fields);
    void AddInvitation(const QVariantMap& fields);
    void CheckIn(const QString& sCardSN, const QString& sEmailAddress = QString(), bool bManual = false,
                 bool bRequiredInvite = false);
    int AttendanceCount();
    QVariant Recorded(const QString& field);
    QStringList Captions() const;
    const TrackingScreenState& View() const { return m_screen->State(); }
    // The fixed clock's moment as a UTC day count, the unit of the attendance check-in and
    // check-out fields. A tolerance of 1e-6 of a day is about 0.09 s, and 0.1 of a day is 2.4
    // hours.
    double Now() const { return LocalDateTimeToUTCDateTime(DateTimeToDayCount(m_clock.now())); }

    QTemporaryDir* m_dir = nullptr;
    ReentrantShell m_shell;
    ProgramState m_state;
    FixedClock m_clock;
    DataModule* m_dm = nullptr;
    TrackingScreen* m_screen = nullptr;
    TrackingDisplay* m_display = nullptr;
    FakeServer* m_server = nullptr;
    CheckInEngine* m_engine = nullptr;
};

void TestCheckInEngine::init() {
    // A fresh temporary folder per test means OpenTables starts from empty tables.
    m_dir = new QTemporaryDir;
    // Assigning a new shell clears the queues, logs, counters and hook left by the previous test.
    m_shell = ReentrantShell();
    m_state = ProgramState();
    // Tests run offline unless they clear this themselves.
    m_state.bOffline = true;
    m_clock.Set(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));
    m_dm = new DataModule(m_shell, m_dir->path() + QLatin1Char('/'));
    QVERIFY(OpenTables(*m_dm));
    m_screen = new TrackingScreen;
    m_display = new TrackingDisplay(*m_screen, m_state);
    m_server = new FakeServer;
    // The engine receives every other object by reference, so it is created last and deleted
    // first.
    m_engine = new CheckInEngine(*m_dm, *m_display, m_state, m_shell, m_clock, *m_server);
}

void TestCheckInEngine::cleanup() {
    // Deletion runs in reverse of init, so no object outlives something it refers to.
    delete m_engine;
    delete m_server;
    delete m_display;
    delete m_screen;
    delete m_dm;
    delete m_dir;
}

void TestCheckInEngine::AddEvent(const QVariantMap& fields) {
    // The defaults describe an open-registration online event that allows card scans and is dated
    // today by the fixed clock. Fields passed in override these defaults or add to them.
    QVariantMap values{
        {"EventID", kEvent},          {"Name", "Open house"},
        {"RegistrationType", "Open"}, {"AttendanceProcessingType", "Online"},
        {"AllowSNScan", true},        {"QvEventUTCDate", DateToDayCount(m_clock.now().date())}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        values.insert(it.key(), it.value());
    AddRecord(m_dm->cdsEvents, values);
    // Puts the events cursor on the event record, not wherever the add left it.
    m_dm->cdsEvents.First();
}

void TestCheckInEngine::AddAttendance(const QVariantMap& fields) {
    AddRecord(m_dm->cdsAttendance, OfTheEvent(fields));
}

void TestCheckInEngine::AddInvitation(const QVariantMap& fields) {
    AddRecord(m_dm->cdsInvitations, OfTheEvent(fields));
}

void TestCheckInEngine::CheckIn(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                                bool bRequiredInvite) {
    // The value stands in the entry box: typed there, or shown there by the card reader.
    m_screen->Update(
        [&](TrackingScreenState& s) { s.cardSNText = sCardSN.isEmpty() ? sEmailAddress : sCardSN; });
    // bManual says whether the value was typed. offlineNewCard shows that it decides CheckInMethod
    // ("Keyed" or "CardInsertion").
    m_engine->CheckInOut(sCardSN, sEmailAddress, bManual, bRequiredInvite);
}

int TestCheckInEngine::AttendanceCount() {
    // Counting through a clone leaves the shared cursor on the record the engine stood on, which
    // Recorded reads.
    std::unique_ptr<Cursor> all = m_dm->cdsAttendance.Clone();
    return all->RecordCount();
}

// A field of the record the Attendance cursor stands on after the check-in.
QVariant TestCheckInEngine::Recorded(const QString& field) {
    // This reads the live cursor, so a Locate in a test picks the record this returns.
    return m_dm->cdsAttendance.FieldByName(field).Value();
}

QStringList TestCheckInEngine::Captions() const {
    QStringList captions;
    for (const ScriptedShell::Box& box : m_shell.boxes)
        captions << box.caption;
    return captions;
}

void TestCheckInEngine::preconditions_data() {
    QTest::addColumn<QVariantMap>("event"); // empty: no event at all
    QTest::addColumn<QString>("cardSN");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("requiredInvite");
    QTest::addColumn<bool>("wizardVisible");
    QTest::addColumn<QString>("status");
    // errorPicture is whether the error picture shows, retry is whether the OK (try again) button
    // shows, and box lists the shown boxes' captions joined by commas.
    QTest::addColumn<bool>("errorPicture");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<QString>("box");

    const QVariantMap normal{{"Name", "Open house"}};
    // "No" as a card and " n " as an e-mail both count as no card. Blank input names the CardSN
    // unless an invitation is required, and the event checks follow from there.
    QTest::newRow("placeholder card")
        << normal << "No"
        << "" << false << false << "Error: You cannot Check in/out 'None'" << false << false << "";
    QTest::newRow("placeholder e-mail")
        << normal << ""
        << " n " << false << false << "Error: You cannot Check in/out 'None'" << false << false << "";
    QTest::newRow("blank, invitations")
        << normal << ""
        << "  " << true << false << "Error: Value cannot be blank. Enter a valid value." << true << false
        << "";
    QTest::newRow("blank") << normal << ""
                           << "" << false << false << "Error: CardSN cannot be blank. Enter a CardSN." << true
                           << false << "";
    QTest::newRow("no event") << QVariantMap() << kCard << "" << false << false
                              << "Error: You must select an event to track attendance." << false << true
                              << "";
    QTest::newRow("wizard open") << normal << kCard << "" << false << true
                                 << "Error: You must close the event wizard to track attendance." << false
                                 << true << "";
    QTest::newRow("event without ID")
        << QVariantMap{{"EventID", QVariant()}} << kCard << "" << false << false
        << "Error: Data error. Missing EventID. Contact technical support." << true << true << "";
    QTest::newRow("PIN event, e-mail only")
        << QVariantMap{{"RequirePINVerification", true}} << ""
        << "jane@mail.com" << false << false << "PIN Required. You must enter a Tallybadge SN to check in."
        << false << true << "PIN Required";
}

void TestCheckInEngine::preconditions() {
    QFETCH(QVariantMap, event);
    QFETCH(QString, cardSN);
    QFETCH(QString, email);
    QFETCH(bool, requiredInvite);
    QFETCH(bool, wizardVisible);
    QFETCH(QString, status);
    QFETCH(bool, errorPicture);
    QFETCH(bool, retry);
    QFETCH(QString, box);
    if (!event.isEmpty())
        AddEvent(event);
    m_shell.wizardVisible = wizardVisible;
    // Every row is a manual check-in; only the inputs and the event differ.
    CheckIn(cardSN, email, true, requiredInvite);
    QCOMPARE(m_shell.LastStatus(), status);
    QVERIFY(m_shell.statuses.last().logged);
    QCOMPARE(View().errorVisible, errorPicture);
    // The picture is compared even where it stays hidden, because every row leaves the Error
    // picture selected.
    QCOMPARE(View().errorPicture, ErrorPicture::Error);
    QCOMPARE(View().okVisible, retry);
    QCOMPARE(Captions().join(','), box);
    // Only the row with no event opens the wizard; every other refusal leaves it closed.
    QCOMPARE(m_shell.wizardOpenings, event.isEmpty() ? 1 : 0);
    // No refused check-in may leave an attendance row behind.
    QCOMPARE(AttendanceCount(), 0);
}

void TestCheckInEngine::noCheckInWhileAnotherRuns_data() {
    QTest::addColumn<bool>("sync");
    QTest::newRow("check-in waiting in the guest book") << false;
    QTest::newRow("sync running") << true;
}

void TestCheckInEngine::noCheckInWhileAnotherRuns() {
    QFETCH(bool, sync);
    AddEvent();
    m_state.bSyncInProgress = sync;
    QString inner;
    m_shell.whileOpen = [&] {
        // The hook clears itself first, so it runs only once.
        m_shell.whileOpen = nullptr;
        m_engine->CheckInOut(kCard, QString(), false, false);
        inner = m_shell.LastStatus();
    };
    // An e-mail-only manual check-in opens the guest book, and while the book is open the hook
    // tries a card check-in and keeps the status it caused. With a sync running, the outer
    // check-in is refused before the book opens, so the hook never runs and the last status is
    // checked instead.
    CheckIn(QString(), QStringLiteral("jane@mail.com"), true);
    if (!sync)
        QCOMPARE(inner, QStringLiteral("Error: You must complete the current checkin."));
    else
        QCOMPARE(m_shell.LastStatus(), QStringLiteral("Error: You must complete the current checkin."));
    // The guest book has no queued answer and cancels, so neither check-in records anything.
    QCOMPARE(AttendanceCount(), 0);
}

void TestCheckInEngine::offlineNewCard_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("processing");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("method");
    QTest::newRow("card, offline mode") << true << "Online" << false << "CardInsertion";
    QTest::newRow("typed, offline mode") << true << "Online" << true << "Keyed";
    // The server marks some events as processed offline: they are recorded even while online.
    QTest::newRow("offline event while online") << false << "Offline" << false << "CardInsertion";
}

void TestCheckInEngine::offlineNewCard() {
    QFETCH(bool, offline);
    QFETCH(QString, processing);
    QFETCH(bool, manual);
    QFETCH(QString, method);
    m_state.bOffline = offline;
    AddEvent({{"AttendanceProcessingType", processing}});
    // A row for another card, checked in one day earlier, makes the count reach 2 and shows that
    // the new card is not matched to that row.
    AddAttendance({{"CardSN", "B000000014"}, {"UTCCheckIn", Now() - 1}});
    CheckIn(kCard, QString(), manual);

    QCOMPARE(AttendanceCount(), 2);
    // Locate moves the cursor to the new card's row, so the Recorded checks below read that row.
    QVERIFY(m_dm->cdsAttendance.Locate(QStringLiteral("CardSN"), kCard, LocateMode::Exact));
    QCOMPARE(Recorded("EventID").toString(), kEvent);
    QCOMPARE(Recorded("CheckInMethod").toString(), method);
    QCOMPARE(Recorded("Uploaded").toBool(), false);
    QCOMPARE(Recorded("Invited").toBool(), false);
    QVERIFY(Recorded("EmailAddress").isNull());
    QVERIFY(Recorded("UTCCheckOut").isNull());
    QVERIFY(qAbs(Recorded("UTCCheckIn").toDouble() - Now()) < 1e-6);
    QVERIFY(View().checkedInVisible);
    QVERIFY(View().countVisible);
    QCOMPARE(View().count, QStringLiteral("2"));
    // A typed entry is cleared from the box, while a card's number stays shown.
    QCOMPARE(View().cardSNText.isEmpty(), manual);
    QCOMPARE(m_shell.LastStatus(), kCard + QStringLiteral(" checked in at ") + TimeText(m_clock.now()) + '.');
    QVERIFY(m_shell.boxes.isEmpty());
    QVERIFY(m_server->sent.isEmpty());
    // The save timer is started by the check-in.
    QVERIFY(m_dm->tmrSave()->isActive());
    // The refresh after the post has already put the record on disk.
    QVERIFY(!m_dm->cdsAttendance.ChangedSinceSave());
}

void TestCheckInEngine::sameCardAgain_data() {
    QTest::addColumn<bool>("recordCheckout");
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("checkedOut");
    // With RecordCheckout off, a second presentation within 30 s is neither asked about nor a
    // check-out, and the status still reports the first check-in. With it on, at 30 s the engine
    // asks (default Cancel) and only Yes checks out; at 60 s and at 61 s it checks out without
    // asking.
    QTest::newRow("no check-outs") << false << 30 << int(mrNone) << false << false;
    QTest::newRow("30 s, No") << true << 30 << int(mrNo) << true << false;
    QTest::newRow("30 s, Yes") << true << 30 << int(mrYes) << true << true;
    QTest::newRow("60 s") << true << 60 << int(mrNone) << false << true;
    QTest::newRow("61 s") << true << 61 << int(mrNone) << false << true;
}

void TestCheckInEngine::sameCardAgain() {
    QFETCH(bool, recordCheckout);
    QFETCH(int, secondsLater);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, checkedOut);
    AddEvent({{"RecordCheckout", recordCheckout}});
    const QDateTime firstTime = m_clock.now();
    CheckIn(kCard, QString(), true);
    const double checkIn = Now();
    // Stopping the timer started by the first check-in means the later isActive check sees only
    // what the second one started.
    m_dm->tmrSave()->stop();
    // Clearing the logs and the answer queue makes the box count cover the second presentation
    // alone.
    m_shell.Clear();
    m_clock.AddSecs(secondsLater);
    if (answer != mrNone)
        m_shell.QueueAnswer(answer);
    CheckIn(kCard, QString(), true);

    // Whatever the outcome, a second presentation never adds a row here.
    QCOMPARE(AttendanceCount(), 1);
    QCOMPARE(m_shell.boxes.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(m_shell.boxes.first().text,
                 QStringLiteral("Card recently checked in. Are you sure that you wish to check out?"));
        QCOMPARE(m_shell.boxes.first().caption, QStringLiteral("Confirm CheckIn"));
        QCOMPARE(m_shell.boxes.first().defaultButton, mbCancel);
    }
    QVERIFY(m_dm->cdsAttendance.Locate(QStringLiteral("CardSN"), kCard, LocateMode::Exact));
    // The check-in time stays the one from the first presentation, whether or not a check-out
    // followed.
    QVERIFY(qAbs(Recorded("UTCCheckIn").toDouble() - checkIn) < 1e-6);
    QCOMPARE(!Recorded("UTCCheckOut").isNull(), checkedOut);
    QVERIFY(View().cardSNText.isEmpty());
    if (checkedOut) {
        QVERIFY(View().checkedOutVisible);
        QCOMPARE(m_shell.LastStatus(), kCard + " checked out at " + TimeText(m_clock.now()) + '.');
        // A check-out must not wait for some later save to reach the disk.
        QVERIFY(m_dm->tmrSave()->isActive());
        QVERIFY(!m_dm->cdsAttendance.ChangedSinceSave());
    } else if (!asked) {
        QVERIFY(View().checkedInVisible);
        QCOMPARE(m_shell.LastStatus(), kCard + " checked in at " + TimeText(firstTime) + '.');
    } else {
        // Answering No leaves the row checked in and offers OK to try again.
        QVERIFY(View().okVisible);
    }
}

void TestCheckInEngine::notTodayAskedOncePerRun() {
    // The event is dated yesterday, so the engine asks the user to confirm the event.
    AddEvent({{"QvEventUTCDate", DateToDayCount(m_clock.now().date().addDays(-1))}});
    m_shell.QueueAnswer(mrNo);
    CheckIn(kCard);
    QCOMPARE(Captions(), QStringList{"Confirm that you have the correct event selected"});
    // Answering No aborts the check-in without adding a row.
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Check in aborted. Remove card to try again."));
    QCOMPARE(AttendanceCount(), 0);

    // After one Yes, later check-ins in the same engine run are not asked again, even for another
    // card.
    m_shell.Clear();
    m_shell.QueueAnswer(mrYes);
    CheckIn(kCard);
    QCOMPARE(AttendanceCount(), 1);
    m_shell.Clear();
    CheckIn(QStringLiteral("B000000014"));
    QVERIFY(m_shell.boxes.isEmpty());
    QCOMPARE(AttendanceCount(), 2);
}

void TestCheckInEngine::closedRegistrationRefusesUnknownCardOffline() {
    AddEvent({{"RegistrationType", "Closed"}});
    // An unknown card at a closed-registration event while offline is refused with the not-invited
    // picture, and the entry box is emptied.
    CheckIn(kCard, QString(), true);
    QCOMPARE(AttendanceCount(), 0);
    QVERIFY(View().errorVisible);
    QCOMPARE(View().errorPicture, ErrorPicture::NotInvited);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("With a closed registration, the user must be invited."));
    QVERIFY(View().cardSNText.isEmpty());
}

void TestCheckInEngine::invitedPersonArrivingOfflineIsCheckedIn() {
    AddEvent({{"RegistrationType", "Closed"}, {"RecordCheckout", true}});
    // An invited row for the card, already uploaded and with no check-in yet.
    AddAttendance({{"CardSN", kCard}, {"Invited", true}, {"Uploaded", true}});
    CheckIn(kCard);
    QCOMPARE(AttendanceCount(), 1);
    QVERIFY(qAbs(Recorded("UTCCheckIn").toDouble() - Now()) < 1e-6);
    QVERIFY(Recorded("UTCCheckOut").isNull());
    // The check-in turns this row into an ordinary attendance. Invited and Uploaded both go false
    // so the row is sent again, and the method is CardInsertion because bManual defaults to false.
    QCOMPARE(Recorded("Invited").toBool(), false);
    QCOMPARE(Recorded("Uploaded").toBool(), false);
    QCOMPARE(Recorded("CheckInMethod").toString(), QStringLiteral("CardInsertion"));
    QVERIFY(View().checkedInVisible);
    QVERIFY(!m_dm->cdsAttendance.ChangedSinceSave());
}

void TestCheckInEngine::inviteeWithoutCardChecksOutOffline() {
    AddEvent({{"RequireInvitation", true}, {"RecordCheckout", true}});
    // An invitation with no card ("None"), but with a member ID and a user name.
    AddInvitation({{"CardSN", "None"}, {"ExternalID", "M1"}, {"UserName", "jdoe"}});
    // A checked-in row for another card makes sure the invitee's match is not found by accident.
    AddAttendance({{"CardSN", kCard}, {"UTCCheckIn", Now() - 0.1}});
    // A typed user name with an invitation required gives the new row the invitation's member ID
    // and its no-card marker.
    CheckIn(QStringLiteral("jdoe"), QString(), true, true);
    QCOMPARE(AttendanceCount(), 2);
    QCOMPARE(Recorded("ExternalID").toString(), QStringLiteral("M1"));
    QCOMPARE(Recorded("CardSN").toString(), QStringLiteral("None"));
    // Presented again, the member ID finds the same record: a check-out, not a second record.
    m_clock.AddSecs(120);
    CheckIn(QStringLiteral("M1"), QString(), true, true);
    QVERIFY(m_shell.boxes.isEmpty());
    QCOMPARE(AttendanceCount(), 2);
    QCOMPARE(Recorded("ExternalID").toString(), QStringLiteral("M1"));
    QVERIFY(!Recorded("UTCCheckOut").isNull());
    QVERIFY(View().checkedOutVisible);
}

void TestCheckInEngine::cardlessInvitees_data() {
    QTest::addColumn<QString>("firstID");
    QTest::addColumn<QString>("secondID");
    QTest::addColumn<QString>("noCard");
    QTest::newRow("two invitees") << "M1"
                                  << "M2"
                                  << "None";
    // Attendance keeps 12 characters of a member ID: the look-up must compare the same 12.
    QTest::newRow("long member IDs") << "10000001-LONG-MEMBER"
                                     << "10000002-LONG-MEMBER"
                                     << "None";
    // Stored by an older import or typed by hand: still no card.
    QTest::newRow("NONE") << "M1"
                          << "M2"
                          << "NONE";
    QTest::newRow("none") << "M1"
                          << "M2"
                          << "none";
}

// Invitees without a card all carry "None": each gets a record of their own, found again on
// the way out, and the door keeps working afterwards.
void TestCheckInEngine::cardlessInvitees() {
    QFETCH(QString, firstID);
    QFETCH(QString, secondID);
    QFETCH(QString, noCard);
    AddEvent({{"RequireInvitation", true}, {"RecordCheckout", true}});
    AddInvitation({{"CardSN", noCard}, {"ExternalID", firstID}, {"UserName", "first"}});
    AddInvitation({{"CardSN", noCard}, {"ExternalID", secondID}, {"UserName", "second"}});
    // Both invitees share the no-card marker, which must not turn the second one into a check-out
    // of the first.
    CheckIn(QStringLiteral("first"), QString(), true, true);
    CheckIn(QStringLiteral("second"), QString(), true, true);
    // Any box here would be the not-invited question, and its text is shown if this fails.
    QVERIFY2(m_shell.boxes.isEmpty(), qPrintable(m_shell.boxes.value(0).text));
    QCOMPARE(AttendanceCount(), 2);

    m_clock.AddSecs(120);
    // Two minutes later the first member ID finds its own row and checks it out, with no question
    // asked.
    CheckIn(firstID, QString(), true, true);
    QVERIFY(m_shell.boxes.isEmpty());
    QCOMPARE(AttendanceCount(), 2);
    QVERIFY(View().checkedOutVisible);

    // A card on no list, read by the reader, still gets a new row, so the cardless rows did not
    // block the door.
    CheckIn(kCard, QString(), false, true);
    QCOMPARE(AttendanceCount(), 3);
    // Saving must succeed with three rows, two of which share the no-card marker.
    QVERIFY(m_dm->SaveNow());
    QVERIFY(!m_dm->cdsAttendance.ChangedSinceSave());
}

void TestCheckInEngine::failedPostLeavesTheTablesUsable() {
    AddEvent();
    const QString refused = QStringLiteral("B000000014");
    // Throwing from BeforePost makes the post fail for this one card only.
    m_dm->cdsAttendance.BeforePost().Add([&refused](Cursor& attendance) {
        if (attendance.FieldByName(QStringLiteral("CardSN")).AsString() == refused)
            throw StoreError(QStringLiteral("Refused."));
    });
    CheckIn(refused);
    // The failure reaches the user as one box. The cursor is back in Browse, so the failed insert
    // leaves no edit open.
    QCOMPARE(Captions(), QStringList{"Attendra"});
    QCOMPARE(m_dm->cdsAttendance.State(), DataSetState::Browse);
    QCOMPARE(AttendanceCount(), 0);

    m_shell.Clear();
    // Another card's check-in then posts and saves normally.
    CheckIn(kCard);
    QVERIFY(m_shell.boxes.isEmpty());
    QCOMPARE(AttendanceCount(), 1);
    QVERIFY(m_dm->SaveNow());
    QVERIFY(!m_dm->cdsAttendance.ChangedSinceSave());
}

void TestCheckInEngine::offlineCheckOutOfSyncedRecordGoesOutAgain() {
    AddEvent({{"RecordCheckout", true}});
    // An uploaded, unmodified row checked in 0.1 of a day (2.4 hours) ago.
    AddAttendance({{"CardSN", kCard}, {"UTCCheckIn", Now() - 0.1}, {"Uploaded", true}, {"Modified", false}});
    CheckIn(kCard);
    QVERIFY(View().checkedOutVisible);
    QVERIFY(!Recorded("UTCCheckOut").isNull());
    // After an offline check-out the row must be sent again, so it is either no longer marked
    // uploaded or marked modified.
    QVERIFY(!Recorded("Uploaded").toBool() || Recorded("Modified").toBool());
}

void TestCheckInEngine::deletedInvitationLendsNoMemberID() {
    AddEvent();
    // An invitation marked deleted that matches the card must not give the new row its ExternalID.
    AddInvitation({{"CardSN", kCard}, {"ExternalID", "GONE"}, {"Deleted", true}});
    CheckIn(kCard);
    QCOMPARE(AttendanceCount(), 1);
    QVERIFY(Recorded("ExternalID").isNull());
}

void TestCheckInEngine::layoutModeRecordsTheResult() {
    AddEvent();
    // In layout mode the screen keeps showing its samples.
    m_state.bLayoutMode = true;
    CheckIn(kCard);
    QCOMPARE(AttendanceCount(), 1);
    // The samples stay on screen; the real result waits for the end of layout mode.
    QVERIFY(View().errorVisible);
    QVERIFY(m_screen->Recorded().checkedInVisible);
    QVERIFY(!m_screen->Recorded().errorVisible);
    QCOMPARE(m_screen->Recorded().count, QStringLiteral("1"));
    QVERIFY(m_screen->Recorded().countVisible);
}

void TestCheckInEngine::guestBookNewGuestKeepsValuesForRetry() {
    AddEvent();
    const QString email = QStringLiteral("jane@mail.com");
    GuestBookFields typed{email, "Jane", "Doe", "Acme", "555", "VIP"};
    // The guest fills in the book and then cancels, and the typed fields come back with the
    // Cancel.
    m_shell.guestBookAnswers.enqueue({mrCancel, typed});
    CheckIn(QString(), email, true);
    QCOMPARE(m_shell.guestBookRequests.size(), 1);
    // This caption and an enabled e-mail field mark a new guest's check-in.
    QCOMPARE(m_shell.guestBookRequests[0].sCaption, QStringLiteral("Guestbook Check In"));
    QVERIFY(m_shell.guestBookRequests[0].bEmailEnabled);
    QCOMPARE(m_shell.guestBookRequests[0].fields.sEmailAddress, email);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Check in aborted."));
    QVERIFY(View().okVisible);

    // The guest tries again and finds what was typed.
    m_shell.guestBookAnswers.enqueue({mrOk, typed});
    CheckIn(QString(), email, true);
    // The second showing is offered the fields from the cancelled first one.
    QCOMPARE(m_shell.guestBookRequests[1].fields.sFirstName, QStringLiteral("Jane"));
    QCOMPARE(AttendanceCount(), 1);
    // A guest's row carries no card.
    QVERIFY(Recorded("CardSN").isNull());
    QCOMPARE(Recorded("LastName").toString(), QStringLiteral("Doe"));
    QCOMPARE(Recorded("Notes").toString(), QStringLiteral("VIP"));
    QCOMPARE(View().firstName, QStringLiteral("Jane"));
    QVERIFY(View().companyNameVisible);
    QCOMPARE(m_shell.LastStatus(), email + " checked in at " + TimeText(m_clock.now()) + '.');

    // Another guest starts with an empty book.
    CheckIn(QString(), QStringLiteral("joe@mail.com"), true);
    QVERIFY(m_shell.guestBookRequests[2].fields.sFirstName.isEmpty());
    QCOMPARE(m_shell.guestBookRequests[2].fields.sEmailAddress, QStringLiteral("joe@mail.com"));
}

void TestCheckInEngine::guestBookKnownGuestChecksOut() {
    AddEvent({{"RecordCheckout", true}});
    // This guest is already checked in by e-mail, 0.1 of a day ago.
    AddAttendance({{"EmailAddress", "jane@mail.com"},
                   {"FirstName", "Jane"},
                   {"LastName", "Doe"},
                   {"UTCCheckIn", Now() - 0.1}});
    m_shell.guestBookAnswers.enqueue({mrOk, {"jane@mail.com", "Jane", "Dow", "", "", ""}});
    // The e-mail is matched without regard to case, and the book opens as a check-out with the
    // e-mail locked. It shows the stored last name, which the edited name then replaces.
    CheckIn(QString(), QStringLiteral("JANE@mail.com"), true);
    const GuestBookRequest request = m_shell.guestBookRequests.value(0);
    QCOMPARE(request.sCaption, QStringLiteral("Guestbook Check Out"));
    QVERIFY(!request.bEmailEnabled);
    QCOMPARE(request.fields.sEmailAddress, QStringLiteral("JANE@mail.com"));
    QCOMPARE(request.fields.sLastName, QStringLiteral("Doe"));
    QCOMPARE(AttendanceCount(), 1);
    QVERIFY(!Recorded("UTCCheckOut").isNull());
    QCOMPARE(Recorded("LastName").toString(), QStringLiteral("Dow"));
    QVERIFY(View().checkedOutVisible);
}

void TestCheckInEngine::invitationMode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("cardSN");
    QTest::addColumn<QString>("externalID");
    // A typed value is matched against an invitation's user name, member ID or e-mail without
    // regard to case, and a match takes that invitation's card and ID. A card on no list is
    // recorded as read. An invitation without a card or ID, and an e-mail on no list, bring the
    // not-invited box and then the guest book.
    QTest::newRow("user name") << "JDOE" << true << false << "B000000014"
                               << "M1";
    QTest::newRow("member ID") << "m1" << true << false << "B000000014"
                               << "M1";
    QTest::newRow("e-mail") << "jane@mail.com" << true << false << "B000000014"
                            << "M1";
    QTest::newRow("card on no list") << kCard << false << false << kCard << "";
    QTest::newRow("invitation without card or ID") << "nocard" << true << true << ""
                                                   << "";
    QTest::newRow("e-mail on no list") << "joe@mail.com" << true << true << ""
                                       << "";
}

void TestCheckInEngine::invitationMode() {
    QFETCH(QString, typed);
    QFETCH(bool, manual);
    QFETCH(bool, asked);
    QFETCH(QString, cardSN);
    QFETCH(QString, externalID);
    AddEvent({{"RequireInvitation", true}});
    AddInvitation({{"CardSN", "B000000014"},
                   {"ExternalID", "M1"},
                   {"UserName", "jdoe"},
                   {"EmailAddress", "jane@mail.com"}});
    AddInvitation({{"UserName", "nocard"}});
    // These answers serve the rows that ask: Yes to the not-invited box, then OK with a new guest
    // in the guest book.
    m_shell.QueueAnswer(mrYes);
    m_shell.guestBookAnswers.enqueue({mrOk, {"joe@mail.com", "Joe", "Bloggs", "", "", ""}});
    CheckIn(typed, QString(), manual, true);

    QCOMPARE(m_shell.boxes.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(m_shell.boxes.first().text, kNotInvited);
        QCOMPARE(m_shell.guestBookRequests.size(), 1);
    }
    QCOMPARE(AttendanceCount(), 1);
    QCOMPARE(Recorded("CardSN").toString(), cardSN);
    QCOMPARE(Recorded("ExternalID").toString(), externalID);
    QVERIFY(View().checkedInVisible);
}

void TestCheckInEngine::onlineCheckInWritesRecordAndPhoto() {
    // Online, with the fake server filling in the attendance fields and reporting success.
    m_state.bOffline = false;
    m_state.sAdminUser = QStringLiteral("admin");
    m_state.sAdminPassword = QStringLiteral("secret");
    AddEvent({{"Uploaded", true}});
    // The server's time is 0.001 of a day (86.4 s) before the clock, so a recorded check-in can be
    // told apart as coming from the server.
    const double serverTime = Now() - 0.001;
    m_server->onAttend = [&](OnlineAttendance& a) {
        a.sCheckType = QStringLiteral("CheckIn");
        a.sFirstName = QStringLiteral("Jane");
        a.sLastName = QStringLiteral("Doe");
        a.sCompany = QStringLiteral("Acme");
        a.sCardStatus = QStringLiteral("Active");
        a.sAdditionalInfo = QStringLiteral("Broker");
        a.sUserID = QStringLiteral("U7");
        a.sPhotoURL = QStringLiteral("https://photos/7.jpg");
        a.dtCheckIn = serverTime;
        return true;
    };
    CheckIn(kCard);

    QCOMPARE(m_server->sent.size(), 1);
    const OnlineAttendance sent = m_server->sent.first();
    QCOMPARE(sent.sUserName, QStringLiteral("admin"));
    QCOMPARE(sent.sEventID, kEvent);
    QCOMPARE(sent.sCardSN, kCard);
    QCOMPARE(sent.sCheckInMethod, QStringLiteral("CardInsertion"));
    QCOMPARE(AttendanceCount(), 1);
    QCOMPARE(Recorded("UserID").toString(), QStringLiteral("U7"));
    QCOMPARE(Recorded("Company").toString(), QStringLiteral("Acme"));
    QCOMPARE(Recorded("Uploaded").toBool(), true);
    // A row the server accepted is stored as uploaded and unmodified.
    QCOMPARE(Recorded("Modified").toBool(), false);
    QVERIFY(Recorded("EmailAddress").isNull());
    QVERIFY(Recorded("ExternalID").isNull());
    QVERIFY(qAbs(Recorded("UTCCheckIn").toDouble() - serverTime) < 1e-6);
    QCOMPARE(View().agentStatus, QStringLiteral("Active"));
    QCOMPARE(View().additionalInfo, QStringLiteral("Broker"));
    QVERIFY(View().lastNameVisible && View().additionalInfoVisible && View().checkedInVisible);
    QCOMPARE(View().count, QStringLiteral("1"));
    QVERIFY(m_dm->cdsAgentData.Locate(QStringLiteral("CardSN"), kCard, LocateMode::Exact));
    QCOMPARE(m_dm->cdsAgentData.FieldByName(QStringLiteral("PhotoURL")).AsString(),
             QStringLiteral("https://photos/7.jpg"));
    // The photo is fetched once, keyed by the card.
    QCOMPARE(m_server->photos, QStringList{kCard + " https://photos/7.jpg"});
    // The status shows the server's time converted to local time.
    const QDateTime shown = DayCountToDateTime(UTCDateTimeToLocalDateTime(serverTime));
    QCOMPARE(m_shell.LastStatus(), kCard + " checked in at " + TimeText(shown) + '.');
    QVERIFY(!m_shell.statuses.isEmpty());
}

void TestCheckInEngine::onlineCheckOutAndServerCount() {
    m_state.bOffline = false;
    m_state.sAdminUser = QStringLiteral("admin");
    m_state.sAdminPassword = QStringLiteral("secret");
    AddEvent({{"Uploaded", true}, {"RecordCheckout", true}, {"RequirePINVerification", true}});
    AddAttendance({{"CardSN", kCard}, {"UTCCheckIn", Now() - 0.1}, {"Uploaded", true}});
    // The server reports a check-out and its own count of 12.
    m_server->onAttend = [&](OnlineAttendance& a) {
        a.sCheckType = QStringLiteral("CheckOut");
        a.dtCheckOut = Now();
        a.iCheckInCount = 12;
        return true;
    };
    CheckIn(kCard);
    // A check-out needs no PIN.
    QVERIFY(m_shell.pinRequests.isEmpty());
    QCOMPARE(AttendanceCount(), 1);
    QVERIFY(!Recorded("UTCCheckOut").isNull());
    QVERIFY(View().checkedOutVisible);
    // The count shown is the server's, not the one local row.
    QCOMPARE(View().count, QStringLiteral("12"));
    QCOMPARE(m_shell.LastStatus(), kCard + " checked out at " + TimeText(m_clock.now()) + '.');
}

void TestCheckInEngine::onlineInviteeByUserNameCompletesTheirRecord() {
    m_state.bOffline = false;
    m_state.sAdminUser = QStringLiteral("admin");
    m_state.sAdminPassword = QStringLiteral("secret");
    AddEvent({{"Uploaded", true}, {"RequireInvitation", true}});
    AddInvitation({{"CardSN", "None"}, {"ExternalID", "M1"}, {"UserName", "jdoe"}});
    AddAttendance({{"ExternalID", "M1"}, {"CardSN", "None"}, {"Invited", true}, {"Uploaded", true}});
    m_server->onAttend = [&](OnlineAttendance& a) {
        a.sCheckType = QStringLiteral("CheckIn");
        a.dtCheckIn = Now();
        return true;
    };
    // Online with a typed user name, the server receives the invitee's member ID and "Keyed", and
    // the existing invited row takes the check-in instead of a new row being added.
    CheckIn(QStringLiteral("jdoe"), QString(), true, true);
    QCOMPARE(m_server->sent.value(0).sExternalID, QStringLiteral("M1"));
    QCOMPARE(m_server->sent.value(0).sCheckInMethod, QStringLiteral("Keyed"));
    QCOMPARE(AttendanceCount(), 1);
    QCOMPARE(Recorded("ExternalID").toString(), QStringLiteral("M1"));
    QCOMPARE(Recorded("Invited").toBool(), false);
    QVERIFY(!Recorded("UTCCheckIn").isNull());
    QVERIFY(m_shell.boxes.isEmpty());
}

void TestCheckInEngine::onlineGuestWithoutCard() {
    m_state.bOffline = false;
    m_state.sAdminUser = QStringLiteral("admin");
    m_state.sAdminPassword = QStringLiteral("secret");
    AddEvent({{"Uploaded", true}});
    m_shell.guestBookAnswers.enqueue({mrOk, {"jane@mail.com", "Jane", "Doe", "Acme", "555", ""}});
    m_server->onAttend = [&](OnlineAttendance& a) {
        a.sCheckType = QStringLiteral("CheckIn");
        a.dtCheckIn = Now();
        a.sPhotoURL = QStringLiteral("https://photos/none.jpg");
        return true;
    };
    CheckIn(QString(), QStringLiteral("jane@mail.com"), true);
    const OnlineAttendance sent = m_server->sent.value(0);
    // A guest without a card is sent an empty CardSN, and the guest-book fields travel with it.
    QVERIFY(sent.sCardSN.isEmpty());
    QCOMPARE(sent.sEmailAddress, QStringLiteral("jane@mail.com"));
    QCOMPARE(sent.sCompany, QStringLiteral("Acme"));
    QCOMPARE(AttendanceCount(), 1);
    QVERIFY(Recorded("CardSN").isNull());
    QCOMPARE(Recorded("EmailAddress").toString(), QStringLiteral("jane@mail.com"));
    // Without a card there is nothing to key a photo by.
    QVERIFY(m_server->photos.isEmpty());
    QCOMPARE(m_shell.LastStatus(), "jane@mail.com checked in at " + TimeText(m_clock.now()) + '.');
}

void TestCheckInEngine::onlinePINCancelled() {
    m_state.bOffline = false;
    m_state.sAdminUser = QStringLiteral("admin");
    m_state.sAdminPassword = QStringLiteral("secret");
    AddEvent({{"Uploaded", true}, {"RequirePINVerification", true}});
    // No PIN answer is queued, so the dialog cancels and nothing is sent.
    CheckIn(kCard, QString(), true);
    QCOMPARE(m_shell.pinRequests, QList<bool>{true});
    QVERIFY(m_server->sent.isEmpty());
    QCOMPARE(View().errorPicture, ErrorPicture::PINRequired);
    QVERIFY(View().errorVisible);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("You must enter your Tallybadge PIN to check in."));
    QVERIFY(View().okVisible);

    // With a PIN given, the request goes out carrying it as typed.
    m_shell.pinAnswers.enqueue({mrOk, QStringLiteral("1234")});
    CheckIn(kCard, QString(), true);
    QCOMPARE(m_server->sent.value(0).sPIN, QStringLiteral("1234"));
    QCOMPARE(AttendanceCount(), 0);
}

void TestCheckInEngine::onlineFailureSwitchedOfflineRecordsLocally() {
    m_state.bOffline = false;
    m_state.sAdminUser = QStringLiteral("admin");
    m_state.sAdminPassword = QStringLiteral("secret");
    AddEvent({{"Uploaded", true}});
    // A failure that leaves the program online records nothing.
    m_server->onAttend = [&](OnlineAttendance&) { return false; };
    CheckIn(kCard);
    QCOMPARE(AttendanceCount(), 0);

    // A failure during which the program went offline is recorded locally instead, not marked
    // uploaded.
    m_server->onAttend = [&](OnlineAttendance&) {
        m_state.bOffline = true;
        return false;
    };
    CheckIn(kCard);
    QCOMPARE(AttendanceCount(), 1);
    QCOMPARE(Recorded("Uploaded").toBool(), false);
}

void TestCheckInEngine::unreachableServerOffersOfflineMode_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("captions");
    // The first Tracking Error box is answered OK and the offline offer gets the row's answer. Yes
    // leads to an Offline Mode box, while anything else leads to a second failure box.
    QTest::newRow("go offline") << int(mrYes)
                                << QStringList{"Tracking Error", "Switch to Offline Mode", "Offline Mode"};
    QTest::newRow("stay online") << int(mrNo)
                                 << QStringList{"Tracking Error", "Switch to Offline Mode", "Tracking Error"};
}

// The stand-in for the web service never pretends a check-in reached the server.
void TestCheckInEngine::unreachableServerOffersOfflineMode() {
    QFETCH(int, answer);
    QFETCH(QStringList, captions);
    m_state.bOffline = false;
    m_state.sAdminUser = QStringLiteral("admin");
    m_state.sAdminPassword = QStringLiteral("secret");
    AddEvent({{"Uploaded", true}});
    // An engine over the unreachable server replaces the fixture's engine for this test, sharing
    // its tables, screen and shell.
    UnreachableServer server(m_shell, m_state);
    CheckInEngine engine(*m_dm, *m_display, m_state, m_shell, m_clock, server);
    // OK answers the error box, and the row's answer goes to the offline offer.
    m_shell.QueueAnswer(mrOk);
    m_shell.QueueAnswer(answer);
    engine.CheckInOut(kCard, QString(), false, false);
    QCOMPARE(Captions(), captions);
    QCOMPARE(m_state.bOffline, answer == mrYes);
    QCOMPARE(AttendanceCount(), answer == mrYes ? 1 : 0);
    if (answer == mrYes)
        QCOMPARE(Recorded("Uploaded").toBool(), false);
}

void TestCheckInEngine::syncRequiredCancelOffersNoRetry() {
    m_state.bOffline = false;
    AddEvent();
    // Cancel on the Sync Required box ends the check-in with no retry button and no sync.
    m_shell.QueueAnswer(mrCancel);
    CheckIn(kCard, QString(), true);
    QCOMPARE(Captions(), QStringList{"Sync Required"});
    QCOMPARE(m_shell.boxes.first().defaultButton, mbYes);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Check in aborted."));
    QVERIFY(!View().okVisible);
    QCOMPARE(m_server->syncs, 0);
}

void TestCheckInEngine::syncRequiredNoGoesOffline() {
    m_state.bOffline = false;
    AddEvent();
    // No to syncing, then Yes to going offline, so the check-in is recorded offline.
    m_shell.QueueAnswer(mrNo);
    m_shell.QueueAnswer(mrYes);
    CheckIn(kCard);
    QCOMPARE(Captions(), (QStringList{"Sync Required", "Switch to Offline Mode", "Offline Mode"}));
    QCOMPARE(m_shell.boxes[1].text, QStringLiteral("Do you wish to continue to track events offline?"));
    QVERIFY(m_state.bOffline);
    QCOMPARE(AttendanceCount(), 1);
}

void TestCheckInEngine::syncRequiredYesLosesEvent() {
    m_state.bOffline = false;
    AddEvent();
    // The login dialog already holds credentials, which are read without showing the dialog.
    m_shell.loginFields = {mrNone, QStringLiteral("admin"), QStringLiteral("secret")};
    // The sync renames the selected event, so afterwards the engine cannot find the event it had
    // selected.
    m_server->onSync = [&] {
        m_dm->cdsEvents.Edit();
        m_dm->cdsEvents.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Other"));
        m_dm->cdsEvents.Post();
        return true;
    };
    m_shell.QueueAnswer(mrYes);
    CheckIn(kCard, QString(), true);
    QCOMPARE(m_server->syncs, 1);
    // The credentials read from the login dialog end up in the program state.
    QCOMPARE(m_state.sAdminUser, QStringLiteral("admin"));
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Unable to locate selected event after syncing."));
    QVERIFY(View().errorVisible);
    QVERIFY(View().okVisible);
    QCOMPARE(AttendanceCount(), 0);
}

void TestCheckInEngine::loginRequired_data() {
    QTest::addColumn<bool>("pinEvent");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("recorded");
    // On a PIN event, No brings an error box and nothing is recorded. Otherwise No leads to the
    // offline offer. Yes shows the login dialog, whose empty default answer fails the check-in.
    QTest::newRow("No on a PIN event")
        << true << QList<int>{mrNo} << QStringList{"NorvaneID and Password", "Error"} << false;
    QTest::newRow("No, then offline")
        << false << QList<int>{mrNo, mrYes}
        << QStringList{"NorvaneID and Password", "Switch to Offline Mode", "Offline Mode"} << true;
    QTest::newRow("Yes, login refused")
        << false << QList<int>{mrYes} << QStringList{"NorvaneID and Password"} << false;
}

void TestCheckInEngine::loginRequired() {
    QFETCH(bool, pinEvent);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, captions);
    QFETCH(bool, recorded);
    m_state.bOffline = false;
    AddEvent({{"Uploaded", true}, {"RequirePINVerification", pinEvent}});
    // The boxes use up these answers in the order they appear.
    for (int answer : answers)
        m_shell.QueueAnswer(answer);
    CheckIn(kCard);
    QCOMPARE(Captions(), captions);
    QCOMPARE(AttendanceCount(), recorded ? 1 : 0);
    if (answers == QList<int>{mrYes})
        QCOMPARE(m_shell.LastStatus(),
                 QStringLiteral("Login information required. Remove card to try again."));
    if (pinEvent)
        QVERIFY(View().errorVisible);
}

QTEST_MAIN(TestCheckInEngine)
#include "tst_checkinengine.moc"
