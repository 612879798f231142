/*
 * Drives CardEvents with a FakePcscApi behind a real TPCSCConnector, a ScriptedShell, a
 * TrackingScreen and a RecordingCardReaderHost. The cases call the insertion and removal handlers
 * directly; monitoring is never opened. Each case then compares what reached the fake service (its
 * Transmit calls), the host (its calls list), the shell (statuses and message boxes), the screen
 * state and the ProgramState. Pauses between connect tries are collected into a list instead of
 * being slept, and sounds go to a RecordingSoundPlayer through DoorSounds. init builds everything
 * afresh and cleanup deletes it, so no state survives between cases.
 */
#include "FakePcscApi.h"
#include "RecordingCardReaderHost.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedShell.h"
#include "cardreader/CardEvents.h"
#include "cardreader/CardSerial.h"
#include "cardreader/TPCSCConnector.h"

#include <QTest>
#include <stdexcept>

namespace {
// Traced in answerDecoding: byte 0 (0x41) gives the letter A, bytes 3 to 6 read little-endian give
// 0x3039 = 12345, padded to nine digits as A000012345, and the last two bytes are status bytes
// that decoding does not examine.
const QByteArray kAnswer12345 = QByteArray::fromHex("410000393000009000");
}

// Each _data slot supplies the rows for the slot of the same name without the suffix.
class TestCardEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answerDecoding_data();
    void answerDecoding();
    void insertedCardIsCheckedIn_data();
    void insertedCardIsCheckedIn();
    void connectIsTriedEightTimes();
    void connectSucceedingLateChecksIn();
    void unusableSerial_data();
    void unusableSerial();
    void errorDuringCheckInIsReported();
    void removalClearsTheView_data();
    void removalClearsTheView();
    void layoutModeRecordsInsteadOfApplying();
    void otherStatusesDoNothing();
    void cardsPresentedWhileBusyWaitTheirTurn();

private:
    FakePcscApi* m_api = nullptr;
    TPCSCConnector* m_pcsc = nullptr;
    ScriptedShell m_shell;
    TrackingScreen* m_screen = nullptr;
    // Reassigned in init rather than rebuilt, so the object m_sounds was constructed from starts
    // each case fresh.
    ProgramState m_state;
    RecordingCardReaderHost m_host;
    // Milliseconds of each requested pause, so connect retries can be counted without waiting.
    QList<int> m_pauses;
    RecordingSoundPlayer m_player;
    // Declared after m_state because it is built from it, and members are initialised in
    // declaration order.
    DoorSounds m_sounds{m_state};
    CardEvents* m_events = nullptr;
};

void TestCardEvents::init() {
    m_api = new FakePcscApi;
    // One reader, so index 0 below selects it.
    m_api->readers = {QStringLiteral("Reader")};
    m_api->answer = kAnswer12345;
    m_pcsc = new TPCSCConnector(*m_api);
    // Init lists the fake's readers and must succeed before a reader index can be chosen.
    QVERIFY(m_pcsc->Init());
    m_pcsc->SetUseReaderNum(0);
    m_shell.Clear();
    m_screen = new TrackingScreen;
    m_state = ProgramState();
    m_pauses.clear();

    m_host = RecordingCardReaderHost();
    m_host.event = SelectedEventFacts{true, false, true};
    // Stands in for the real clearing: hides the error and empties the serial field only when
    // asked, which unusableSerial sees through fieldText (empty after ClearCheckInOut 1, the
    // decoded text after ClearCheckInOut 0).
    m_host.onClearCheckInOut = [this](bool bClearCardSNEdit) {
        m_screen->Update([&](TrackingScreenState& s) {
            s.errorVisible = false;
            if (bClearCardSNEdit)
                s.cardSNText.clear();
        });
    };
    m_events = new CardEvents(*m_pcsc, m_shell, *m_screen, m_state, m_host);
    // Records each pause instead of sleeping, so eight retries finish at once.
    m_events->SetPause([this](int ms) { m_pauses << ms; });
    m_player = RecordingSoundPlayer();
    m_sounds.SetPlayer(&m_player);
    m_events->SetSounds(&m_sounds);
}

