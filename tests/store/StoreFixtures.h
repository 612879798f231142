#pragma once

// Helpers the store tests share: files written with plain SQLite, the way another program
// (or an older one of ours) would.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include "store/Table.h"

#include <memory>

namespace StoreFixtures {
// Runs SQL on a database file (created when missing); fails the test on an error.
bool Sql(const QString& path, const QString& sql);
QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);
// An Events file as older versions wrote it: the first 20 fields, no RequireInvitation.
void WriteOldEventsFile(const QString& path, const QStringList& eventIds);
const TableDef& DefinitionOf(const QString& tableName);
// A table on a data file, opened.
std::unique_ptr<Table> OpenFile(const TableDef& def, const QString& path);
// An attendance record posted through a cursor.
void AddAttendance(Cursor& attendance, const QString& eventId, const QVariant& cardSN,
                   const QVariant& email = QVariant(), double checkIn = 0);
// Every file of a folder with its bytes, to show what a step wrote.
QMap<QString, QByteArray> Snapshot(const QString& folder);
// One field of every visible record, in order.
QStringList Column(Cursor& cursor, const QString& field);
// The ways a data file can be unreadable, for _data tables: name and a writer.
struct Corruption {
    const char* name;
    void (*write)(const QString& path, const QString& tableName);
};
extern const Corruption kCorruptions[4];
} // namespace StoreFixtures
