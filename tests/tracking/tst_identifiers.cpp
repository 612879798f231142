/*
 * Checks three identifier helpers: the card serial format test, the email validator with its
 * one-line hints, and the test for a stored no-card value. The first two write to a ScriptedShell,
 * and each row gives the input, whether it passes, and the last status the shell must hold. No
 * status line they write may be marked as logged.
 */
#include "ScriptedShell.h"
#include "tracking/Identifiers.h"

#include <QTest>

class TestIdentifiers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardSN_data();
    void cardSN();
    void email_data();
    void email();
    void emailWithoutMessagesIsSilent();
    void noCard_data();
    void noCard();
};

void TestIdentifiers::cardSN_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("hint");
    const QString typo = QStringLiteral("Invalid Tallybadge serial number.");
    // Valid serials are a letter and then nine digits whose value is a multiple of 7: 7, 14, and
    // 999999994 (7 × 142857142) pass. A lower-case letter is accepted.
    QTest::newRow("multiple of 7") << "A000000007" << true << QString();
    QTest::newRow("lower-case letter") << "a000000014" << true << QString();
    QTest::newRow("largest") << "Z999999994" << true << QString();
    // Only this multiple-of-7 failure leaves the typo hint. A wrong length, a digit or non-ASCII
    // letter in front, or a letter among the digits all fail with no hint.
    QTest::newRow("not a multiple of 7") << "A000000008" << false << typo;
    QTest::newRow("ten digits") << "1000000007" << false << QString();
    QTest::newRow("eight digits") << "A00000007" << false << QString();
    QTest::newRow("eleven characters") << "A0000000007" << false << QString();
    QTest::newRow("letter inside") << "A0000000B7" << false << QString();
    QTest::newRow("none") << "None" << false << QString();
    QTest::newRow("non-ASCII letter") << QStringLiteral("\u00C4000000007") << false << QString();
    QTest::newRow("empty") << "" << false << QString();
}

void TestIdentifiers::cardSN() {
    QFETCH(QString, text);
    QFETCH(bool, passes);
    QFETCH(QString, hint);
    ScriptedShell shell;
    QCOMPARE(FormatMatchesCardSN(text, &shell), passes);
    QCOMPARE(shell.LastStatus(), hint);
    // Every status line written must be unlogged.
    for (const ScriptedShell::StatusLine& line : shell.statuses)
        QVERIFY(!line.logged);
}

void TestIdentifiers::email_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entryBox");
    // Text of the entry box, passed as the fourth argument; empty in most rows.
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("hint");
    const QString ok = QStringLiteral("Email address format validated.");
    QTest::newRow("plain") << "jane.doe_1-x@mail.example.com"
                           << "" << true << ok;
    QTest::newRow("no @") << "jane"
                          << "jane" << false << "Enter a complete email address.";
    // A missing @ gives a hint while the box holds "jane", but none when the box holds ten
    // characters.
    QTest::newRow("no @ while 10 typed") << "A12345678"
                                         << "A123456789" << false << QString();
    QTest::newRow("two @") << "a@b@c.com"
                           << "" << false << "Only allowed one '@' in an email address.";
    QTest::newRow("no name") << "@mail.com"
                             << "" << false << "Enter name portion of email address.";
    QTest::newRow("no host") << "jane@"
                             << "" << false << "Enter host portion of email address.";
    QTest::newRow("host without dot") << "jane@mail"
                                      << "" << false << "Enter complete host portion of email address.";
    QTest::newRow("host starts with dot") << "jane@.mail.com"
                                          << "" << false << "Enter the complete domain name.";
    QTest::newRow("underscore in host") << "jane@my_mail.com"
                                        << "" << false << "Invalid character '_' in email address.";
    QTest::newRow("blank in name") << "ja ne@mail.com"
                                   << "" << false << "Invalid character ' ' in email address.";
    // Only the first bad character, '+', is named, not the '!' after it.
    QTest::newRow("first bad character named") << "j+a!@mail.com"
                                               << "" << false << "Invalid character '+' in email address.";
    // A one-letter top-level domain and an empty one after a trailing dot get the same hint.
    QTest::newRow("one-letter top level")
        << "jane@mail.c"
        << "" << false << "Enter the full Top Level Domain (e.g. \".COM\").";
    QTest::newRow("trailing dot") << "jane@mail."
                                  << "" << false << "Enter the full Top Level Domain (e.g. \".COM\").";
}

void TestIdentifiers::email() {
    QFETCH(QString, text);
    QFETCH(QString, entryBox);
    QFETCH(bool, passes);
    QFETCH(QString, hint);
    ScriptedShell shell;
    // Passing true as the second argument lets the validator write hints to the shell.
    QCOMPARE(ValidateEmailAddress(text, true, &shell, entryBox), passes);
    QCOMPARE(shell.LastStatus(), hint);
    for (const ScriptedShell::StatusLine& line : shell.statuses)
        QVERIFY2(!line.logged, "typed addresses never reach the log");
}

void TestIdentifiers::emailWithoutMessagesIsSilent() {
    ScriptedShell shell;
    // With false, a failing address and a passing one both leave no status line.
    QVERIFY(!ValidateEmailAddress(QStringLiteral("a@b@c.com"), false, &shell));
    QVERIFY(ValidateEmailAddress(QStringLiteral("a@b.co"), false, &shell));
    QVERIFY(shell.statuses.isEmpty());
}

// Stored values are read as text and, in an export, as their UTF-8 bytes: both say the same.
void TestIdentifiers::noCard_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("noCard");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("None") << "None" << true;
    // Tabs, spaces and no-break spaces around the value are ignored, and "none" matches in any
    // case.
    QTest::newRow("nOnE in blanks") << " nOnE\t" << true;
    QTest::newRow("no-break spaces around none") << QStringLiteral("\u00A0none\u00A0") << true;
    QTest::newRow("blanks only") << "   " << true;
    QTest::newRow("card") << "A000000007" << false;
    QTest::newRow("four letters") << "nine" << false;
    QTest::newRow("none with more") << "none1" << false;
    // ö is not folded to o, so this four-letter word is a card value.
    QTest::newRow("non-ASCII four letters") << QStringLiteral("n\u00F6ne") << false;
}

void TestIdentifiers::noCard() {
    QFETCH(QString, value);
    QFETCH(bool, noCard);
    QCOMPARE(IsNoCard(value), noCard);
    // The same value checked as QString and as UTF-8 bytes must agree. This matters for the
    // no-break space and ö rows, which take two bytes each in UTF-8.
    QCOMPARE(IsNoCard(QByteArrayView(value.toUtf8())), noCard);
}

QTEST_GUILESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
