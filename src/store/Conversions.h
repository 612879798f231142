#pragma once

#include <QDateTime>
#include <QString>

// Text for people: the user's short date, a blank and the long time; the time is left out
// at exactly midnight.
QString DateTimeToDisplayString(const QDateTime& dtValue);

// The user's long time form without a zone name, which desktop locales append but people
// at the door do not need.
QString LongTimeFormat();
