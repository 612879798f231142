// The card path through the real PC/SC stack: a private pcscd with the vpcd reader and the
// virtual card of tests/support, started by the CTest fixture.
#include "RecordingCardReaderHost.h"
#include "ScriptedShell.h"
#include "VirtualCardControl.h"
#include "cardreader/CardEvents.h"
#include "cardreader/PcscLiteApi.h"
#include "cardreader/ReaderSelection.h"
#include "cardreader/TPCSCConnector.h"
#include "tracking/TrackingDisplay.h"

#include <QTest>

namespace {
// The vpcd reader's name in this pcscd; StartMonitoring saves it as the chosen reader.
const QString kVirtualReader = QStringLiteral("Virtual PCD 00 00");
// Hex text rather than bytes, as it is sent on the control line; it holds the same nine answer
// bytes the fake tests decode to A000012345.
const QByteArray kAnswer12345 = QByteArray("410000393000009000");
// Upper bound for pcscd and the monitor to notice a change, used by every wait below.
constexpr int kNoticeTimeoutMs = 10000;

// Puts the virtual card into the reader and takes it out again.
bool CardCommand(const QByteArray& line) {
    // The control location comes from ATTENDRA_VCARD_CONTROL; the result tells whether the command
    // went through.
    return VirtualCardCommand(qEnvironmentVariable("ATTENDRA_VCARD_CONTROL"), line);
}

// Waits until pcscd itself reports the card in the reader.
bool PcscdSeesCard(PcscApi& api) {
    SCARDCONTEXT context = 0;
    if (api.EstablishContext(context) != SCARD_S_SUCCESS)
        return false;
    // Starting unaware makes the first successful wait report the reader's current state at once.
    DWORD state = SCARD_STATE_UNAWARE;
    bool present = false;
    QDeadlineTimer deadline(kNoticeTimeoutMs);
    // Each wait lasts up to 500 ms; a failed wait keeps the old state and the loop tries again
    // until the deadline.
    while (!present && !deadline.hasExpired()) {
        DWORD next = state;
        if (api.GetStatusChange(context, 500, kVirtualReader, state, next) == SCARD_S_SUCCESS)
            state = next;
        present = (state & SCARD_STATE_PRESENT) != 0;
    }
    // The context is released whether or not the card was seen.
    api.ReleaseContext(context);
    return present;
}
} // namespace

class TestCardReaderPcscd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void savedReaderIsMonitoredAtStartup();
    void insertedCardIsCheckedInAndRemovalClearsTheView();
    void cardAlreadyInTheReaderWhenMonitoringStarts();

private:
    void StartMonitoring();

    // Real pcsc-lite calls, reaching the pcscd whose socket PCSCLITE_CSOCK_NAME names.
    PcscLiteApi m_api;
    ScriptedShell m_shell;
    ProgramState m_state;
    RecordingCardReaderHost m_host;
    TrackingScreen* m_screen = nullptr;
    TrackingDisplay* m_display = nullptr;
    TPCSCConnector* m_pcsc = nullptr;
    CardEvents* m_events = nullptr;
    ReaderSelection* m_selection = nullptr;
    // Serials handed to check-in, each tagged by its manual flag as typed or from card.
    QStringList m_checkIns;
};

void TestCardReaderPcscd::initTestCase() {
    // Fails at once when the socket variable is missing instead of reaching whatever pcscd the
    // default socket leads to.
    QVERIFY2(qEnvironmentVariableIsSet("PCSCLITE_CSOCK_NAME"), "run through ctest: the fixture starts pcscd");
    // Each run starts with the reader empty.
    QVERIFY(CardCommand("remove"));
}

void TestCardReaderPcscd::init() {
    m_shell = ScriptedShell();
    m_state = ProgramState();
    m_checkIns.clear();
    m_screen = new TrackingScreen;
    m_display = new TrackingDisplay(*m_screen, m_state);
    m_host = RecordingCardReaderHost();
    m_host.onClearCheckInOut = [this](bool bClearCardSNEdit) {
        // The real display does the clearing, so removal changes the screen as the program would.
        m_display->ClearCheckInOut(bClearCardSNEdit);
    };
    m_host.onCheckInOut = [this](const QString& sCardSN, bool bManual) {
        m_checkIns << sCardSN + (bManual ? QStringLiteral(" typed") : QStringLiteral(" from card"));
    };
    m_pcsc = new TPCSCConnector(m_api);
    m_events = new CardEvents(*m_pcsc, m_shell, *m_screen, m_state, m_host);
    // Here the handlers are never called directly; card events reach CardEvents only through this
    // attachment.
    m_events->AttachTo(*m_pcsc);
    m_selection = new ReaderSelection(*m_pcsc, m_shell, m_state, m_host);
}

void TestCardReaderPcscd::cleanup() {
    // Removes the card even when a case failed, so the next one starts empty.
    CardCommand("remove");
    delete m_selection;
    delete m_events;
    delete m_pcsc;
    delete m_display;
    delete m_screen;
}

void TestCardReaderPcscd::StartMonitoring() {
    m_state.sReaderName = kVirtualReader;
    QVERIFY(m_selection->ConnectToReader());
    QVERIFY(m_pcsc->Opened());
}

void TestCardReaderPcscd::savedReaderIsMonitoredAtStartup() {
    StartMonitoring();
    QVERIFY(m_pcsc->ReaderList().contains(kVirtualReader));
    QCOMPARE(m_pcsc->ReaderName(), kVirtualReader);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Connected to ") + kVirtualReader);
    QVERIFY(m_shell.boxes.isEmpty());
}

void TestCardReaderPcscd::insertedCardIsCheckedInAndRemovalClearsTheView() {
    StartMonitoring();
    // A few polls with no card must check nothing in.
    QTest::qWait(300);
    QVERIFY(m_checkIns.isEmpty());

    QVERIFY(CardCommand("insert " + kAnswer12345));
    QTRY_COMPARE_WITH_TIMEOUT(m_checkIns, QStringList{"A000012345 from card"}, kNoticeTimeoutMs);
    QVERIFY(m_state.bCardPresent);
    QCOMPARE(m_screen->State().cardSNText, QStringLiteral("A000012345"));
    QVERIFY(!m_screen->State().cardSNEnabled);
    QVERIFY(m_pcsc->Connected());

    QVERIFY(CardCommand("remove"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_state.bCardPresent, kNoticeTimeoutMs);
    QCOMPARE(m_screen->State().cardSNText, QString());
    QVERIFY(!m_screen->State().errorVisible);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Insert Tallybadge to check in/out."));
    QVERIFY(!m_pcsc->Connected());
    // Removal adds no second check-in.
    QCOMPARE(m_checkIns.size(), 1);
}

void TestCardReaderPcscd::cardAlreadyInTheReaderWhenMonitoringStarts() {
    QVERIFY(CardCommand("insert " + kAnswer12345));
    // The card is in the reader before monitoring begins, so the first poll must report it as
    // already there.
    QVERIFY(PcscdSeesCard(m_api));

    StartMonitoring();
    QTRY_COMPARE_WITH_TIMEOUT(m_checkIns, QStringList{"A000012345 from card"}, kNoticeTimeoutMs);
    QCOMPARE(m_state.sCurrentCardSN, QStringLiteral("A000012345"));
}

QTEST_GUILESS_MAIN(TestCardReaderPcscd)
#include "tst_cardreader_pcscd.moc"
