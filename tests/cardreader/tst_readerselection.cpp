/*
 * Tests ReaderSelection, which picks and opens a PC/SC card reader at startup and from the menu.
 * It drives ReaderSelection through a FakePcscApi wrapped in a real TPCSCConnector, a
 * ScriptedShell that records boxes, statuses and reader-dialog requests and answers dialogs from a
 * queue, and a RecordingCardReaderHost that records calls such as SaveSettings. Each test sets the
 * fake's reader list and the saved name in ProgramState, and queues dialog answers. It then calls
 * ConnectToReader, SelectCardReader or DoSelectSmartCardReader. Finally it checks which reader the
 * connector opened, what the shell showed, and whether settings were saved.
 */
#include "FakePcscApi.h"
#include "RecordingCardReaderHost.h"
#include "ScriptedShell.h"
#include "cardreader/ReaderSelection.h"
#include "cardreader/TPCSCConnector.h"

#include <QTest>

namespace {
// kPlain fails the preferred-reader rule and kPreferred passes it, so rows can tell an automatic
// choice from a highlighted one.
const QString kPlain = QStringLiteral("Generic Reader 00 00");
const QString kPreferred = QStringLiteral("SCM Microsystems Inc. SCR 3310 [CCID Interface] (USB) 00 00");

// Expected box texts are compared whole, so their CR/LF pairs and kM5's trailing space must stay
// exactly as the code under test writes them.
const QString kM1 = QStringLiteral(
    "Unable to connect to smart card subsystem.\r\nEnsure that your computer's Smart Card service is running "
    "and\r\nrestart your computer.");
const QString kM2 = QStringLiteral(
    "No smartcard readers detected.\r\nEnsure that the card reader drivers are installed and the card "
    "reader\r\nis attached and then restart the attendance tracker program.\r\nYou may need to unplug and "
    "re-plugin the card reader or restart your computer.");
const QString kM5 = QStringLiteral("You do not have a card reader selected. You must click OK to select a "
                                   "card reader.\r\nTo use the default "
                                   "reader, click Reset then click OK without selecting a reader. ");

using Answer = ScriptedShell::SelectReaderAnswer;

// Prefixes unlogged lines with "(not logged) ", so a comparison also fails when a status is shown
// but not written to the log.
QStringList LoggedStatuses(const ScriptedShell& shell) {
    QStringList lines;
    for (const ScriptedShell::StatusLine& line : shell.statuses)
        lines << (line.logged ? line.text : QStringLiteral("(not logged) ") + line.text);
    return lines;
}
} // namespace

class TestReaderSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void preferredRule_data();
    void preferredRule();
    void startupFailures_data();
    void startupFailures();
    void startupWithoutDialog_data();
    void startupWithoutDialog();
    void startupDialog_data();
    void startupDialog();
    void cancelAtStartupStillMonitorsAReader();
    void resetThenCancelLeavesNothingMonitored();
    void menuChoiceKeepsMonitoringOnCancel();

private:
    // Owned by the fixture; m_pcsc keeps a reference to it, so it is deleted last.
    FakePcscApi* m_api = nullptr;
    TPCSCConnector* m_pcsc = nullptr;
    ScriptedShell m_shell;
    ProgramState m_state;
    RecordingCardReaderHost m_host;
    // Holds references to m_pcsc, m_shell, m_state and m_host, so it must be destroyed before any
    // of them is replaced or freed.
    ReaderSelection* m_selection = nullptr;
};

// The value members are reassigned in place rather than rebuilt, and ReaderSelection is created
// only after they are reset, because it binds references to them.
void TestReaderSelection::init() {
    m_api = new FakePcscApi;
    m_pcsc = new TPCSCConnector(*m_api);
    m_shell = ScriptedShell();
    m_state = ProgramState();
    m_host = RecordingCardReaderHost();
    m_selection = new ReaderSelection(*m_pcsc, m_shell, m_state, m_host);
}

// Deletes in reverse dependency order: the selection uses the connector, and the connector uses
// the fake API.
void TestReaderSelection::cleanup() {
    delete m_selection;
    delete m_pcsc;
    delete m_api;
}

