/*
 * Exercises the PIN dialog and the cardless guest-book dialog as real widgets: keys and clicks go
 * through QTest, and the dialogs' timers are inspected or shortened so each reaction shows within
 * a short wait. The PIN tests check which characters the entry keeps, that Return accepts only a
 * non-empty PIN, and that a timer closes the dialog with Cancel once the card no longer matches
 * how the dialog was opened. The guest-book tests check the OK rule over e-mail, first and last
 * name, the pause after typing before OK is judged again, and that values survive a close until
 * Init.
 */
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "tracking/UnitFormCardlessCheckin.h"
#include "tracking/UnitFormPIN.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestCheckInDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pinKeyFilter_data();
    void pinKeyFilter();
    void pinEnterAcceptsOnlyATypedPIN();
    void pinClosesWhenCardSituationChanges_data();
    void pinClosesWhenCardSituationChanges();
    void guestBookOKRule_data();
    void guestBookOKRule();
    void guestBookOKWaitsForAPauseInTyping();
    void guestBookKeepsValuesUntilInit();
};

void TestCheckInDialogs::pinKeyFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Each row gives the keys typed and what the edit must hold afterwards. Digits and the
    // punctuation up to '/' are kept, while letters, the blank, ':' and every character above it
    // are dropped.
    QTest::newRow("digits") << "1234"
                            << "1234";
    QTest::newRow("letters and blank dropped") << "1a B2"
                                               << "12";
    QTest::newRow("punctuation up to slash") << "!#/"
                                             << "!#/";
    QTest::newRow("colon and above dropped") << "9:;@~"
                                             << "9";
}

void TestCheckInDialogs::pinKeyFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    ProgramState state;
    TfrmPIN dialog(state);
    dialog.show();
    QTest::keyClicks(dialog.edtPIN, typed);
    QCOMPARE(dialog.edtPIN->text(), kept);
    // OK follows the edit: it is enabled only when at least one character was kept.
    QCOMPARE(dialog.btnOK->isEnabled(), !kept.isEmpty());
}

void TestCheckInDialogs::pinEnterAcceptsOnlyATypedPIN() {
    ProgramState state;
    state.bCardPresent = true;
    TfrmPIN dialog(state);
    dialog.show();
    // Return on an empty edit must leave the dialog open.
    QTest::keyClick(dialog.edtPIN, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QTest::keyClicks(dialog.edtPIN, QStringLiteral("4321"));
    QTest::keyClick(dialog.edtPIN, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(mrOk));
    QCOMPARE(dialog.PIN(), QStringLiteral("4321"));
    // Accepting takes the PIN out of the edit, so the typed digits do not stay on screen. PIN()
    // still returns them until Init clears it and disables OK.
    QVERIFY(dialog.edtPIN->text().isEmpty());
    dialog.Init();
    QVERIFY(dialog.PIN().isEmpty());
    QVERIFY(!dialog.btnOK->isEnabled());
}

void TestCheckInDialogs::pinClosesWhenCardSituationChanges_data() {
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("cardPresent");
    QTest::addColumn<bool>("closes");
    // A dialog opened for an inserted card (manual false) closes once the card is gone. One opened
    // for a typed entry closes once a card appears. In the two other rows it stays open.
    QTest::newRow("card pulled") << false << false << true;
    QTest::newRow("card still in") << false << true << false;
    QTest::newRow("card inserted while typing") << true << true << true;
    QTest::newRow("typed, no card") << true << false << false;
}

void TestCheckInDialogs::pinClosesWhenCardSituationChanges() {
    QFETCH(bool, manual);
    QFETCH(bool, cardPresent);
    QFETCH(bool, closes);
    ProgramState state;
    state.bCardPresent = cardPresent;
    TfrmPIN dialog(state);
    // A 20 ms interval lets the 100 ms wait below cover several checks.
    dialog.tmrCardRemoveCheck->setInterval(20);
    dialog.Init();
    dialog.SetManual(manual);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // open() shows the dialog without blocking, so the check timer can fire during qWait.
    dialog.open();
    QVERIFY(dialog.tmrCardRemoveCheck->isActive());
    QTest::qWait(100);
    QCOMPARE(finished.size(), closes ? 1 : 0);
    if (closes) {
        // Closing this way reports Cancel and stops the timer, so the dialog does not try to close
        // a second time.
        QCOMPARE(finished.first().first().toInt(), int(mrCancel));
        QVERIFY(!dialog.tmrCardRemoveCheck->isActive());
    }
}

void TestCheckInDialogs::guestBookOKRule_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("complete") << "jane@mail.com"
                              << "Jane"
                              << "Doe" << true;
    // A top-level part of a single letter fails the e-mail check, even with both names given.
    QTest::newRow("one-letter top level") << "jane@mail.c"
                                          << "Jane"
                                          << "Doe" << false;
    QTest::newRow("no last name") << "jane@mail.com"
                                  << "Jane"
                                  << "" << false;
    QTest::newRow("no first name") << "jane@mail.com"
                                   << ""
                                   << "Doe" << false;
    QTest::newRow("no e-mail") << ""
                               << "Jane"
                               << "Doe" << false;
}

void TestCheckInDialogs::guestBookOKRule() {
    QFETCH(QString, email);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, enabled);
    TfrmCardlessCheckin dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.edtEmailAddress->setText(email);
    dialog.edtFirstName->setText(first);
    dialog.edtLastName->setText(last);
    // The rule is applied as the dialog opens, from the values already set.
    dialog.open();
    QCOMPARE(dialog.btnOK->isEnabled(), enabled);
    // Clicking a disabled button does nothing; the rule is checked again on the click itself.
    dialog.btnOK->setEnabled(true);
    // With OK forced on, a click on incomplete fields leaves the dialog open and switches OK off
    // again.
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    QCOMPARE(finished.size(), enabled ? 1 : 0);
    QCOMPARE(dialog.btnOK->isEnabled(), enabled);
    if (enabled)
        QCOMPARE(dialog.result(), int(mrOk));
}

void TestCheckInDialogs::guestBookOKWaitsForAPauseInTyping() {
    TfrmCardlessCheckin dialog;
    dialog.edtEmailAddress->setText(QStringLiteral("jane@mail.com"));
    dialog.edtFirstName->setText(QStringLiteral("Jane"));
    dialog.open();
    // Each keystroke restarts tmrVerify and holds OK off. QTRY_VERIFY waits until the timer fires
    // and the rule enables OK.
    QTest::keyClicks(dialog.edtLastName, QStringLiteral("Doe"));
    QVERIFY(!dialog.btnOK->isEnabled());
    QVERIFY(dialog.tmrVerify->isActive());
    QTRY_VERIFY(dialog.btnOK->isEnabled());
    QVERIFY(!dialog.tmrVerify->isActive());
}

void TestCheckInDialogs::guestBookKeepsValuesUntilInit() {
    TfrmCardlessCheckin dialog;
    dialog.edtCompany->setText(QStringLiteral("Acme"));
    dialog.memNotes->setPlainText(QStringLiteral("VIP"));
    dialog.open();
    // Rejecting and reopening keeps the typed company and notes. Only Init empties the fields, and
    // it also disables OK.
    dialog.reject();
    dialog.open();
    QCOMPARE(dialog.edtCompany->text(), QStringLiteral("Acme"));
    dialog.Init();
    QVERIFY(dialog.edtCompany->text().isEmpty());
    QVERIFY(dialog.memNotes->toPlainText().isEmpty());
    QVERIFY(!dialog.btnOK->isEnabled());
}

QTEST_MAIN(TestCheckInDialogs)
#include "tst_checkindialogs.moc"
