/*
 * Builds data files for the store tests without going through Table: raw SQLite statements,
 * whole-file byte reads and writes, and four kinds of unreadable file. WriteOldEventsFile creates
 * an Events table with only the leading fields and inserts one row per id. Each writer in
 * kCorruptions takes a path and a table name and leaves a file at that path. Other helpers open a
 * Table on a file, post an attendance record, read one column through a cursor, and snapshot a
 * folder's files so bytes can be compared before and after a step.
 */
#include "StoreFixtures.h"

#include "store/Schema.h"
#include "store/Table.h"

#include <QDir>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace StoreFixtures {
bool Sql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    // The && short-circuits, so the statements run only when the open succeeded. sqlite3_exec runs
    // every semicolon-separated statement in the text.
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // A failure only logs a warning and returns false. db stays null only when sqlite3 could not
    // allocate a handle.
    if (!ok)
        qWarning("SQL failed: %s", db ? sqlite3_errmsg(db) : "no database");
    sqlite3_close(db);
    return ok;
}

// An unopenable file yields an empty array, the same as an empty file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void WriteOldEventsFile(const QString& path, const QStringList& eventIds) {
    const TableDef& def = TableDefinitions::Events();
    QStringList columns;
    for (int i = 0; i < TableDefinitions::EventsFieldCountBeforeRequireInvitation(); ++i)
        columns << QLatin1Char('"') + def.fields[i].name + QLatin1Char('"');
    // The _attendra_rowkey integer primary key is appended after the stored fields.
    QString sql = QStringLiteral("CREATE TABLE Events (%1, _attendra_rowkey INTEGER PRIMARY KEY);")
                      .arg(columns.join(","));
    for (const QString& id : eventIds)
        sql += QStringLiteral("INSERT INTO Events (EventID, Name, OwnerID, Hidden, Modified) "
                              "VALUES ('%1', 'Event %1', 'OWNER-ID-LONGER-THAN-12', 1, 0);")
                   .arg(id);
    Sql(path, sql);
}

// Same lookup as DefinitionOfTable, taking a QString; unknown names give the Events definition.
const TableDef& DefinitionOf(const QString& table) {
    for (const TableDef* def : {&TableDefinitions::Events(), &TableDefinitions::Invitations(),
                                &TableDefinitions::Attendance(), &TableDefinitions::AgentData()})
        if (def->name == table)
            return *def;
    return TableDefinitions::Events();
}

std::unique_ptr<Table> OpenFile(const TableDef& def, const QString& path) {
    auto table = std::make_unique<Table>(def);
    table->SetFileName(path);
    table->Open();
    return table;
}

void AddAttendance(Cursor& attendance, const QString& eventId, const QVariant& cardSN, const QVariant& email,
                   double checkIn) {
    attendance.Append();
    attendance.FieldByName("EventID").SetAsString(eventId);
    attendance.FieldByName("CardSN").SetValue(cardSN);
    attendance.FieldByName("EmailAddress").SetValue(email);
    attendance.FieldByName("UTCCheckIn").SetAsDateTime(checkIn);
    attendance.Post();
}

// Only plain files are read, not subfolders; the map is ordered by file name.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = ReadAll(QDir(folder).filePath(name));
    return files;
}

QStringList Column(Cursor& cursor, const QString& field) {
    QStringList values;
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        values << cursor.FieldByName(field).AsString();
    return values;
}

namespace {
// A good data file of ours, cut in the middle.
void Truncated(const QString& path, const QString& table) {
    {
        // The Table lives in this block, so it is destroyed after saving and before the file's
        // bytes are read back.
        Table data(DefinitionOf(table));
        data.SetFileName(path);
        data.CreateDataSet();
        // 400 rows with every String and Memo field filled make the file large enough that cutting
        // it leaves partial data.
        for (int i = 0; i < 400; ++i) {
            data.Append();
            for (int f = 0; f < data.Def().StoredFieldCount(); ++f) {
                const FieldDef& field = data.Def().fields[f];
                if (field.type == FieldType::String || field.type == FieldType::Memo)
                    data.FieldByIndex(f).SetAsString(
                        QStringLiteral("K%1 some longer text to fill pages").arg(i));
            }
            data.Post();
        }
        data.SaveToFile();
    }
    const QByteArray bytes = ReadAll(path);
    // Keeps half the file plus 100 bytes; for example, a 100000-byte file becomes 50100 bytes.
    WriteAll(path, bytes.left(bytes.size() / 2 + 100));
}

void RandomBytes(const QString& path, const QString&) {
    // 8192 random bytes; the table name is ignored.
    QByteArray bytes(8192, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    WriteAll(path, bytes);
}

void ForeignTable(const QString& path, const QString&) {
    // A well-formed SQLite database whose only table is not one of the store's.
    Sql(path, QStringLiteral("CREATE TABLE Customers (Name TEXT); INSERT INTO Customers VALUES ('x');"));
}

void MissingField(const QString& path, const QString& table) {
    const TableDef& def = DefinitionOf(table);
    QStringList columns;
    // Starting at 1 drops the first stored field, while the table keeps its expected name.
    for (int i = 1; i < def.StoredFieldCount(); ++i) // the first field is left out
        columns << QLatin1Char('"') + def.fields[i].name + QLatin1Char('"');
    Sql(path, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, columns.join(",")));
}
} // namespace

const Corruption kCorruptions[4] = {{"truncated", Truncated},
                                    {"random bytes", RandomBytes},
                                    {"foreign table", ForeignTable},
                                    {"missing field", MissingField}};
} // namespace StoreFixtures
