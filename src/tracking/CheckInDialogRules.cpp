/*
 * Small pure tests behind the check-in dialogs: which characters the PIN box keeps, when the PIN
 * dialog gives up, and when the guest book may be accepted.
 */
#include "tracking/CheckInDialogRules.h"

#include "tracking/Identifiers.h"

bool IsAcceptedPINCharacter(QChar c) {
    const ushort code = c.unicode();
    return code < 0x20 || code == 0x7F || (code >= '!' && code <= '9');
}

bool PINDialogMustClose(bool bManual, bool bCardPresent) {
    // Equal flags mean the situation changed: a card check-in whose card is gone (false, false),
    // or a typed check-in that now sees a card (true, true).
    return bManual == bCardPresent;
}

bool GuestBookComplete(const QString& sEmailAddress, const QString& sFirstName, const QString& sLastName) {
    return !sEmailAddress.isEmpty() && ValidateEmailAddress(sEmailAddress, false) && !sFirstName.isEmpty() &&
           !sLastName.isEmpty();
}