void TestCardEvents::cleanup() {
    // CardEvents goes first since it was built on the connector and the screen; the connector goes
    // before the fake service it calls.
    delete m_events;
    delete m_screen;
    delete m_pcsc;
    delete m_api;
}

void TestCardEvents::answerDecoding_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");

    QTest::newRow("letter and little-endian number") << kAnswer12345 << "A000012345";
    // Status 6a82 instead of 9000 still decodes the same serial.
    QTest::newRow("status bytes are not examined")
        << QByteArray::fromHex("410000393000006a82") << "A000012345";
    // 0x3b9aca00 = 1000000000 already has ten digits, so padding to nine adds nothing.
    QTest::newRow("ten digits from one billion")
        << QByteArray::fromHex("41000000ca9a3b9000") << "A1000000000";
    // Four 0xff bytes give 4294967295: the number is read as unsigned 32 bits.
    QTest::newRow("largest number") << QByteArray::fromHex("5a0000ffffffff9000") << "Z4294967295";
    QTest::newRow("lower-case letter") << QByteArray::fromHex("610000393000009000") << "A000012345";
    // A zero or a space in the letter position is trimmed away, leaving only the digits;
    // unusableSerial shows such a serial is then rejected.
    QTest::newRow("zero byte is trimmed") << QByteArray::fromHex("000000393000009000") << "000012345";
    QTest::newRow("space is trimmed") << QByteArray::fromHex("200000393000009000") << "000012345";
    // Answers of two, ten and no bytes all decode to an empty string.
    QTest::newRow("status only") << QByteArray::fromHex("6a82") << "";
    QTest::newRow("ten bytes") << QByteArray::fromHex("41000039300000009000") << "";
    QTest::newRow("nothing") << QByteArray() << "";
}

void TestCardEvents::answerDecoding() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    QCOMPARE(CardSNFromAnswer(answer), expected);
}

void TestCardEvents::insertedCardIsCheckedIn_data() {
    QTest::addColumn<bool>("requireInvitation");
    QTest::newRow("open event") << false;
    QTest::newRow("invitations required") << true;
}

void TestCardEvents::insertedCardIsCheckedIn() {
    QFETCH(bool, requireInvitation);
    m_host.event.requireInvitation = requireInvitation;
    // Set beforehand so the case can see that a successful check-in resets it.
    m_state.bSkipInvitationCheck = true;

    m_events->pcscCardInserted(m_pcsc);

    // Exactly one command reaches the card, over T1, the fake's default active protocol.
    QCOMPARE(m_api->Calls().filter("Transmit"), QStringList{"Transmit T1 00b6001907"});
    // The last field of the CheckInOut line follows the event's requireInvitation as 0 or 1.
    QCOMPARE(m_host.calls,
             (QStringList{"ClearAgentPhoto", "DoShowTrack", "SaveNow",
                          QStringLiteral("CheckInOut A000012345||0|%1").arg(requireInvitation)}));
    QVERIFY(m_state.bCardPresent);
    QVERIFY(!m_state.bSkipInvitationCheck);
    QCOMPARE(m_state.sCurrentCardSN, QStringLiteral("A000012345"));
    QCOMPARE(m_screen->State().cardSNText, QStringLiteral("A000012345"));
    QVERIFY(!m_screen->State().cardSNEnabled);
    QVERIFY(!m_screen->State().serialNumberLoaderVisible);
    QCOMPARE(m_shell.statuses.size(), 2);
    QCOMPARE(m_shell.statuses.at(0).text, QStringLiteral("Card inserted."));
    QCOMPARE(m_shell.statuses.at(1).text, QStringLiteral("CardSN A000012345."));
    QVERIFY(!m_shell.statuses.at(0).logged && !m_shell.statuses.at(1).logged);
    // No pauses: connectResults is empty, so the first Connect succeeds.
    QVERIFY(m_pauses.isEmpty());
}

