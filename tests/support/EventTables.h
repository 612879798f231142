#pragma once

#include "ScriptedShell.h"
#include "store/Conversions.h"
#include "store/DataModule.h"

#include <QDate>
#include <QTemporaryDir>
#include <QVariantMap>

// Loads the program's tables and makes them ready as at start-up; false when a data file could
// not be read.
inline bool OpenTables(DataModule& dm) {
    dm.FillLookupTables();
    const bool loaded = dm.LoadTables();
    dm.CreateIndexes();
    dm.ActivateTables();
    return loaded;
}

// Appends one row through the cursor, with the given field values, and posts it.
inline void AddRecord(Cursor& cursor, const QVariantMap& fields) {
    cursor.Append();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        cursor.FieldByName(it.key()).SetValue(it.value());
    cursor.Post();
}

// The program's tables in a temporary data folder, loaded and active as at start-up, and
// helpers that add rows the way a sync or a check-in would leave them.
class EventTables {
public:
    EventTables() : dm(shell, dir.path() + QLatin1Char('/')) { loaded = OpenTables(dm); }

    struct EventFlags {
        bool uploaded = false;
        bool modified = false;
        bool deleted = false;
        bool hidden = false;
    };

    void AddEvent(const QString& sEventID, const QString& sName, const QDate& date, EventFlags flags) {
        QVariantMap fields{{"EventID", sEventID},        {"Name", sName},
                           {"Uploaded", flags.uploaded}, {"Modified", flags.modified},
                           {"Deleted", flags.deleted},   {"Hidden", flags.hidden}};
        if (date.isValid())
            fields.insert(QStringLiteral("QvEventUTCDate"), DateToDayCount(date));
        AddRecord(dm.cdsEvents, fields);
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
        QVariantMap fields{{"EventID", a.sEventID},
                           {"LastName", a.sLastName},
                           {"Uploaded", a.uploaded},
                           {"Modified", a.modified}};
        if (!a.sCardSN.isEmpty())
            fields.insert(QStringLiteral("CardSN"), a.sCardSN);
        if (a.dtCheckIn != 0)
            fields.insert(QStringLiteral("UTCCheckIn"), a.dtCheckIn);
        if (a.dtCheckOut != 0)
            fields.insert(QStringLiteral("UTCCheckOut"), a.dtCheckOut);
        AddRecord(*dm.cdsAttendance.Clone(), fields);
    }

    void AddInvitation(const QString& sEventID, const QString& sCardSN, bool bUploaded = true) {
        AddRecord(*dm.cdsInvitations.Clone(),
                  {{"EventID", sEventID}, {"CardSN", sCardSN}, {"Uploaded", bUploaded}});
    }

    // A photo cache row for a card, without address or picture.
    void AddPhoto(const QString& sCardSN) { AddRecord(*dm.cdsAgentData.Clone(), {{"CardSN", sCardSN}}); }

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
