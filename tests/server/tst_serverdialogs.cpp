#include "FixedClock.h"
#include "app/ProgramState.h"
#include "app/Shell.h"
#include "app/UnitFormMain.h"
#include "server/BuildValues.h"
#include "server/UnitFormServerURL.h"
#include "server/UnitFormUserName.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestServerDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void okNeedsBothNameAndPassword_data();
    void okNeedsBothNameAndPassword();
    void okTakesTheEntryAndForgetsThePasswordNextTime();
    void cancelEmptiesTheEntry();
    void serverAddressChangesAsTyped();
    void mainWindowShowsTheRealDialogs();
};

void TestServerDialogs::okNeedsBothNameAndPassword_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("both") << "host"
                          << "pw" << true;
    QTest::newRow("no name") << ""
                             << "pw" << false;
    QTest::newRow("no password") << "host"
                                 << "" << false;
}

// Neither OK nor Enter in the password box confirms an incomplete entry.
void TestServerDialogs::okNeedsBothNameAndPassword() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    TfrmUserName dialog;
    dialog.Init();
    dialog.show();
    QTest::keyClicks(dialog.edtUserName, name);
    QTest::keyClicks(dialog.edtPassword, password);
    QCOMPARE(dialog.btnOK->isEnabled(), accepted);
    QTest::keyClick(dialog.edtPassword, Qt::Key_Return);
    QCOMPARE(dialog.result(), accepted ? int(mrOk) : 0);
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.Password(), accepted ? password : QString());
}

void TestServerDialogs::okTakesTheEntryAndForgetsThePasswordNextTime() {
    TfrmUserName dialog;
    dialog.Init();
    dialog.show();
    QCOMPARE(dialog.focusWidget(), dialog.edtUserName);
    QTest::keyClicks(dialog.edtUserName, QStringLiteral("host"));
    QTest::keyClicks(dialog.edtPassword, QStringLiteral("pw"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(mrOk));
    QCOMPARE(dialog.UserName(), QStringLiteral("host"));
    QCOMPARE(dialog.Password(), QStringLiteral("pw"));
    QVERIFY(dialog.edtPassword->text().isEmpty());

    dialog.Init();
    QVERIFY(dialog.Password().isEmpty());
    QVERIFY(!dialog.btnOK->isEnabled());
    dialog.show();
    QCOMPARE(dialog.edtUserName->text(), QStringLiteral("host"));
    QCOMPARE(dialog.focusWidget(), dialog.edtPassword);
}

void TestServerDialogs::cancelEmptiesTheEntry() {
    TfrmUserName dialog;
    dialog.Init();
    dialog.show();
    QTest::keyClicks(dialog.edtUserName, QStringLiteral("host"));
    QTest::keyClicks(dialog.edtPassword, QStringLiteral("pw"));
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(mrCancel));
    QVERIFY(dialog.UserName().isEmpty());
    QVERIFY(dialog.Password().isEmpty());
    QVERIFY(dialog.edtPassword->text().isEmpty());
}

void TestServerDialogs::serverAddressChangesAsTyped() {
    ProgramState state;
    state.sServerURL = QStringLiteral("https://a.example");
    TfrmServerURL dialog(state);
    dialog.Init();
    dialog.show();
    QCOMPARE(dialog.edtServerURL->text(), QStringLiteral("https://a.example"));
    QTest::keyClick(dialog.edtServerURL, Qt::Key_End);
    QTest::keyClicks(dialog.edtServerURL, QStringLiteral("/x"));
    QCOMPARE(state.sServerURL, QStringLiteral("https://a.example/x"));
    QTest::mouseClick(dialog.btnDefault, Qt::LeftButton);
    QCOMPARE(state.sServerURL, DefaultServerURL());
    QCOMPARE(dialog.edtServerURL->text(), DefaultServerURL());
}

// The main window opens the address window without waiting, and asks for credentials modally.
void TestServerDialogs::mainWindowShowsTheRealDialogs() {
    ProgramState state;
    FixedClock clock;
    TfrmMain window(state, clock);
    window.CreateSecondaryWindows();
    // No reader here: its start-up connection would open a box of its own.
    window.findChild<QTimer*>(QStringLiteral("tmrPCSCDelay"))->stop();
    window.findChild<QTimer*>(QStringLiteral("tmrUpdateCheck"))->stop();
    window.show();
    window.findChild<QAction*>(QStringLiteral("mmiServerAddress"))->trigger();
    auto* address = window.findChild<TfrmServerURL*>();
    QVERIFY(address && address->isVisible());
    QVERIFY(!address->isModal());
    QCOMPARE(address->edtServerURL->text(), DefaultServerURL());
    address->close();

    QTimer::singleShot(0, &window, [] {
        auto* login = qobject_cast<TfrmUserName*>(QApplication::activeModalWidget());
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), QStringLiteral("Enter Norvane ID and Password"));
        QTest::keyClicks(login->edtUserName, QStringLiteral("host"));
        QTest::keyClicks(login->edtPassword, QStringLiteral("pw"));
        QTest::keyClick(login->edtPassword, Qt::Key_Return);
    });
    const LoginResult entered = window.LoginDialog(LoginDialogUse::InitAndShow);
    QCOMPARE(entered.modalResult, int(mrOk));
    QCOMPARE(entered.sUserName, QStringLiteral("host"));
    QCOMPARE(entered.sPassword, QStringLiteral("pw"));
    QCOMPARE(window.LoginDialog(LoginDialogUse::ReadCurrent).sUserName, QStringLiteral("host"));
}

QTEST_MAIN(TestServerDialogs)
#include "tst_serverdialogs.moc"