void TestCardEvents::connectIsTriedEightTimes() {
    // Nine failures scripted, one more than the tries, so every try fails.
    m_api->connectResults = QList<LONG>(9, SCARD_E_SHARING_VIOLATION);

    m_events->pcscCardInserted(m_pcsc);

    QCOMPARE(m_api->CountCalls("Connect"), 8);
    // One 250 ms pause follows each failed try, the last one included.
    QCOMPARE(m_pauses, QList<int>(8, 250));
    QCOMPARE(m_shell.boxes.size(), 1);
    QCOMPARE(m_shell.boxes.first().text,
             QStringLiteral("Unable to connect to card. Reinsert the card to try again."));
    QCOMPARE(m_shell.boxes.first().caption, QStringLiteral("Card Error"));
    QCOMPARE(m_shell.boxes.first().type, MsgDlgType::mtError);
    QCOMPARE(m_shell.boxes.first().buttons, MsgDlgButtons(mbOK));
    QCOMPARE(m_shell.LastStatus(),
             QStringLiteral("Unable to connect to card. Resinsert the card to try again."));
    QVERIFY(m_shell.statuses.last().logged);
    QVERIFY(m_screen->State().errorVisible);
    QCOMPARE(m_screen->State().errorPicture, ErrorPicture::CardReadError);
    QVERIFY(!m_state.bCardPresent);
    // A card that could not be connected never reaches the host and is never read.
    QVERIFY(m_host.calls.isEmpty());
    QCOMPARE(m_api->CountCalls("Transmit"), 0);
}

void TestCardEvents::connectSucceedingLateChecksIn() {
    // Three failures and then success: four tries, three pauses and no error box.
    m_api->connectResults = QList<LONG>(3, SCARD_E_SHARING_VIOLATION);

    m_events->pcscCardInserted(m_pcsc);

    QCOMPARE(m_api->CountCalls("Connect"), 4);
    QCOMPARE(m_pauses, QList<int>(3, 250));
    QVERIFY(m_shell.boxes.isEmpty());
    QCOMPARE(m_host.calls.last(), QStringLiteral("CheckInOut A000012345||0|0"));
}

void TestCardEvents::unusableSerial_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<LONG>("transmitResult");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("cleared");

    // Transmit fails and nothing decodes, so the serial field is emptied (ClearCheckInOut 1).
    QTest::newRow("transmit fails") << QByteArray() << LONG(SCARD_E_NOT_TRANSACTED) << "Failed to read CardSN"
                                    << ""
                                    << "ClearCheckInOut 1";
    QTest::newRow("short answer") << QByteArray::fromHex("6a82") << LONG(SCARD_S_SUCCESS)
                                  << "Failed to read CardSN"
                                  << ""
                                  << "ClearCheckInOut 1";
    // Decodes to 000012345 but has no letter: reported as invalid, and the field keeps the decoded
    // text because ClearCheckInOut 0 leaves it.
    QTest::newRow("no letter") << QByteArray::fromHex("000000393000009000") << LONG(SCARD_S_SUCCESS)
                               << "Invalid CardSN: 000012345"
                               << "000012345"
                               << "ClearCheckInOut 0";
    // Byte 0xc5 decodes to U+00C5, outside A to Z, so the serial is invalid as well.
    QTest::newRow("letter outside A to Z")
        << QByteArray::fromHex("c50000393000009000") << LONG(SCARD_S_SUCCESS)
        << QStringLiteral("Invalid CardSN: \u00c5000012345") << QStringLiteral("\u00c5000012345")
        << "ClearCheckInOut 0";
}

