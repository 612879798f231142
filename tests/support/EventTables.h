#pragma once

#include "ScriptedShell.h"
#include "store/Conversions.h"
#include "store/DataModule.h"

#include <QDate>
#include <QTemporaryDir>

// The program's tables in a temporary data folder, loaded and active as at start-up, and
// helpers that add rows the way a sync or a check-in would leave them.
class EventTables {
public:
    EventTables() : dm(shell, dir.path() + QLatin1Char('/')) {
        dm.FillLookupTables();
        loaded = dm.LoadTables();
        dm.CreateIndexes();
        dm.ActivateTables();
    }

    struct EventFlags {
        bool uploaded = false;
        bool modified = false;
        bool deleted = false;
        bool hidden = false;
    };

    void AddEvent(const QString& sEventID, const QString& sName, const QDate& date, EventFlags flags) {
        Table& events = dm.cdsEvents;
        events.Append();
        events.FieldByName(QStringLiteral("EventID")).SetAsString(sEventID);
        events.FieldByName(QStringLiteral("Name")).SetAsString(sName);
        if (date.isValid())
            events.FieldByName(QStringLiteral("QvEventUTCDate")).SetAsDateTime(DateToDayCount(date));
        events.FieldByName(QStringLiteral("Uploaded")).SetAsBoolean(flags.uploaded);
        events.FieldByName(QStringLiteral("Modified")).SetAsBoolean(flags.modified);
        events.FieldByName(QStringLiteral("Deleted")).SetAsBoolean(flags.deleted);
        events.FieldByName(QStringLiteral("Hidden")).SetAsBoolean(flags.hidden);
        events.Post();
    }

    struct Attendee {
        QString sEventID;
        QString sCardSN;
        QString sLastName;
        double dtCheckIn = 0; // 0: no check-in
        double dtCheckOut = 0;
        bool uploaded = true;
        bool modified = false;
    };

    void AddAttendance(const Attendee& a) {
        auto attendance = dm.cdsAttendance.Clone();
        attendance->Append();
        attendance->FieldByName(QStringLiteral("EventID")).SetAsString(a.sEventID);
        if (!a.sCardSN.isEmpty())
            attendance->FieldByName(QStringLiteral("CardSN")).SetAsString(a.sCardSN);
        attendance->FieldByName(QStringLiteral("LastName")).SetAsString(a.sLastName);
        if (a.dtCheckIn != 0)
            attendance->FieldByName(QStringLiteral("UTCCheckIn")).SetAsDateTime(a.dtCheckIn);
        if (a.dtCheckOut != 0)
            attendance->FieldByName(QStringLiteral("UTCCheckOut")).SetAsDateTime(a.dtCheckOut);
        attendance->FieldByName(QStringLiteral("Uploaded")).SetAsBoolean(a.uploaded);
        attendance->FieldByName(QStringLiteral("Modified")).SetAsBoolean(a.modified);
        attendance->Post();
    }

    void AddInvitation(const QString& sEventID, const QString& sCardSN, bool bUploaded = true) {
        auto invitations = dm.cdsInvitations.Clone();
        invitations->Append();
        invitations->FieldByName(QStringLiteral("EventID")).SetAsString(sEventID);
        invitations->FieldByName(QStringLiteral("CardSN")).SetAsString(sCardSN);
        invitations->FieldByName(QStringLiteral("Uploaded")).SetAsBoolean(bUploaded);
        invitations->Post();
    }

    // Every value of one field in a table, in the table's insertion order, ignoring filters.
    QStringList AllValues(Table& table, const QString& sField) {
        QStringList values;
        auto cursor = table.Clone();
        cursor->SetIndexName(QString());
        for (cursor->First(); !cursor->Eof(); cursor->Next())
            values << cursor->FieldByName(sField).AsString();
        return values;
    }

    QTemporaryDir dir;
    ScriptedShell shell;
    DataModule dm;
    bool loaded = false;
};
