#pragma once

#include <QString>

// PIN box filter: control characters, digits and the punctuation from "!" to "/" pass; letters,
// the blank and everything from ":" upwards are dropped.
bool IsAcceptedPINCharacter(QChar c);

// The PIN dialog gives up when the card situation changed under it: the card was pulled during a
// card check-in, or a card went in during a typed one.
bool PINDialogMustClose(bool bManual, bool bCardPresent);

// The guest book may be accepted once it holds a valid e-mail address and both names.
bool GuestBookComplete(const QString& sEmailAddress, const QString& sFirstName, const QString& sLastName);
