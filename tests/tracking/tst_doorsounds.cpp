// Which sound each outcome at the door asks for, and when the door stays silent.
#include "EventTables.h"
#include "FakeServer.h"
#include "FixedClock.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedShell.h"
#include "ToneWav.h"
#include "core/ProgramState.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "tracking/CheckInEngine.h"
#include "tracking/DoorSounds.h"
#include "tracking/TrackingDisplay.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// Event ID that every scene's event row and check-in row share.
const QString kEvent = QStringLiteral("EV1");
const QString kCard = QStringLiteral("A000000007");
const QString kGuest = QStringLiteral("guest@example.test");

// The door of one test: tables, engine and a recording player behind the door's sounds.
struct DoorScene {
    // Members are built in declaration order, so each object a later initializer takes is declared
    // above it: dir and shell before dm, screen and state before display, and all six before
    // engine. Reordering would pass unbuilt objects to those constructors.
    QTemporaryDir dir;
    ScriptedShell shell;
    ProgramState state;
    // The clock is fixed, so "now" in AddEvent and CheckedInBefore is the same moment on every
    // run, and the event always falls on the clock's day.
    FixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0))};
    // dm gets the temporary directory's path with a trailing slash, and QTemporaryDir removes that
    // directory when the scene is destroyed.
    DataModule dm{shell, dir.path() + QLatin1Char('/')};
    TrackingScreen screen;
    TrackingDisplay display{screen, state};
    DoorSounds sounds{state};
    // Records the name of each sound the door asks for in player.played, in order. outcomeSounds
    // compares that whole list exactly.
    RecordingSoundPlayer player;
    FakeServer server;
    CheckInEngine engine{dm, display, state, shell, clock, server};

    DoorScene() {
        OpenTables(dm);
        // Scenes start offline. The PIN rows switch bOffline off before adding the event so that
        // they take the online path.
        state.bOffline = true;
        // The player sits behind the sounds and the sounds sit behind the display, so whatever the
        // display asks to play reaches the recording player.
        sounds.SetPlayer(&player);
        display.SetSounds(&sounds);
        // A host who signs in; the server accepts every check-in.
        state.sAdminUser = QStringLiteral("admin");
        state.sAdminPassword = QStringLiteral("secret");
        // The fake server reports a check-in with success for every request, so the online rows
        // end in CheckedIn once a PIN has been given.
        server.onAttend = [](OnlineAttendance& a) {
            a.sCheckType = QStringLiteral("CheckIn");
            a.dtCheckIn = 46095.4;
            return true;
        };
    }
    // Builds an open, uploaded event dated on the fixed clock's day. Each entry in fields is
    // inserted over the defaults, so {{"RegistrationType", "Closed"}} replaces "Open", and new
    // keys such as RecordCheckout are added.
    void AddEvent(const QVariantMap& fields = {}) {
        QVariantMap values{
            {"EventID", kEvent},          {"Name", "Open house"},
            {"RegistrationType", "Open"}, {"AttendanceProcessingType", "Online"},
            {"Uploaded", true},           {"QvEventUTCDate", DateToDayCount(clock.now().date())}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            values.insert(it.key(), it.value());
        AddRecord(dm.cdsEvents, values);
    }
    // The card checked in `seconds` ago.
    void CheckedInBefore(int seconds) {
        const double now = LocalDateTimeToUTCDateTime(DateTimeToDayCount(clock.now()));
        // Seconds become a fraction of a day: CheckedInBefore(600) stores now minus 600/86400,
        // about 0.00694 days.
        AddRecord(*dm.cdsAttendance.Clone(),
                  {{"EventID", kEvent}, {"CardSN", kCard}, {"UTCCheckIn", now - seconds / 86400.0}});
    }
    void Card() {
        // Presents kCard with the third argument false, as a scanned card. The event's
        // RequireInvitation flag goes in the last argument.
        engine.CheckInOut(kCard, QString(), false, dm.cdsEvents.FieldByName("RequireInvitation").AsBoolean());
    }
    void Typed(const QString& sText) {
        // Puts the text in the screen's card box first, then passes it on as typed input. When
        // invitations are required the text goes in the first argument, otherwise in the second.
        screen.Update([&](TrackingScreenState& s) { s.cardSNText = sText; });
        const bool invited = dm.cdsEvents.FieldByName("RequireInvitation").AsBoolean();
        engine.CheckInOut(invited ? sText : QString(), invited ? QString() : sText, true, invited);
    }
};

using Scenario = std::function<void(DoorScene&)>;
} // namespace

// Registers the std::function alias with Qt's metatype system so a QTest data column can carry
// scenarios.
Q_DECLARE_METATYPE(Scenario)

class TestDoorSounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomeSounds_data();
    void outcomeSounds();
    void hostSoundFiles_data();
    void hostSoundFiles();
};