void TestCardEvents::unusableSerial() {
    QFETCH(QByteArray, answer);
    QFETCH(LONG, transmitResult);
    QFETCH(QString, status);
    QFETCH(QString, fieldText);
    QFETCH(QString, cleared);
    m_api->answer = answer;
    m_api->transmitResult = transmitResult;
    // Preset text shows whether a failure empties the field or overwrites it.
    m_screen->Update([](TrackingScreenState& s) { s.cardSNText = QStringLiteral("B000000007"); });

    m_events->pcscCardInserted(m_pcsc);

    // Only the clearing call reaches the host; a failed read never checks in.
    QCOMPARE(m_host.calls, QStringList{cleared});
    QCOMPARE(m_shell.LastStatus(), status);
    QVERIFY(m_shell.statuses.last().logged);
    QCOMPARE(m_screen->State().cardSNText, fieldText);
    QVERIFY(m_screen->State().errorVisible);
    QCOMPARE(m_screen->State().errorPicture, ErrorPicture::CardReadError);
    QCOMPARE(m_player.played, QStringList{"Error"});
    // The field stays enabled for typing, and the card still counts as present after a failed
    // read.
    QVERIFY(m_screen->State().cardSNEnabled);
    QVERIFY(m_state.bCardPresent);
}

void TestCardEvents::errorDuringCheckInIsReported() {
    // The check-in throws; CardEvents has to catch it and append its message to the failure
    // status.
    m_host.onCheckInOut = [](const QString&, bool) {
        throw std::runtime_error("Attendance.cds is read-only");
    };

    m_events->pcscCardInserted(m_pcsc);

    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Failed to read CardSN. Attendance.cds is read-only"));
    QVERIFY(m_shell.statuses.last().logged);
    // After the exception the view is cleared without emptying the field, so the decoded serial
    // stays.
    QCOMPARE(m_host.calls.last(), QStringLiteral("ClearCheckInOut 0"));
    QVERIFY(m_screen->State().errorVisible);
    QCOMPARE(m_screen->State().cardSNText, QStringLiteral("A000012345"));
}

void TestCardEvents::removalClearsTheView_data() {
    QTest::addColumn<bool>("hasEvents");
    QTest::addColumn<bool>("allowSNScan");
    QTest::addColumn<bool>("enabledAfter");

    QTest::newRow("event allows typing") << true << true << true;
    QTest::newRow("event forbids typing") << true << false << false;
    // Without events the field is not enabled on removal, even though allowSNScan is true.
    QTest::newRow("no events: left as it was") << false << true << false;
}

void TestCardEvents::removalClearsTheView() {
    QFETCH(bool, hasEvents);
    QFETCH(bool, allowSNScan);
    QFETCH(bool, enabledAfter);
    m_host.event = SelectedEventFacts{hasEvents, false, allowSNScan};
    // Insert first so that something needs clearing, then show the photo loader and drop the
    // insertion's host calls, so that only the removal's calls are compared.
    m_events->pcscCardInserted(m_pcsc);
    m_screen->Update([](TrackingScreenState& s) { s.photoLoaderVisible = true; });
    m_host.calls.clear();

    m_events->pcscCardRemoved(m_pcsc);

    QVERIFY(!m_state.bCardPresent);
    QCOMPARE(m_host.calls, (QStringList{"ClearCheckInOut 1", "FocusCardSN"}));
    QCOMPARE(m_screen->State().cardSNText, QString());
    QCOMPARE(m_screen->State().cardSNEnabled, enabledAfter);
    QVERIFY(!m_screen->State().photoLoaderVisible);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Insert Tallybadge to check in/out."));
    // The prompt is not logged, unlike the error statuses of the other cases.
    QVERIFY(!m_shell.statuses.last().logged);
}

