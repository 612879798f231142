/*
 * Builds the serial-read command, turns a card's answer into a CardSN, and checks that a CardSN
 * has the letter-then-digits shape.
 */
#include "cardreader/CardSerial.h"

#include <QtEndian>

namespace {
constexpr int kAnswerLength = 9;
constexpr int kNumberOffset = 3;

bool IsBlankOrControl(QChar c) {
    // Space and every code below it count as blank.
    return c.unicode() <= ' ';
}

QString TrimBlanksAndControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrControl(text.at(first)))
        ++first;
    while (last > first && IsBlankOrControl(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// Only a to z change: other letters stay as the card sent them.
QString UpperCaseAscii(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}
} // namespace

QByteArray ReadSerialCommand() {
    return QByteArray("\x00\xB6\x00\x19\x07", 5);
}

QString CardSNFromAnswer(const QByteArray& answer) {
    if (answer.size() != kAnswerLength)
        return {};
    const QChar letter = QChar::fromLatin1(answer.at(0));
    const quint32 number = qFromLittleEndian<quint32>(answer.constData() + kNumberOffset);
    // Example: byte 0 'a' and bytes 3..6 0x39 0x30 0x00 0x00 give "a000012345", then "A000012345";
    // %9.9u pads to nine digits, but numbers from 1000000000 print ten.
    const QString text = letter + QString::asprintf("%9.9u", number);
    // A byte 0 that is blank or a control is trimmed away, leaving only digits, which
    // HasCardSNShape then rejects.
    return UpperCaseAscii(TrimBlanksAndControls(text).remove(QLatin1Char(' ')));
}

bool HasCardSNShape(const QString& sCardSN) {
    // A lone letter passes.
    if (sCardSN.isEmpty() || sCardSN.at(0) < QLatin1Char('A') || sCardSN.at(0) > QLatin1Char('Z'))
        return false;
    for (qsizetype i = 1; i < sCardSN.size(); ++i)
        if (sCardSN.at(i) < QLatin1Char('0') || sCardSN.at(i) > QLatin1Char('9'))
            return false;
    return true;
}
