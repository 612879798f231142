#include "app/ProgramState.h"
#include "app/Shell.h"
#include "server/BuildValues.h"
#include "server/UnitFormServerURL.h"
#include "server/UnitFormUserName.h"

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

QTEST_MAIN(TestServerDialogs)
#include "tst_serverdialogs.moc"
