/*
 * Tests TPCSCConnector against FakePcscApi: reader listing and selection, the monitoring poll that
 * turns reader state changes into inserted, removed, invalid and waiting signals, its pacing of
 * failed waits, its recovery when the service stops and returns, held and stopped events, and the
 * connect and transmit calls. The fake lists two readers and the cases pick index 1, kReader.
 * EventLog records every signal so cases compare whole sequences; since events arrive after Open
 * returns, checks go through QTRY_ macros or qWait. The retry pause is cut to 100 ms so paced
 * failures stay quick.
 */
#include "FakePcscApi.h"
#include "cardreader/TPCSCConnector.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Second of the fake's two readers, so index 1 selects it.
const QString kReader = QStringLiteral("Fake Reader 00 00");

// Names of the monitor's events in the order they were raised.
class EventLog {
public:
    explicit EventLog(TPCSCConnector& pcsc) {
        QObject::connect(&pcsc, &TPCSCConnector::OnCardInserted, [this] { events << "inserted"; });
        QObject::connect(&pcsc, &TPCSCConnector::OnCardRemoved, [this] { events << "removed"; });
        QObject::connect(&pcsc, &TPCSCConnector::OnCardInvalid, [this] { events << "invalid"; });
        QObject::connect(&pcsc, &TPCSCConnector::OnReaderWaiting, [this] { events << "waiting"; });
        // Errors are kept apart from card events as source and result pairs, so sequences of
        // events stay comparable.
        QObject::connect(&pcsc, &TPCSCConnector::OnError, [this](QObject*, TErrSource source, LONG code) {
            errors << qMakePair(source, code);
        });
    }
    QStringList events;
    QList<QPair<TErrSource, LONG>> errors;
};
} // namespace

class TestPcscConnector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void initListsReadersOrReports_data();
    void initListsReadersOrReports();
    void selectingAReaderByIndex();
    void cardPresentAtStartIsAnInsertion();
    void transitions_data();
    void transitions();
    void removalDisconnectsTheCard();
    void failingWaitsAreReportedAndPaced();
    void contextComesBackWithTheService();
    void heldEventsAreRaisedOnRelease();
    void stoppedPollRaisesNothing();
    void closeEndsMonitoring();
    void connectResults_data();
    void connectResults();
    void transmitFollowsTheProtocol();

private:
    // Sets the starting reader state, lists readers, picks kReader and starts monitoring; each
    // step must succeed.
    void OpenWith(DWORD state);

    FakePcscApi* m_api = nullptr;
    TPCSCConnector* m_pcsc = nullptr;
    EventLog* m_log = nullptr;
};

void TestPcscConnector::init() {
    m_api = new FakePcscApi;
    m_api->readers = {QStringLiteral("Other Reader 00 00"), kReader};
    m_pcsc = new TPCSCConnector(*m_api);
    // Pause after a failed wait, which failingWaitsAreReportedAndPaced counts on.
    m_pcsc->SetRetryPause(std::chrono::milliseconds(100));
    m_log = new EventLog(*m_pcsc);
}

void TestPcscConnector::cleanup() {
    delete m_log;
    delete m_pcsc;
    delete m_api;
}

void TestPcscConnector::OpenWith(DWORD state) {
    m_api->SetReaderState(state);
    QVERIFY(m_pcsc->Init());
    m_pcsc->SetUseReaderNum(1);
    QVERIFY(m_pcsc->Open());
}

void TestPcscConnector::initListsReadersOrReports_data() {
    QTest::addColumn<bool>("service");
    QTest::addColumn<LONG>("listResult");
    QTest::addColumn<QStringList>("readers");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("esInitErrors");

    const QStringList two = {"A", "B"};
    QTest::newRow("listed") << true << LONG(SCARD_S_SUCCESS) << two << true << 0;
    // An empty list fails Init and is reported once as esInit.
    QTest::newRow("empty list") << true << LONG(SCARD_S_SUCCESS) << QStringList() << false << 1;
    QTest::newRow("listing fails") << true << LONG(SCARD_E_NO_READERS_AVAILABLE) << two << false << 1;
    // Without the service no context is made, and Init fails without raising any error.
    QTest::newRow("no service: no event") << false << LONG(SCARD_S_SUCCESS) << two << false << 0;
}