// The rows show the rule as a case-insensitive test for the substrings "scm", "scr" and "usb" in
// any order. "usbScmscr" has all three, and "SCR reader USB" lacks "scm".
void TestReaderSelection::preferredRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("preferred");
    QTest::newRow("all three") << kPreferred << true;
    QTest::newRow("any case, any order") << "usbScmscr" << true;
    QTest::newRow("no scm") << "SCR reader USB" << false;
    QTest::newRow("none") << kPlain << false;
}

void TestReaderSelection::preferredRule() {
    QFETCH(QString, name);
    QFETCH(bool, preferred);
    QCOMPARE(ReaderSelection::IsPreferredReader(name), preferred);
}

void TestReaderSelection::startupFailures_data() {
    QTest::addColumn<bool>("service");
    QTest::addColumn<QStringList>("readers");
    QTest::addColumn<QString>("box");

    // The service check wins over the reader list: with the service off, kM1 appears even though a
    // reader is listed. Only with the service running does an empty list give kM2.
    QTest::newRow("no PC/SC service") << false << QStringList{kPlain} << QStringLiteral("Error|") + kM1;
    QTest::newRow("no reader") << true << QStringList() << QStringLiteral("Error|") + kM2;
}

void TestReaderSelection::startupFailures() {
    QFETCH(bool, service);
    QFETCH(QStringList, readers);
    QFETCH(QString, box);
    m_api->SetServiceRunning(service);
    m_api->readers = readers;

    // Both failures return false, show one error box, open nothing and never offer the selection
    // dialog.
    QVERIFY(!m_selection->ConnectToReader());
    QCOMPARE(m_shell.BoxTexts(), QStringList{box});
    QCOMPARE(m_shell.boxes.first().type, MsgDlgType::mtError);
    QVERIFY(!m_pcsc->Opened());
    QVERIFY(m_shell.selectReaderRequests.isEmpty());
}

void TestReaderSelection::startupWithoutDialog_data() {
    QTest::addColumn<QStringList>("readers");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("opened");

    // A single reader is opened without asking even when the saved name points elsewhere, and the
    // saved name is left untouched. With several readers, a listed saved name is opened directly.
    QTest::newRow("the only reader, saved name ignored") << QStringList{kPlain} << kPreferred << kPlain;
    QTest::newRow("saved reader listed") << QStringList{kPreferred, kPlain} << kPlain << kPlain;
}

void TestReaderSelection::startupWithoutDialog() {
    QFETCH(QStringList, readers);
    QFETCH(QString, saved);
    QFETCH(QString, opened);
    m_api->readers = readers;
    m_state.sReaderName = saved;

    QVERIFY(m_selection->ConnectToReader());
    QVERIFY(m_pcsc->Opened());
    QCOMPARE(m_pcsc->ReaderName(), opened);
    // Exactly one logged status is expected, so any extra status on this path fails the
    // comparison.
    QCOMPARE(LoggedStatuses(m_shell), QStringList{QStringLiteral("Connected to ") + opened});
    QCOMPARE(m_state.sReaderName, saved);
    QVERIFY(m_shell.selectReaderRequests.isEmpty());
    QVERIFY(m_shell.boxes.isEmpty());
    // No dialog means nothing new was chosen, so settings must not be saved.
    QCOMPARE(m_host.calls.count(QStringLiteral("SaveSettings")), 0);
}

void TestReaderSelection::startupDialog_data() {
    QTest::addColumn<QStringList>("readers");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("nameAfter");

    // With two readers and no usable saved name, the dialog is offered. It proposes the preferred
    // reader when nothing is saved, and nothing when the saved name is no longer listed. A blank
    // OK opens the preferred reader but stores an empty name, so the automatic choice is kept for
    // later starts.
    const QStringList preferredSecond = {kPlain, kPreferred};
    const QStringList preferredFirst = {kPreferred, kPlain};
    QTest::newRow("preferred proposed and picked")
        << preferredSecond << "" << kPreferred << kPreferred << kPreferred << kPreferred;
    QTest::newRow("other one picked") << preferredFirst << "" << kPreferred << kPlain << kPlain << kPlain;
    QTest::newRow("blank OK: automatic choice prefers")
        << preferredSecond << "" << kPreferred << "" << kPreferred << "";
    QTest::newRow("saved name gone: nothing proposed") << preferredSecond << "Unplugged Reader"
                                                       << "" << kPlain << kPlain << kPlain;
}

