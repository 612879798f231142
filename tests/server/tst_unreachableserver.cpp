/*
 * Runs each kind of sync against a server object that cannot be reached and checks that it fails
 * visibly, never as a success. WatchingShell wraps the scripted shell so that each message box
 * also records the program state's sync flag at the moment the box opens. Each data row picks the
 * entry point and the number of error exchanges to expect. The test then checks the result, the
 * boxes, the statuses, one flag sample per box, and that the flag is cleared once the call
 * returns.
 */
#include "ScriptedShell.h"
#include "UnreachableServer.h"
#include "core/ProgramState.h"

#include <QTest>

namespace {
// Records whether a sync was marked as running while each message box was open.
class WatchingShell : public ScriptedShell {
public:
    // Holds only a reference to the state, so the state must outlive the shell; the test declares
    // the state before the shell, so the state is destroyed after it.
    explicit WatchingShell(const ProgramState& state) : m_state(state) {}
    int CustomMessageDlg(const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                         MsgDlgButton DefaultButton, const QString& Cap) override {
        // The flag is sampled before delegating, so the recorded value is the one while the box is
        // open, not after the scripted answer has been given.
        syncRunningAtBox << m_state.bSyncInProgress;
        return ScriptedShell::CustomMessageDlg(Msg, DlgType, Buttons, DefaultButton, Cap);
    }
    QList<bool> syncRunningAtBox;

private:
    const ProgramState& m_state;
};

enum class SyncCall { Selected, All, List, SyncEvents };
} // namespace

class TestUnreachableServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void syncFailsAndSaysSo_data();
    void syncFailsAndSaysSo();
};

void TestUnreachableServer::syncFailsAndSaysSo_data() {
    QTest::addColumn<SyncCall>("call");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("exchanges");
    QTest::newRow("selected event") << SyncCall::Selected << QStringList() << 1;
    QTest::newRow("all events") << SyncCall::All << QStringList() << 1;
    QTest::newRow("list of none") << SyncCall::List << QStringList() << 1;
    // A list holding one event still makes a single exchange, the same as an empty list; only the
    // two-event row expects one exchange per event.
    QTest::newRow("DUMMY") << SyncCall::List << QStringList{"DUMMY"} << 1;
    QTest::newRow("two events") << SyncCall::List << QStringList{"E1", "E2"} << 2;
    QTest::newRow("Sync Events dialog") << SyncCall::SyncEvents << QStringList() << 1;
}

// Every sync fails through the usual error path, never as a silent success, and counts as
// running while it waits on the operator.
void TestUnreachableServer::syncFailsAndSaysSo() {
    QFETCH(SyncCall, call);
    QFETCH(QStringList, events);
    QFETCH(int, exchanges);
    ProgramState state;
    WatchingShell shell(state);
    UnreachableServer server(shell, state);
    // Stays false for the Sync Events row, because DoSyncEvents returns nothing, so the check on
    // the result only binds the three DoSync rows.
    bool bResult = false;
    switch (call) {
    case SyncCall::Selected:
        bResult = server.DoSync(true, true);
        break;
    case SyncCall::All:
        bResult = server.DoSync(false, true);
        break;
    case SyncCall::List:
        bResult = server.DoSync(events, true);
        break;
    case SyncCall::SyncEvents:
        server.DoSyncEvents(true);
        break;
    }
    QVERIFY(!bResult);
    QCOMPARE(shell.boxes.size(), exchanges);
    for (const ScriptedShell::Box& box : shell.boxes) {
        QCOMPARE(box.caption, QStringLiteral("Sync Error"));
        QCOMPARE(box.type, MsgDlgType::mtError);
        QCOMPARE(box.text, QStringLiteral("Failed to Sync data. The server cannot be reached."));
    }
    QCOMPARE(shell.statuses.size(), exchanges);
    QCOMPARE(shell.LastStatus(), QStringLiteral("Failed to sync data. The server cannot be reached."));
    QVERIFY(shell.statuses.first().logged);
    // One true for each expected box. The two-event row, for example, expects {true, true},
    // meaning the flag was set both times an error waited on the operator.
    QCOMPARE(shell.syncRunningAtBox, QList<bool>(exchanges, true));
    // Once the call has returned, the flag must be cleared, even though every exchange failed.
    QVERIFY(!state.bSyncInProgress);
}

QTEST_GUILESS_MAIN(TestUnreachableServer)
#include "tst_unreachableserver.moc"