void TestPcscConnector::initListsReadersOrReports() {
    QFETCH(bool, service);
    QFETCH(LONG, listResult);
    QFETCH(QStringList, readers);
    QFETCH(bool, expected);
    QFETCH(int, esInitErrors);
    m_api->SetServiceRunning(service);
    m_api->listResult = listResult;
    m_api->readers = readers;

    QCOMPARE(m_pcsc->Init(), expected);
    QCOMPARE(m_pcsc->HasContext(), service);
    QCOMPARE(m_pcsc->ReaderList(), expected ? readers : QStringList());
    // NumReaders always matches the list, including the empty list after a failure.
    QCOMPARE(m_pcsc->NumReaders(), int(m_pcsc->ReaderList().size()));
    QCOMPARE(int(m_log->errors.size()), esInitErrors);
    for (const auto& error : m_log->errors)
        QCOMPARE(error.first, TErrSource::esInit);
}

void TestPcscConnector::selectingAReaderByIndex() {
    QVERIFY(m_pcsc->Init());
    m_pcsc->SetUseReaderNum(1);
    QCOMPARE(m_pcsc->ReaderName(), kReader);
    // Index 2 is past the two readers: the selection becomes -1 and Open then fails.
    m_pcsc->SetUseReaderNum(2);
    QCOMPARE(m_pcsc->UseReaderNum(), -1);
    QVERIFY(!m_pcsc->Open());
    QVERIFY(!m_pcsc->Opened());
}

void TestPcscConnector::cardPresentAtStartIsAnInsertion() {
    // The card is already present when monitoring starts, and the first poll reports it as an
    // insertion.
    OpenWith(SCARD_STATE_PRESENT);
    QVERIFY(m_pcsc->Opened());
    QVERIFY(m_pcsc->ProcTimer()->isActive());
    QTRY_COMPARE(m_log->events, QStringList{"inserted"});
}

void TestPcscConnector::transitions_data() {
    QTest::addColumn<DWORD>("from");
    QTest::addColumn<DWORD>("to");
    QTest::addColumn<QStringList>("expected");

    const DWORD empty = SCARD_STATE_EMPTY;
    const DWORD present = SCARD_STATE_PRESENT;
    QTest::newRow("inserted") << empty << present << QStringList{"inserted"};
    // Present with the mute flag raises invalid instead of inserted.
    QTest::newRow("mute card is invalid, not inserted")
        << empty << DWORD(present | SCARD_STATE_MUTE) << QStringList{"invalid"};
    // The ignore flag suppresses any event.
    QTest::newRow("ignored reader") << empty << DWORD(present | SCARD_STATE_IGNORE) << QStringList();
    // Removal raises removed followed by waiting.
    QTest::newRow("removed") << present << empty << QStringList{"removed", "waiting"};
    QTest::newRow("in use stays inserted") << present << DWORD(present | SCARD_STATE_INUSE) << QStringList();
    // An unknown state after a present card counts as removal, with no waiting after it.
    QTest::newRow("reader gone with the card")
        << present << DWORD(SCARD_STATE_UNKNOWN) << QStringList{"removed"};
}

void TestPcscConnector::transitions() {
    QFETCH(DWORD, from);
    QFETCH(DWORD, to);
    QFETCH(QStringList, expected);
    OpenWith(from);
    // Waits for the event of the starting state, then clears it, so only the transition's events
    // are compared.
    QTRY_VERIFY(!m_log->events.isEmpty());
    m_log->events.clear();

    m_api->SetReaderState(to);
    // QTRY_COMPARE would pass at once on an empty list, so a stray event is first given 300 ms to
    // appear.
    if (expected.isEmpty())
        QTest::qWait(300);
    QTRY_COMPARE(m_log->events, expected);
}