void TestCardEvents::layoutModeRecordsInsteadOfApplying() {
    // In layout mode State() keeps the live values and Recorded() holds the ones that would have
    // been applied: the insertion's disabling of the field is only recorded.
    m_state.bLayoutMode = true;
    m_events->pcscCardInserted(m_pcsc);
    QVERIFY(m_screen->State().cardSNEnabled);
    QVERIFY(!m_screen->Recorded().cardSNEnabled);

    // A failed read in layout mode records the error picture without showing it.
    m_api->answer = QByteArray::fromHex("6a82");
    m_events->pcscCardInserted(m_pcsc);
    QVERIFY(!m_screen->State().errorVisible);
    QVERIFY(m_screen->Recorded().errorVisible);
    QCOMPARE(m_screen->Recorded().errorPicture, ErrorPicture::CardReadError);
    // Arranging the door is no time for sounds.
    QVERIFY(m_player.played.isEmpty());
}

void TestCardEvents::otherStatusesDoNothing() {
    // A status the callback does not act on: no host calls, statuses or transmits follow.
    m_events->CardStatusCallBack(3);
    QVERIFY(m_host.calls.isEmpty());
    QVERIFY(m_shell.statuses.isEmpty());
    QCOMPARE(m_api->CountCalls("Transmit"), 0);
}

// Another operation holds the door: two cards are read at once but checked in only afterwards,
// in order, the first although it was taken out before its turn; the screen stays the operation's.
void TestCardEvents::cardsPresentedWhileBusyWaitTheirTurn() {
    m_screen->Update([](TrackingScreenState& s) {
        s.cardSNText = QStringLiteral("B000000001");
        s.checkedInVisible = true;
    });
    {
        // While this Hold lives the door is busy: each insertion still reads its card but queues
        // it instead of checking in.
        const Door::Hold inFlight(m_state.door);
        m_events->pcscCardInserted(m_pcsc);
        // Removing the first card while it waits does not drop it from the queue, as QueuedCards
        // shows below.
        m_events->pcscCardRemoved(m_pcsc);
        // Number bytes 07 00 00 00 give 7, so the second serial is A000000007.
        m_api->answer = QByteArray::fromHex("410000070000009000");
        m_events->pcscCardInserted(m_pcsc);

        QCOMPARE(m_api->CountCalls("Transmit"), 2);
        QCOMPARE(m_events->QueuedCards(), 2);
        QVERIFY(m_host.calls.isEmpty());
        QVERIFY(m_shell.statuses.isEmpty());
        QCOMPARE(m_screen->State().cardSNText, QStringLiteral("B000000001"));
        QVERIFY(m_screen->State().checkedInVisible);
        QVERIFY(!m_state.bCardPresent);
    }
    // Not inside the operation that ended: each turn comes from the event loop.
    QVERIFY(m_host.calls.isEmpty());
    // Both queued cards get the full check-in sequence; the first is followed by FocusCardSN, and
    // the second, still in the reader, is not.
    const QStringList turns{
        "ClearAgentPhoto", "DoShowTrack", "SaveNow", "CheckInOut A000012345||0|0", "FocusCardSN",
        "ClearAgentPhoto", "DoShowTrack", "SaveNow", "CheckInOut A000000007||0|0"};
    // QTRY_COMPARE runs the event loop until the list matches or its timeout passes, letting the
    // queued turns run.
    QTRY_COMPARE(m_host.calls, turns);
    QCOMPARE(m_events->QueuedCards(), 0);
    QVERIFY(m_state.bCardPresent);
    QCOMPARE(m_state.sCurrentCardSN, QStringLiteral("A000000007"));
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("CardSN A000000007."));

    // The second is still in the reader: its removal clears the view as always.
    m_events->pcscCardRemoved(m_pcsc);
    // Compares only the calls made after the queued turns.
    QCOMPARE(m_host.calls.mid(turns.size()), (QStringList{"ClearCheckInOut 1", "FocusCardSN"}));
    QVERIFY(!m_state.bCardPresent);
}

// A QCoreApplication is enough: the queued turns need only its event loop.
QTEST_GUILESS_MAIN(TestCardEvents)
#include "tst_cardevents.moc"
