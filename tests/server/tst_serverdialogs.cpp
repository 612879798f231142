/*
 * Drives the login, server-address and sync-events dialogs through real widget events and checks
 * what each one keeps for its next showing. The login dialog is taken through two Init-then-show
 * cycles in one object, so these tests rely on Init running before every show. The address dialog
 * writes straight into a shared ProgramState as its text changes. The sync-events dialog is used
 * in the order Prepare, a button click, then Finish. The last case opens the dialogs from the main
 * window and answers each modal one from a zero-delay timer that fires inside the dialog's own
 * event loop.
 */
#include "FixedClock.h"
#include "QuietStartup.h"
#include "app/UnitFormMain.h"
#include "core/BuildValues.h"
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "server/UnitFormServerURL.h"
#include "server/UnitFormSyncEvents.h"
#include "server/UnitFormUserName.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Each private slot is one QtTest case; a slot ending in _data supplies rows to the slot of the
// same name, which then runs once per row.
class TestServerDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void okNeedsBothNameAndPassword_data();
    void okNeedsBothNameAndPassword();
    void okTakesTheEntryAndForgetsThePasswordNextTime();
    void cancelEmptiesTheEntry_data();
    void cancelEmptiesTheEntry();
    void serverAddressChangesAsTyped();
    void mainWindowShowsTheRealDialogs();
    void syncEventsCutsLongNames_data();
    void syncEventsCutsLongNames();
    void syncEventsKeepsTheConfirmedChoiceAndCancelRestores();
};

void TestServerDialogs::syncEventsCutsLongNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The two rows sit on either side of the cut: a 25-character name is shown whole, while a
    // 26-character one keeps only its first 20 characters followed by three dots.
    QTest::newRow("25 characters") << "Spring Open House 2026 AB"
                                   << "Selected Event (Spring Open House 2026 AB)";
    QTest::newRow("26 characters") << "Spring Open House 2026 ABC"
                                   << "Selected Event (Spring Open House 20...)";
}

void TestServerDialogs::syncEventsCutsLongNames() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // No Prepare here, so the label text comes from setEventName alone.
    TfrmSyncEvents dialog;
    dialog.setEventName(name);
    QCOMPARE(dialog.rbSelected->text(), shown);
}

void TestServerDialogs::syncEventsKeepsTheConfirmedChoiceAndCancelRestores() {
    const QDate today(2026, 3, 14);
    TfrmSyncEvents dialog;
    // The base height is read before Prepare so that the growth for the Selected Event row, and
    // its later removal, can be measured against it.
    const int height = dialog.height();
    // First showing with the Selected row asked for and the third flag false, so the defaults
    // show: All checked, a count of one, and an after-date seven days before the given day.
    dialog.Prepare({true, "Open House", false, today});
    QVERIFY(!dialog.rbSelected->isHidden());
    QCOMPARE(dialog.height(), height + 30);
    QVERIFY(dialog.rbAll->isChecked());
    QCOMPARE(dialog.seLastEvents->value(), 1);
    QCOMPARE(dialog.dtpAfterDate->date(), today.addDays(-7));

    // Every control is changed and then cancelled; after Cancel and Finish(false), the result is
    // mrCancel and each control is back to what Prepare set.
    dialog.rbLast->click();
    dialog.seLastEvents->setValue(5);
    dialog.dtpAfterDate->setDate(today);
    dialog.btnCancel->click();
    const SyncEventsResult cancelled = dialog.Finish(false);
    QCOMPARE(cancelled.modalResult, int(mrCancel));
    QVERIFY(dialog.rbAll->isChecked());
    QCOMPARE(dialog.seLastEvents->value(), 1);
    QCOMPARE(dialog.dtpAfterDate->date(), today.addDays(-7));

    // Prepared again with the following day; only the option and the count change before OK, so
    // the returned date shows whether Prepare moves the default along with the day.
    dialog.Prepare({true, "Open House", false, today.addDays(1)});
    dialog.rbLast->click();
    dialog.seLastEvents->setValue(3);
    dialog.btnOK->click();
    const SyncEventsResult chosen = dialog.Finish(true);
    QCOMPARE(chosen.modalResult, int(mrOk));
    QCOMPARE(chosen.option, SyncOption::Last);
    QCOMPARE(chosen.iLastEvents, 3);
    QCOMPARE(chosen.dtAfterDate, today.addDays(-7)); // the first-use default stays

    // The confirmed option comes back; "Selected Event" wins when asked for, "All" when hidden.
    dialog.Prepare({true, "Open House", false, today});
    QVERIFY(dialog.rbLast->isChecked());
    // The third flag set makes Selected win over the confirmed Last choice.
    dialog.Prepare({true, "Open House", true, today});
    QVERIFY(dialog.rbSelected->isChecked());
    // With the row not shown, All is forced and the height returns to the base, so the 30 pixels
    // are taken away again rather than added a second time.
    dialog.Prepare({false, QString(), true, today});
    QVERIFY(dialog.rbAll->isChecked());
    QVERIFY(dialog.rbSelected->isHidden());
    QCOMPARE(dialog.height(), height);
}

void TestServerDialogs::okNeedsBothNameAndPassword_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    // Each row leaves a different field empty; only the row with both filled may be accepted.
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
    // Init comes before show in every test, since it is the step that sets the fields for a new
    // showing.
    dialog.Init();
    dialog.show();
    QTest::keyClicks(dialog.edtUserName, name);
    QTest::keyClicks(dialog.edtPassword, password);
    QCOMPARE(dialog.btnOK->isEnabled(), accepted);
    // Return in the password box is tried even while OK is disabled: for an incomplete entry the
    // result stays 0, the dialog stays open and no password is kept.
    QTest::keyClick(dialog.edtPassword, Qt::Key_Return);
    QCOMPARE(dialog.result(), accepted ? int(mrOk) : 0);
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.Password(), accepted ? password : QString());
}