void TestPcscConnector::removalDisconnectsTheCard() {
    // Connects from the insertion signal so that the connector holds a card when removal comes.
    connect(m_pcsc, &TPCSCConnector::OnCardInserted, this,
            [this] { m_pcsc->Connect(SCARD_SHARE_EXCLUSIVE); });
    OpenWith(SCARD_STATE_PRESENT);
    QTRY_VERIFY(m_pcsc->Connected());
    // 2 is the PC/SC value of T1, the fake's default protocol.
    QCOMPARE(m_pcsc->AttrProtocol(), 2);
    QVERIFY(!m_pcsc->AttrCardATR().isEmpty());

    m_api->SetReaderState(SCARD_STATE_EMPTY);
    QTRY_VERIFY(!m_pcsc->Connected());
    // Removal disconnects exactly once, with the reset disposition.
    QCOMPARE(m_api->CountCalls(QStringLiteral("Disconnect %1").arg(SCARD_RESET_CARD)), 1);
}

void TestPcscConnector::failingWaitsAreReportedAndPaced() {
    m_api->FailWaits(SCARD_E_READER_UNAVAILABLE);
    OpenWith(SCARD_STATE_EMPTY);
    QTest::qWait(550);
    // A 100 ms pause allows about six waits; a spinning thread would make thousands.
    const int waits = m_api->CountCalls(QStringLiteral("GetStatusChange"));
    // Six is expected; the range allows for timer slack.
    QVERIFY2(waits >= 2 && waits <= 8, qPrintable(QString::number(waits)));
    QVERIFY(!m_log->errors.isEmpty());
    QCOMPARE(m_log->errors.first(), qMakePair(TErrSource::esGetStatus, LONG(SCARD_E_READER_UNAVAILABLE)));
    // No card event is raised while waits fail.
    QVERIFY(m_log->events.isEmpty());

    // Once waits succeed again, monitoring resumes without being reopened.
    m_api->FailWaits(SCARD_S_SUCCESS);
    m_api->SetReaderState(SCARD_STATE_PRESENT);
    QTRY_COMPARE(m_log->events, QStringList{"inserted"});
}

void TestPcscConnector::contextComesBackWithTheService() {
    OpenWith(SCARD_STATE_PRESENT);
    QTRY_COMPARE(m_log->events, QStringList{"inserted"});
    const int establishedBefore = m_api->CountCalls(QStringLiteral("EstablishContext"));

    // Contexts die and none can be made; no event may be raised meanwhile.
    m_api->SetServiceRunning(false);
    QTest::qWait(250);
    QCOMPARE(m_log->events, QStringList{"inserted"});
    // The card leaves while the service is down; once it returns, the monitor needs a new context
    // to report the removal.
    m_api->SetReaderState(SCARD_STATE_EMPTY);
    m_api->SetServiceRunning(true);
    QTRY_COMPARE(m_log->events, (QStringList{"inserted", "removed", "waiting"}));
    m_api->SetReaderState(SCARD_STATE_PRESENT);
    QTRY_COMPARE(m_log->events.last(), QStringLiteral("inserted"));
    // Recovery went through EstablishContext again rather than reusing the dead context.
    QVERIFY(m_api->CountCalls(QStringLiteral("EstablishContext")) > establishedBefore);
}

void TestPcscConnector::heldEventsAreRaisedOnRelease() {
    OpenWith(SCARD_STATE_EMPTY);
    QTRY_COMPARE(m_log->events, QStringList{"waiting"});
    // While held, a change is not raised; it is raised on release, after the earlier events.
    m_pcsc->HoldEvents();
    m_api->SetReaderState(SCARD_STATE_PRESENT);
    QTest::qWait(400);
    QCOMPARE(m_log->events, QStringList{"waiting"});
    m_pcsc->ReleaseEvents();
    QTRY_COMPARE(m_log->events, (QStringList{"waiting", "inserted"}));
}