// Each row pairs a scenario with the exact sequence of sound names it must produce. An empty list
// means nothing may be played.
void TestDoorSounds::outcomeSounds_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QStringList>("sounds");

    QTest::newRow("checked in") << Scenario([](DoorScene& d) {
        d.AddEvent();
        d.Card();
    }) << QStringList{"CheckedIn"};
    QTest::newRow("checked out") << Scenario([](DoorScene& d) {
        d.AddEvent({{"RecordCheckout", true}});
        d.CheckedInBefore(600);
        d.Card();
    }) << QStringList{"CheckedOut"};
    // 30 seconds after a check-in the door asks before checking out, whereas the 600-second row
    // above checks out with no Question. Queued answers are consumed in the order they were
    // queued.
    QTest::newRow("recently checked in: asked, then out") << Scenario([](DoorScene& d) {
        d.AddEvent({{"RecordCheckout", true}});
        d.CheckedInBefore(30);
        d.shell.QueueAnswer(mrYes);
        d.Card();
    }) << QStringList{"Question", "CheckedOut"};
    QTest::newRow("recently checked in: asked, refused") << Scenario([](DoorScene& d) {
        d.AddEvent({{"RecordCheckout", true}});
        d.CheckedInBefore(30);
        d.shell.QueueAnswer(mrNo);
        d.Card();
    }) << QStringList{"Question"};
    // One Question per prompt: the queued mrYes answers the first prompt, and the queued guest
    // book entry answers the second, before the check-in sound.
    QTest::newRow("not invited, then the guest book") << Scenario([](DoorScene& d) {
        d.AddEvent({{"RequireInvitation", true}});
        d.shell.QueueAnswer(mrYes);
        d.shell.guestBookAnswers.enqueue({mrOk, {kGuest, "Zoë", "Martin", "", "", ""}});
        d.Typed(kGuest);
    }) << QStringList{"Question", "Question", "CheckedIn"};
    QTest::newRow("PIN asked, then checked in online") << Scenario([](DoorScene& d) {
        d.state.bOffline = false;
        d.AddEvent({{"RequirePINVerification", true}});
        d.shell.pinAnswers.enqueue({mrOk, QStringLiteral("1234")});
        d.Card();
    }) << QStringList{"Question", "CheckedIn"};
    // No PIN answer is queued, so the PIN prompt's Question is followed by Error.
    QTest::newRow("PIN not given") << Scenario([](DoorScene& d) {
        d.state.bOffline = false;
        d.AddEvent({{"RequirePINVerification", true}});
        d.Card();
    }) << QStringList{"Question", "Error"};
    // Offline, with typed text and no card, the door refuses with Error alone and never reaches a
    // PIN prompt.
    QTest::newRow("typed without a card at a PIN event") << Scenario([](DoorScene& d) {
        d.AddEvent({{"RequirePINVerification", true}});
        d.Typed(kGuest);
    }) << QStringList{"Error"};
    QTest::newRow("closed registration refuses") << Scenario([](DoorScene& d) {
        d.AddEvent({{"RegistrationType", "Closed"}});
        d.Card();
    }) << QStringList{"Error"};
    QTest::newRow("placeholder refused") << Scenario([](DoorScene& d) {
        d.AddEvent();
        d.Typed(QStringLiteral("None"));
    }) << QStringList{"Error"};
    QTest::newRow("blank refused") << Scenario([](DoorScene& d) {
        d.AddEvent();
        d.engine.CheckInOut(QString(), QString(), true, false);
    }) << QStringList{"Error"};
    // This row and the next show that bLayoutMode and bDrawingInProgress each keep the door silent
    // even when a check-in would sound.
    QTest::newRow("layout mode: silent") << Scenario([](DoorScene& d) {
        d.AddEvent();
        d.state.bLayoutMode = true;
        d.Card();
    }) << QStringList();
    QTest::newRow("during a draw: silent") << Scenario([](DoorScene& d) {
        d.AddEvent();
        d.state.bDrawingInProgress = true;
        d.Card();
    }) << QStringList();
    // This is the same asked-then-out scenario that plays Question and CheckedOut above, but with
    // bSounds cleared nothing is recorded.
    QTest::newRow("sounds turned off") << Scenario([](DoorScene& d) {
        d.AddEvent({{"RecordCheckout", true}});
        d.CheckedInBefore(30);
        d.state.bSounds = false;
        d.shell.QueueAnswer(mrYes);
        d.Card();
    }) << QStringList();
}

// A fresh scene per row keeps queued answers, table rows and recorded sounds from carrying over
// between rows.
void TestDoorSounds::outcomeSounds() {
    QFETCH(Scenario, scenario);
    QFETCH(QStringList, sounds);
    DoorScene door;
    scenario(door);
    QCOMPARE(door.player.played, sounds);
}

// The PCM tone is the baseline that must play. Every other row alters or replaces it, and only the
// extra chunk, which the reader has to skip, is still playable.
void TestDoorSounds::hostSoundFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("playable");
    const QByteArray tone = ToneWav();
    QTest::newRow("PCM tone") << tone << true;
    QTest::newRow("with a chunk before the data")
        << QByteArray(tone.left(36) + "LIST" + QByteArray("\x03\0\0\0abc\0", 8) + tone.mid(36)) << true;
    QTest::newRow("not a sound") << QByteArray("not a sound") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("compressed") << ToneWav(85) << false;
    QTest::newRow("data longer than the file") << ToneWav(1, 100000) << false;
    QTest::newRow("cut short") << tone.left(tone.size() - 10) << false;
    QTest::newRow("no data chunk") << tone.left(36) << false;
    // A declared chunk size near the 32-bit limit must be refused, just like the 100000-byte data
    // length above.
    QTest::newRow("huge chunk size") << ToneWav(1, 0xFFFFFFF0u) << false;
}

// A host's own sound is taken only when the player can read it whole.
void TestDoorSounds::hostSoundFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, playable);
    QCOMPARE(IsPlayableWav(bytes), playable);
}

QTEST_GUILESS_MAIN(TestDoorSounds)
#include "tst_doorsounds.moc"
