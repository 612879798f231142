#pragma once

#include "BenchFigures.h"

#include "store/DataModule.h"

#include <QRandomGenerator>
#include <QString>

// How the generated attendees' first names read: plain, or with accents as a host types them.
enum class FirstNames { Plain, Accented };

// `count` attendance rows of one event, as a sync leaves them: cards CardOf(0) on, random member
// IDs, names and check-in times, two in three checked out, some with a user ID or a note.
inline void AddAttendanceRows(DataModule& dm, const QString& sEventID, int count, QRandomGenerator& random,
                              FirstNames names = FirstNames::Plain) {
    static const char* const kAccented[] = {"Zoë",      "Émile", "Ann",   "Bob",
                                            "François", "Lena",  "Maria", "Jürgen"};
    auto attendance = dm.cdsAttendance.Clone();
    for (int i = 0; i < count; ++i) {
        const double checkIn = 46000 + random.generateDouble();
        attendance->Append();
        attendance->FieldByName("EventID").SetAsString(sEventID);
        attendance->FieldByName("CardSN").SetAsString(CardOf(i));
        attendance->FieldByName("ExternalID").SetAsString(QStringLiteral("M%1").arg(random.bounded(1000000)));
        attendance->FieldByName("UTCCheckIn").SetAsDateTime(checkIn);
        if (i % 3)
            attendance->FieldByName("UTCCheckOut").SetAsDateTime(checkIn + random.generateDouble() / 4);
        attendance->FieldByName("LastName")
            .SetAsString(QStringLiteral("Lastname%1").arg(random.bounded(5000)));
        const QString number = QString::number(random.bounded(900));
        attendance->FieldByName("FirstName")
            .SetAsString(names == FirstNames::Plain ? QStringLiteral("First") + number
                                                    : QString::fromUtf8(kAccented[i % 8]) + number);
        attendance->FieldByName("Company").SetAsString(QStringLiteral("Realty Partners %1").arg(i % 101));
        attendance->FieldByName("EmailAddress").SetAsString(QStringLiteral("agent%1@example.test").arg(i));
        attendance->FieldByName("CheckInMethod").SetAsString(QStringLiteral("CardInsertion"));
        if (i % 2)
            attendance->FieldByName("UserID").SetAsString(QStringLiteral("U%1").arg(i));
        if (i % 5 == 0)
            attendance->FieldByName("Notes").SetAsString(QStringLiteral("Asked about the listing %1").arg(i));
        attendance->FieldByName("Uploaded").SetAsBoolean(true);
        attendance->Post();
    }
}
