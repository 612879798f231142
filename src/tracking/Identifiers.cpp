/*
 * Checks text typed into the entry box. A card serial number must be a letter and nine digits
 * whose value is divisible by 7. The no-card spellings are recognised both in text and in raw
 * UTF-8. E-mail addresses go through a fixed sequence of rules, and the first rule that fails
 * gives the result. Hints are shown only when a Shell is given.
 */
#include "tracking/Identifiers.h"

#include "core/Shell.h"

#include <optional>

namespace {
constexpr int kCardSNLength = 10;

// Only the 52 ASCII letters count, so accented letters fail.
bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsNameCharacter(QChar c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('_') ||
           c == QLatin1Char('-');
}

bool IsHostCharacter(QChar c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// Hints go to the status bar only: a typed address is personal data and stays out of the log.
void Hint(Shell* shell, const QString& sText) {
    if (shell)
        shell->Status(sText, false);
}

// Returns -1 when every character passes, which includes an empty string.
template <typename Accepts> int FirstRejected(const QString& sPart, Accepts accepts) {
    for (int i = 0; i < sPart.size(); ++i)
        if (!accepts(sPart.at(i)))
            return i;
    return -1;
}

// The first failed rule's hint (empty when that rule stays silent), or nothing when the address passes.
std::optional<QString> EmailProblem(const QString& sEmailAddress, const QString& sEntryBoxText) {
    const int at = sEmailAddress.indexOf(QLatin1Char('@'));
    // A text with no '@' always fails. When the entry box holds exactly ten characters, such as
    // "A123456789", the hint is empty and nothing is shown.
    if (at < 0)
        return sEntryBoxText.size() == kCardSNLength ? QString()
                                                     : QStringLiteral("Enter a complete email address.");
    if (sEmailAddress.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return QStringLiteral("Only allowed one '@' in an email address.");
    const QString name = sEmailAddress.left(at);
    const QString host = sEmailAddress.mid(at + 1);
    if (name.isEmpty())
        return QStringLiteral("Enter name portion of email address.");
    if (host.isEmpty())
        return QStringLiteral("Enter host portion of email address.");
    if (!host.contains(QLatin1Char('.')))
        return QStringLiteral("Enter complete host portion of email address.");
    if (host.startsWith(QLatin1Char('.')))
        return QStringLiteral("Enter the complete domain name.");
    int bad = FirstRejected(name, IsNameCharacter);
    if (bad >= 0)
        return QStringLiteral("Invalid character '%1' in email address.").arg(name.at(bad));
    bad = FirstRejected(host, IsHostCharacter);
    if (bad >= 0)
        return QStringLiteral("Invalid character '%1' in email address.").arg(host.at(bad));
    // Measures the text after the last dot. For "a.b" that is 3 - 1 - 1 = 1, which fails. For
    // "a.co" it is 2, which passes. A host ending in '.' gives 0.
    if (host.size() - host.lastIndexOf(QLatin1Char('.')) - 1 < 2)
        return QStringLiteral("Enter the full Top Level Domain (e.g. \".COM\").");
    return std::nullopt;
}
} // namespace

bool FormatMatchesCardSN(const QString& sCardSN, Shell* shell) {
    // A value of the wrong shape returns false with no hint. Only the divisibility check below
    // shows one.
    if (sCardSN.size() != kCardSNLength || !IsAsciiLetter(sCardSN.at(0)))
        return false;
    const QString digits = sCardSN.mid(1);
    if (FirstRejected(digits, IsAsciiDigit) >= 0)
        return false;
    // Nine digits fit easily in a long long. "A000000014" gives 14, which passes. "A000000015"
    // gives 15, which fails and shows the hint.
    if (digits.toLongLong() % 7 != 0) {
        Hint(shell, QStringLiteral("Invalid Tallybadge serial number."));
        return false;
    }
    return true;
}

bool IsNoCard(const QString& sCardSN) {
    const QString s = sCardSN.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

bool IsNoCard(QByteArrayView cardSN) {
    if (cardSN.isEmpty())
        return true;
    // Plain means printable ASCII: above the space character and below DEL.
    const auto plain = [](char c) { return c > ' ' && c < 0x7F; };
    // Plain ASCII ends cannot be trimmed away, so only a four-letter value can read "none".
    if (plain(cardSN.front()) && plain(cardSN.back()))
        return cardSN.size() == 4 && QByteArrayView("none").compare(cardSN, Qt::CaseInsensitive) == 0;
    // Any other value is decoded and goes through the text rule, which trims whitespace first.
    return IsNoCard(QString::fromUtf8(cardSN));
}

QString StoredCardSN(const QString& sCardSN) {
    return IsNoCard(sCardSN) ? QStringLiteral("None") : sCardSN.trimmed();
}

QString InvitationCardSNProblem(const QString& sCardSN) {
    if (IsNoCard(sCardSN))
        return QString();
    const QString s = sCardSN.trimmed().toUpper();
    if (s.size() < kCardSNLength)
        return QStringLiteral("Invalid CardSN. A CardSN is 10 characters long. Enter a valid CardSN.");
    if (!IsAsciiLetter(s.at(0)))
        return QStringLiteral("Invalid CardSN. A CardSN starts with a single letter. Enter a valid CardSN.");
    // Nine decimal digits: no sign, blank or hexadecimal form slips through as a number.
    const QString digits = s.mid(1, kCardSNLength - 1);
    // A non-digit gives -1 and all zeros gives 0. Both fail the check below, so "A000000000" gets
    // the nine-digit message.
    const qint64 n = FirstRejected(digits, IsAsciiDigit) < 0 ? digits.toLongLong() : -1;
    if (n < 1)
        return QStringLiteral("Invalid CardSN. A CardSN ends with a 9 digit number. Enter a valid CardSN.");
    if (n % 7 != 0)
        return QStringLiteral("Invalid CardSN. Check your typing.");
    return QString();
}

bool ValidateEmailAddress(const QString& sEmailAddress, bool bDisplayMessage, Shell* shell,
                          const QString& sEntryBoxText) {
    // No problem means the address passes, and only then is true returned. An empty hint, as in
    // the ten-character case, fails without showing anything.
    const std::optional<QString> problem = EmailProblem(sEmailAddress, sEntryBoxText);
    if (bDisplayMessage && !problem)
        Hint(shell, QStringLiteral("Email address format validated."));
    else if (bDisplayMessage && !problem->isEmpty())
        Hint(shell, *problem);
    return !problem;
}
