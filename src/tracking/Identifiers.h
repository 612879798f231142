#pragma once

#include <QByteArrayView>
#include <QString>

class Shell;

// Whether a text has the shape of a Tallybadge serial number: a letter and nine digits whose
// value is a multiple of 7. A wrong multiple is a typing error and is hinted in the status bar.
bool FormatMatchesCardSN(const QString& sCardSN, Shell* shell = nullptr);

// Whether a card value means "no card": empty, blank, or "none" in any letter case. Invitees
// without a card are stored with "None", and no "None" ever matches another as a card.
bool IsNoCard(const QString& sCardSN);
// The same rule for a stored value's UTF-8 bytes; most values are told without decoding.
bool IsNoCard(QByteArrayView cardSN);
// A card value as an invitation stores it: trimmed, and "None" for every way of saying no card.
QString StoredCardSN(const QString& sCardSN);

// What a Tallybadge serial number on an invitation lacks, as the message to show; empty when
// it may be stored. An empty number and "none" in any case stand for no card.
QString InvitationCardSNProblem(const QString& sCardSN);

// Whether a text is a plausible e-mail address. With bDisplayMessage the first failed check is
// hinted in the status bar; the no-"@" hint is held back while the entry box holds a complete
// serial number's worth of characters (sEntryBoxText).
bool ValidateEmailAddress(const QString& sEmailAddress, bool bDisplayMessage, Shell* shell = nullptr,
                          const QString& sEntryBoxText = QString());