void TestPcscConnector::stoppedPollRaisesNothing() {
    OpenWith(SCARD_STATE_EMPTY);
    QTRY_COMPARE(m_log->events, QStringList{"waiting"});
    // With the poll timer stopped nothing observes the reader, so the insertion goes unreported.
    m_pcsc->ProcTimer()->stop();
    m_api->SetReaderState(SCARD_STATE_PRESENT);
    QTest::qWait(400);
    QCOMPARE(m_log->events, QStringList{"waiting"});
}

void TestPcscConnector::closeEndsMonitoring() {
    OpenWith(SCARD_STATE_EMPTY);
    QTRY_COMPARE(m_log->events, QStringList{"waiting"});
    m_pcsc->Close();
    QVERIFY(!m_pcsc->Opened());
    // Close also stops the poll timer.
    QVERIFY(!m_pcsc->ProcTimer()->isActive());
    // Opening again starts from the unaware state: the card in the reader is reported again.
    m_api->SetReaderState(SCARD_STATE_PRESENT);
    QVERIFY(m_pcsc->Open());
    QTRY_COMPARE(m_log->events, (QStringList{"waiting", "inserted"}));
}

void TestPcscConnector::connectResults_data() {
    QTest::addColumn<LONG>("result");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("active");

    QTest::newRow("success") << LONG(SCARD_S_SUCCESS) << true << true;
    // A removed-card result still counts as connected, but OnCardActive is not raised.
    QTest::newRow("removed card counts as connected") << LONG(SCARD_W_REMOVED_CARD) << true << false;
    QTest::newRow("sharing violation") << LONG(SCARD_E_SHARING_VIOLATION) << false << false;
}

void TestPcscConnector::connectResults() {
    QFETCH(LONG, result);
    QFETCH(bool, connected);
    QFETCH(bool, active);
    QSignalSpy activeSpy(m_pcsc, &TPCSCConnector::OnCardActive);
    QVERIFY(m_pcsc->Init());
    m_pcsc->SetUseReaderNum(1);
    m_api->connectResults = {result};

    // Connect names the selected reader and the share mode, checked by the call text below.
    QCOMPARE(m_pcsc->Connect(SCARD_SHARE_EXCLUSIVE), connected);
    QCOMPARE(m_pcsc->Connected(), connected);
    QCOMPARE(activeSpy.count(), active ? 1 : 0);
    QCOMPARE(m_api->Calls().filter("Connect").first(),
             QStringLiteral("Connect %1 %2").arg(kReader).arg(SCARD_SHARE_EXCLUSIVE));
    // Only a failed connect reports an esConnect error with the scripted result.
    if (!connected)
        QCOMPARE(m_log->errors, (QList<QPair<TErrSource, LONG>>{{TErrSource::esConnect, result}}));
}

void TestPcscConnector::transmitFollowsTheProtocol() {
    QVERIFY(m_pcsc->Init());
    m_pcsc->SetUseReaderNum(1);
    m_api->answer = QByteArray::fromHex("9000");
    // The card is connected over T0 this time, and the Transmit call names T0.
    m_api->activeProtocol = SCARD_PROTOCOL_T0;
    QVERIFY(m_pcsc->Connect(SCARD_SHARE_EXCLUSIVE));
    QCOMPARE(m_pcsc->GetResponseFromCard(QByteArray::fromHex("00b6001907")), QByteArray::fromHex("9000"));
    QCOMPARE(m_api->Calls().filter("Transmit"), QStringList{"Transmit T0 00b6001907"});

    // A 261-byte command gives an empty answer and one reported error.
    QVERIFY(m_pcsc->GetResponseFromCard(QByteArray(261, '\0')).isEmpty());
    m_api->transmitResult = SCARD_E_NOT_TRANSACTED;
    // A failed transmit gives an empty answer and an esTransmit error carrying the scripted
    // result.
    QVERIFY(m_pcsc->GetResponseFromCard(QByteArray::fromHex("00b6001907")).isEmpty());
    QCOMPARE(m_log->errors.size(), 2);
    QCOMPARE(m_log->errors.last(), qMakePair(TErrSource::esTransmit, LONG(SCARD_E_NOT_TRANSACTED)));
}

QTEST_GUILESS_MAIN(TestPcscConnector)
#include "tst_pcscconnector.moc"
