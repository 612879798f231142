#pragma once

#include <QByteArray>
#include <QString>

// The command that reads a Tallybadge's serial number: CLA 00, INS B6, P1 00, P2 19, Le 7.
QByteArray ReadSerialCommand();

// The CardSN in a card's answer to ReadSerialCommand: the letter of byte 0 and the number of
// bytes 3..6 (least significant first), zero-filled to nine digits, cleaned and upper-cased.
// Empty when the answer is not exactly 9 bytes long.
QString CardSNFromAnswer(const QByteArray& answer);

// A letter A to Z followed only by digits; the length is the check-in engine's business.
bool HasCardSNShape(const QString& sCardSN);