void TestServerDialogs::okTakesTheEntryAndForgetsThePasswordNextTime() {
    TfrmUserName dialog;
    dialog.Init();
    dialog.show();
    // On the first showing no name is kept, so focus starts in the name box.
    QCOMPARE(dialog.focusWidget(), dialog.edtUserName);
    QTest::keyClicks(dialog.edtUserName, QStringLiteral("host"));
    QTest::keyClicks(dialog.edtPassword, QStringLiteral("pw"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(mrOk));
    QCOMPARE(dialog.UserName(), QStringLiteral("host"));
    QCOMPARE(dialog.Password(), QStringLiteral("pw"));
    // After OK the password box is empty while Password() still returns what was typed, so the
    // value is held apart from the widget.
    QVERIFY(dialog.edtPassword->text().isEmpty());

    // Second Init: the kept password is dropped and OK is disabled until one is typed again; the
    // name stays, so focus goes to the password box instead.
    dialog.Init();
    QVERIFY(dialog.Password().isEmpty());
    QVERIFY(!dialog.btnOK->isEnabled());
    dialog.show();
    QCOMPARE(dialog.edtUserName->text(), QStringLiteral("host"));
    QCOMPARE(dialog.focusWidget(), dialog.edtPassword);
}

void TestServerDialogs::cancelEmptiesTheEntry_data() {
    QTest::addColumn<QString>("how");
    // The three ways of dismissing the dialog must all end the same way.
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("window's close button") << "close";
}

// However the dialog is dismissed, the name kept from before goes with the password.
void TestServerDialogs::cancelEmptiesTheEntry() {
    QFETCH(QString, how);
    TfrmUserName dialog;
    dialog.Init();
    dialog.show();
    QTest::keyClicks(dialog.edtUserName, QStringLiteral("host"));
    QTest::keyClicks(dialog.edtPassword, QStringLiteral("pw"));
    // A first OK leaves a kept name behind, so that the second showing can check that dismissing
    // it drops the name as well.
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    dialog.Init();
    dialog.show();
    QTest::keyClicks(dialog.edtPassword, QStringLiteral("pw2"));
    if (how == QLatin1String("cancel"))
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(dialog.edtPassword, Qt::Key_Escape);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(mrCancel));
    QVERIFY(dialog.UserName().isEmpty());
    QVERIFY(dialog.Password().isEmpty());
    QVERIFY(dialog.edtPassword->text().isEmpty());
}

// The address dialog has no OK step: each keystroke is already in state.sServerURL, and Default
// writes DefaultServerURL() to both the state and the edit box.
void TestServerDialogs::serverAddressChangesAsTyped() {
    ProgramState state;
    state.sServerURL = QStringLiteral("https://a.example");
    TfrmServerURL dialog(state);
    dialog.Init();
    dialog.show();
    QCOMPARE(dialog.edtServerURL->text(), QStringLiteral("https://a.example"));
    // End moves the cursor past the preloaded address so that the typed characters are appended to
    // it.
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
    QuietStartup(window);
    window.show();
    // The menu action is looked up by its object name, as the main window's menu would trigger it.
    window.findChild<QAction*>(QStringLiteral("mmiServerAddress"))->trigger();
    auto* address = window.findChild<TfrmServerURL*>();
    QVERIFY(address && address->isVisible());
    // Not modal: trigger returns with the window already shown, and the test closes it itself
    // before going on.
    QVERIFY(!address->isModal());
    QCOMPARE(address->edtServerURL->text(), DefaultServerURL());
    address->close();

    // LoginDialog blocks in a modal loop, so the answer is scheduled first; the zero-delay timer
    // fires once that loop runs, finds the dialog as the active modal widget and types into it.
    QTimer::singleShot(0, &window, [] {
        auto* login = qobject_cast<TfrmUserName*>(QApplication::activeModalWidget());
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), QStringLiteral("Enter Norvane ID and Password"));
        QTest::keyClicks(login->edtUserName, QStringLiteral("host"));
        QTest::keyClicks(login->edtPassword, QStringLiteral("pw"));
        QTest::keyClick(login->edtPassword, Qt::Key_Return);
    });
    const LoginResult entered = window.Dialogs().LoginDialog(LoginDialogUse::InitAndShow);
    QCOMPARE(entered.modalResult, int(mrOk));
    QCOMPARE(entered.sUserName, QStringLiteral("host"));
    QCOMPARE(entered.sPassword, QStringLiteral("pw"));
    // ReadCurrent gives back the name kept by the previous showing; no timer is set to answer it.
    QCOMPARE(window.Dialogs().LoginDialog(LoginDialogUse::ReadCurrent).sUserName, QStringLiteral("host"));

    // The same pattern for the sync-events dialog: Cancel pressed from inside its loop must come
    // back as mrCancel.
    QTimer::singleShot(0, &window, [] {
        auto* sync = qobject_cast<TfrmSyncEvents*>(QApplication::activeModalWidget());
        QVERIFY(sync);
        QCOMPARE(sync->windowTitle(), QStringLiteral("Sync Events"));
        sync->btnCancel->click();
    });
    QCOMPARE(window.Dialogs().SyncEventsDialog({false, QString(), false, QDate(2026, 3, 14)}).modalResult,
             int(mrCancel));
}

// QTEST_MAIN creates the QApplication that these widget tests need and runs each slot in turn.
QTEST_MAIN(TestServerDialogs)
#include "tst_serverdialogs.moc"
