#pragma once

#include <QString>
#include <QVariant>

class Cursor;

// Writes one field of the cursor's current record and posts it, unless the field already
// holds the value (an empty text and a null text count as the same). Nothing happens when the
// cursor has no record.
void PostFieldValue(Cursor& cursor, const QString& sFieldName, const QVariant& value);