void TestReaderSelection::startupDialog() {
    QFETCH(QStringList, readers);
    QFETCH(QString, saved);
    QFETCH(QString, proposed);
    QFETCH(QString, picked);
    QFETCH(QString, opened);
    QFETCH(QString, nameAfter);
    m_api->readers = readers;
    m_state.sReaderName = saved;
    // The third answer field stays false here; the reset test below sets it and then expects the
    // shell to record a reset list.
    m_shell.selectReaderAnswers.enqueue(Answer{mrOk, picked, false});

    QVERIFY(m_selection->ConnectToReader());
    QCOMPARE(m_shell.selectReaderRequests.size(), 1);
    QCOMPARE(m_shell.selectReaderRequests.first().readers, readers);
    QCOMPARE(m_shell.selectReaderRequests.first().sProposed, proposed);
    QVERIFY(m_pcsc->Opened());
    QCOMPARE(m_pcsc->ReaderName(), opened);
    QCOMPARE(m_state.sReaderName, nameAfter);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Connected to ") + opened);
    // Every OK saves settings exactly once, including a blank OK that stores an empty name.
    QCOMPARE(m_host.calls.count(QStringLiteral("SaveSettings")), 1);
    QVERIFY(m_shell.boxes.isEmpty());
}

// Cancel at startup still shows kM5 and then opens the automatic choice, kPreferred, not the
// highlighted kPlain. The saved name stays empty and nothing is saved.
void TestReaderSelection::cancelAtStartupStillMonitorsAReader() {
    m_api->readers = {kPlain, kPreferred};
    m_shell.selectReaderAnswers.enqueue(Answer{mrCancel, kPlain, false});

    QVERIFY(m_selection->ConnectToReader());
    QCOMPARE(m_shell.BoxTexts(), QStringList{QStringLiteral("Card Reader Error|") + kM5});
    QVERIFY(m_pcsc->Opened());
    QCOMPARE(m_pcsc->ReaderName(), kPreferred);
    QCOMPARE(m_state.sReaderName, QString());
    QCOMPARE(m_host.calls.count(QStringLiteral("SaveSettings")), 0);
}

// The first connect opens kPlain without a dialog. The list then grows, and statuses are cleared
// so only the reset's lines are compared.
void TestReaderSelection::resetThenCancelLeavesNothingMonitored() {
    m_api->readers = {kPlain};
    QVERIFY(m_selection->ConnectToReader());
    m_api->readers = {kPlain, kPreferred};
    m_shell.statuses.clear();
    m_shell.selectReaderAnswers.enqueue(Answer{mrCancel, QString(), true});

    // The refreshed two-reader list is requested once. Reset logs its two statuses and leaves the
    // connector closed, and the following Cancel returns false with kM5 and opens no reader.
    QVERIFY(!m_selection->SelectCardReader(m_state.sReaderName));
    QCOMPARE(m_shell.selectReaderResetLists, QList<QStringList>{m_api->readers});
    QCOMPARE(LoggedStatuses(m_shell), (QStringList{"Resetting card reader...", "Reset card reader."}));
    QCOMPARE(m_shell.BoxTexts(), QStringList{QStringLiteral("Card Reader Error|") + kM5});
    QVERIFY(!m_pcsc->Opened());
}

// The saved kPlain is listed, so startup opens it without a dialog; the menu path then proposes
// that saved name.
void TestReaderSelection::menuChoiceKeepsMonitoringOnCancel() {
    m_api->readers = {kPlain, kPreferred};
    m_state.sReaderName = kPlain;
    QVERIFY(m_selection->ConnectToReader());

    // No answer is queued here; unlike startup, the menu path shows no kM5 box and keeps the
    // reader that was already open.
    m_selection->DoSelectSmartCardReader();
    QCOMPARE(m_shell.selectReaderRequests.last().sProposed, kPlain);
    QVERIFY(m_shell.boxes.isEmpty());
    QVERIFY(m_pcsc->Opened());
    QCOMPARE(m_pcsc->ReaderName(), kPlain);
}

QTEST_GUILESS_MAIN(TestReaderSelection)
#include "tst_readerselection.moc"
