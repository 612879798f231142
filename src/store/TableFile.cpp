/*
 * Stores one in-memory table in an SQLite database file and reads it back. Load opens an existing
 * file and checks that every stored field has a column. It streams rows in key order into a
 * RowSink, packing each column with PackColumn, then returns the next auto-increment value from
 * the bookkeeping table. Write either changes the file in one transaction, upserting written rows
 * from their packed bytes and deleting removed keys, or, for replaceAll, builds a journal-less
 * scratch file beside the real one, syncs it and renames it over. Each TableFile holds at most one
 * connection, opened on demand by Open and dropped by Release.
 */
#include "store/TableFile.h"

#include "store/Record.h"
#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {
// kStoreTable names the name/value bookkeeping table; kNextAutoInc is the name under which the
// next auto-increment value is kept there.
const char* const kStoreTable = "_attendra_store";
const char* const kNextAutoInc = "NextAutoInc";

// Doubles every embedded double quote and wraps the result, so a name such as a"b becomes "a""b"
// and cannot end the identifier early.
QString Quote(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// The column type CreateTable declares for each field type: Boolean and AutoInc share INTEGER with
// Integer, and DateTime is kept as REAL. The return after the switch covers values outside the
// enumerators.
const char* ColumnType(FieldType type) {
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return "TEXT";
    case FieldType::Boolean:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return "INTEGER";
    case FieldType::DateTime:
        return "REAL";
    case FieldType::Graphic:
        return "BLOB";
    }
    return "";
}

// A prepared statement finalised on every path.
class Statement {
public:
    // The prepare result is kept so Ok can report failure. A failed prepare leaves m_stmt null,
    // and finalising null does nothing, so the destructor needs no check. Passing the byte length
    // spares SQLite a scan for the terminator.
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool Ok() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// Converts by the value's storage class, not the declared column type. Integers become qlonglong,
// text is decoded from UTF-8 with its byte count, blobs are copied into a QByteArray, and NULL
// gives an invalid QVariant.
QVariant ColumnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt, column);
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column));
    }
    default:
        return QVariant();
    }
}

// Packs a column straight from SQLite's buffers when it holds what the field expects (the
// files we write); anything else goes through the general conversion and may be refused.
void PackColumn(sqlite3_stmt* stmt, int column, const FieldDef& field, RowEncoder& row) {
    // NULL in any column packs as null, whatever the field type.
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return row.AddNull();
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        if (storage == SQLITE_TEXT) {
            // The text is fetched before its byte count, the order SQLite needs for the count to
            // describe that UTF-8 text.
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const int bytes = sqlite3_column_bytes(stmt, column);
            // A String takes the fast path only when its byte length fits field.size. For example,
            // 12 bytes in a size-10 field falls through to the general conversion below.
            if (field.type == FieldType::Memo || bytes <= field.size) // never more characters than bytes
                return row.AddBytes(text, bytes);
        }
        break;
    case FieldType::Boolean:
        if (storage == SQLITE_INTEGER) {
            // Any nonzero integer packs as the single byte 1, zero as 0.
            const char flag = sqlite3_column_int64(stmt, column) != 0;
            return row.AddBytes(&flag, 1);
        }
        break;
    case FieldType::DateTime:
        // INTEGER storage is accepted too and read as a double, so 45000 packs as 45000.0.
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            const double number = sqlite3_column_double(stmt, column);
            // The double's raw bytes in host order, the same layout BindStored copies back out
            // with memcpy.
            return row.AddBytes(reinterpret_cast<const char*>(&number), sizeof number);
        }
        break;
    case FieldType::Graphic:
        if (storage == SQLITE_BLOB) {
            const void* data = sqlite3_column_blob(stmt, column);
            return row.AddBytes(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column));
        }
        break;
    // Integer and AutoInc have no case above, so they always reach the general conversion.
    default:
        break;
    }
    // Reached on a storage-class mismatch or an over-long String. A StoreError thrown by Coerce is
    // turned into a FileError by Load.
    row.AddValue(FieldValues::Coerce(ColumnValue(stmt, column), field), field.type);
}

// Binds a stored value from its packed bytes, which stay put while the file is written.
int BindStored(sqlite3_stmt* stmt, int parameter, RowStore::Bytes value, FieldType type) {
    // A null data pointer stands for a null value. Otherwise the bytes are read per field type:
    // Boolean from its first byte, Integer and AutoInc as a qint32, DateTime as a double.
    if (!value.data)
        return sqlite3_bind_null(stmt, parameter);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return sqlite3_bind_text(stmt, parameter, value.data, value.size, SQLITE_STATIC);
    case FieldType::Boolean:
        return sqlite3_bind_int(stmt, parameter, value.data[0] != 0 ? 1 : 0);
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint32 number;
        // memcpy reads the number without needing the packed bytes to be aligned.
        std::memcpy(&number, value.data, sizeof number);
        return sqlite3_bind_int64(stmt, parameter, number);
    }
    case FieldType::DateTime: {
        double number;
        std::memcpy(&number, value.data, sizeof number);
        return sqlite3_bind_double(stmt, parameter, number);
    }
    case FieldType::Graphic:
        return sqlite3_bind_blob(stmt, parameter, value.data, value.size, SQLITE_STATIC);
    }
    return SQLITE_MISUSE;
}

// Keeps the order of def.fields but drops calculated fields. Column and parameter indexes in Load
// and WriteRows count through this list, not through def.fields.
std::vector<FieldDef> StoredFields(const TableDef& def) {
    std::vector<FieldDef> fields;
    for (const FieldDef& field : def.fields)
        if (!field.calculated)
            fields.push_back(field);
    return fields;
}
} // namespace

bool TableFile::IsFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// The companion removals are not checked. The result reports only the data file, and is true as
// well when that file never existed.
bool TableFile::RemoveWithCompanions(const QString& path) {
    QFile::remove(path + QLatin1String("-wal"));
    QFile::remove(path + QLatin1String("-shm"));
    return QFile::remove(path) || !QFile::exists(path);
}

// openFlags lets one routine fsync both a regular file (O_RDONLY) and a folder (O_RDONLY |
// O_DIRECTORY). The descriptor is opened only for the sync and closed at once.
bool TableFile::SyncToDisk(const QString& path, int openFlags) {
    const int fd = ::open(QFile::encodeName(path).constData(), openFlags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void TableFile::SyncFolder(const QString& folder) {
    // The result is dropped: a folder that cannot be synced does not fail the save.
    SyncToDisk(folder, O_RDONLY | O_DIRECTORY);
}

TableFile::TableFile(const QString& path) : m_path(path) {}

TableFile::~TableFile() {
    Release();
}

// sqlite3_close_v2 defers the real close until outstanding statements are finalised. m_walSet is
// cleared because synchronous is a per-connection setting that the next connection must set again.
void TableFile::Release() {
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_walSet = false;
}

// Messages read "path: what", followed by the connection's last SQLite error in parentheses when
// there is one.
void TableFile::Fail(const QString& what) {
    const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    throw FileError(
        QStringLiteral("%1: %2%3")
            .arg(m_path, what,
                 detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
}

// A second call is a no-op, so every entry point calls it before use. Without create, a missing
// file fails here instead of becoming an empty database. On failure SQLite may still hand back a
// handle, so its message is read before Release closes it.
void TableFile::Open(bool create) {
    if (m_db)
        return;
    // One connection per table, used on one thread only: no locking inside SQLite needed.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        Release();
        throw FileError(QStringLiteral("%1: cannot open (%2)").arg(m_path, message));
    }
    // Extended result codes make sqlite3_errmsg report the specific cause rather than the primary
    // code.
    sqlite3_extended_result_codes(m_db, 1);
}

// On failure the SQL text itself becomes the message passed to Fail.
void TableFile::Exec(const QString& sql) {
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(sql);
}

QStringList TableFile::Columns(const QString& tableName) {
    Statement info(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(Quote(tableName)));
    if (!info.Ok())
        Fail(QStringLiteral("not a readable database"));
    QStringList columns;
    int rc;
    while ((rc = sqlite3_step(info.Get())) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 1)));
    if (rc != SQLITE_DONE)
        Fail(QStringLiteral("not a readable database"));
    return columns;
}

// Opens without creating, so a missing file throws. A table with no columns, or one lacking any
// stored field, also fails before a row is read.
qint64 TableFile::Load(const TableDef& def, const RowSink& sink) {
    Open(false);
    const QStringList columns = Columns(def.name);
    if (columns.isEmpty())
        Fail(QStringLiteral("no table %1").arg(def.name));
    const std::vector<FieldDef> fields = StoredFields(def);
    QStringList selected;
    for (const FieldDef& field : fields) {
        if (!columns.contains(field.name))
            Fail(QStringLiteral("table %1 has no field %2").arg(def.name, field.name));
        selected << Quote(field.name);
    }
    // A file without the key column is ordered and keyed by SQLite's rowid instead.
    const QString key = columns.contains(QLatin1String(RowKeyColumn())) ? QLatin1String(RowKeyColumn())
                                                                        : QStringLiteral("rowid");
    // The key is selected after the fields, so it sits at index fields.size(). With 3 stored
    // fields it is column 3, read below for the sink.
    Statement select(m_db, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2")
                               .arg(selected.join(QLatin1Char(',')), key, Quote(def.name)));
    if (!select.Ok())
        Fail(QStringLiteral("cannot read table %1").arg(def.name));
    // One encoder is reused: each row is Reset and refilled, so the sink sees it only for the
    // length of its call.
    RowEncoder row(fields.size());
    int rc;
    while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
        row.Reset();
        try {
            for (size_t i = 0; i < fields.size(); ++i)
                PackColumn(select.Get(), int(i), fields[i], row);
        } catch (const StoreError& error) {
            // The conversion error is rethrown as a FileError carrying this file's path.
            Fail(error.Message());
        }
        sink(sqlite3_column_int64(select.Get(), int(fields.size())), row);
    }
    if (rc != SQLITE_DONE)
        Fail(QStringLiteral("cannot read table %1").arg(def.name));
    // A missing bookkeeping table makes prepare fail. The value then stays 1, just as when no row
    // for the name is stored.
    Statement meta(m_db,
                   QStringLiteral("SELECT value FROM %1 WHERE name = ?").arg(QLatin1String(kStoreTable)));
    qint64 nextAutoInc = 1;
    if (meta.Ok()) {
        sqlite3_bind_text(meta.Get(), 1, kNextAutoInc, -1, SQLITE_STATIC);
        if (sqlite3_step(meta.Get()) == SQLITE_ROW)
            nextAutoInc = sqlite3_column_int64(meta.Get(), 0);
    }
    return nextAutoInc;
}

bool TableFile::NeedsFullWrite(const TableDef& def) {
    // Any failure to open or read the layout below also counts as needing a full write, as does a
    // missing field column or key column.
    if (!IsFile(m_path)) {
        // A connection to a file deleted behind our back would write nowhere, and a log left
        // beside it must not be applied to the new file.
        Release();
        RemoveWithCompanions(m_path);
        return true;
    }
    try {
        Open(false);
        const QStringList columns = Columns(def.name);
        for (const FieldDef& field : StoredFields(def))
            if (!columns.contains(field.name))
                return true;
        return !columns.contains(QLatin1String(RowKeyColumn()));
    } catch (const FileError&) {
        return true;
    }
}

void TableFile::Write(const TableDef& def, const Changes& changes) {
    if (changes.replaceAll)
        WriteWholeFile(def, changes);
    else
        WriteInPlace(def, changes);
}

// A new file is built beside the old one and renamed over it, so a crash leaves either the
// old file (or none) or the complete new one, never a file without our table. Nobody reads the
// new file before the rename, so it is built without a journal (each page written once) and
// synced whole before it takes the old one's place.
void TableFile::WriteWholeFile(const TableDef& def, const Changes& changes) {
    // A leftover scratch file and its companions from an earlier interrupted build are removed
    // first.
    const QString temporary = m_path + QStringLiteral(".new");
    RemoveWithCompanions(temporary);
    {
        TableFile fresh(temporary);
        // m_scratch makes UseDurableJournal switch the journal and syncing off for this
        // connection.
        fresh.m_scratch = true;
        fresh.WriteInPlace(def, changes);
        fresh.Exec("PRAGMA journal_mode=WAL"); // as every data file is kept
        // The scratch connection is closed before the file is synced and renamed over the real
        // one.
        fresh.Release();
    }
    // If the sync fails, only the scratch file is removed, and the old file stays as it was.
    if (!SyncToDisk(temporary, O_RDONLY)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        RemoveWithCompanions(temporary);
        throw FileError(QStringLiteral("%1: cannot write (%2)").arg(m_path, reason));
    }
    // The connection to the old file is closed and its log and shared-memory files are removed
    // before the rename, so the old file's log is never applied to the new one.
    Release();
    QFile::remove(m_path + QLatin1String("-wal"));
    QFile::remove(m_path + QLatin1String("-shm"));
    // rename replaces the target in one step on POSIX, so readers find either the old file or the
    // new one.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        RemoveWithCompanions(temporary);
        throw FileError(QStringLiteral("%1: cannot write (%2)").arg(m_path, reason));
    }
    // Makes the rename itself durable: either at once, or once per folder when the FolderSyncs
    // collecting them ends.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (changes.folderSyncs)
        changes.folderSyncs->Note(folder);
    else
        SyncFolder(folder);
}

FolderSyncs::~FolderSyncs() {
    // Each noted folder is synced once, however many files were renamed into it.
    for (const QString& folder : std::as_const(m_folders))
        TableFile::SyncFolder(folder);
}

void FolderSyncs::Note(const QString& folder) {
    // Duplicates are dropped, so ten tables in one folder cost one folder sync.
    if (!m_folders.contains(folder))
        m_folders << folder;
}

// BEGIN IMMEDIATE takes the write lock before any change. Table creation, rows, removals and the
// auto-increment value then commit together, or a FileError rolls them all back and is rethrown.
void TableFile::WriteInPlace(const TableDef& def, const Changes& changes) {
    Open(true);
    UseDurableJournal();
    Exec("BEGIN IMMEDIATE");
    try {
        // For a full write the table is dropped and recreated, so the file ends with exactly the
        // written rows.
        if (changes.replaceAll)
            CreateTable(def);
        // name is the primary key, so WriteNextAutoInc's INSERT OR REPLACE overwrites the single
        // value instead of adding rows.
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, value)")
                 .arg(QLatin1String(kStoreTable)));
        WriteRows(def, changes);
        WriteNextAutoInc(changes.nextAutoInc);
        Exec("COMMIT");
    } catch (const FileError&) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// WAL commits cost one sync of the log; FULL syncs it at every commit, so a save that
// returned survives a power cut.
void TableFile::UseDurableJournal() {
    // Runs once per connection and is skipped on later saves until Release clears the flag.
    if (m_walSet)
        return;
    if (m_scratch) {
        // No journal and no syncs for the scratch file: nothing reads it before WriteWholeFile
        // syncs it as a whole.
        Exec("PRAGMA journal_mode=OFF");
        Exec("PRAGMA synchronous=OFF");
        m_walSet = true;
        return;
    }
    Statement wal(m_db, QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!wal.Ok() || sqlite3_step(wal.Get()) != SQLITE_ROW)
        Fail(QStringLiteral("cannot set the journal mode"));
    Exec("PRAGMA synchronous=FULL");
    m_walSet = true;
}

// The key column goes last, after the stored fields. As an INTEGER PRIMARY KEY it is SQLite's
// rowid itself, so lookups by key use the table's own order.
void TableFile::CreateTable(const TableDef& def) {
    QStringList columns;
    for (const FieldDef& field : StoredFields(def))
        columns << Quote(field.name) + QLatin1Char(' ') + QLatin1String(ColumnType(field.type));
    columns << QStringLiteral("%1 INTEGER PRIMARY KEY").arg(QLatin1String(RowKeyColumn()));
    Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Quote(def.name)));
    Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Quote(def.name), columns.join(QStringLiteral(", "))));
}

// Parameters 1 to n take the stored fields, and n+1 takes the key. With 3 fields there are 4
// marks, and the key binds to parameter 4.
void TableFile::WriteRows(const TableDef& def, const Changes& changes) {
    const std::vector<FieldDef> fields = StoredFields(def);
    QStringList names, marks;
    for (const FieldDef& field : fields)
        names << Quote(field.name);
    names << QLatin1String(RowKeyColumn());
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    // INSERT OR REPLACE overwrites the row whose key matches, so added and changed rows share one
    // statement.
    Statement upsert(m_db,
                     QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                         .arg(Quote(def.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    Statement remove(
        m_db,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Quote(def.name), QLatin1String(RowKeyColumn())));
    if (!upsert.Ok() || !remove.Ok())
        Fail(QStringLiteral("cannot write table %1").arg(def.name));
    for (const quint32 row : changes.written) {
        // Reset lets the prepared statement run again. Every parameter is rebound for each row, so
        // no stale values carry over.
        sqlite3_reset(upsert.Get());
        for (size_t i = 0; i < fields.size(); ++i)
            BindStored(upsert.Get(), int(i) + 1, changes.rows->RawBytes(row, int(i)), fields[i].type);
        sqlite3_bind_int64(upsert.Get(), int(fields.size()) + 1, changes.rows->Key(row));
        Step(upsert.Get(), def.name);
    }
    // Removals run after the writes, so a key listed in both ends up deleted.
    for (const qint64 key : changes.removals) {
        sqlite3_reset(remove.Get());
        sqlite3_bind_int64(remove.Get(), 1, key);
        Step(remove.Get(), def.name);
    }
}

void TableFile::WriteNextAutoInc(qint64 nextAutoInc) {
    Statement meta(m_db, QStringLiteral("INSERT OR REPLACE INTO %1 (name, value) VALUES (?, ?)")
                             .arg(QLatin1String(kStoreTable)));
    if (!meta.Ok())
        Fail(QStringLiteral("cannot write the store's own table"));
    sqlite3_bind_text(meta.Get(), 1, kNextAutoInc, -1, SQLITE_STATIC);
    sqlite3_bind_int64(meta.Get(), 2, nextAutoInc);
    // The bookkeeping table's name is passed so a failure names it in the message.
    Step(meta.Get(), QLatin1String(kStoreTable));
}

void TableFile::Step(sqlite3_stmt* statement, const QString& tableName) {
    // The statements stepped here return no rows, so anything other than SQLITE_DONE is a failure.
    if (sqlite3_step(statement) != SQLITE_DONE)
        Fail(QStringLiteral("cannot write table %1").arg(tableName));
}

// The key column is removed from the list, so a table holding nothing but the key counts as
// missing.
QStringList TableFile::ColumnNames(const QString& path, const QString& tableName) {
    TableFile file(path);
    file.Open(false);
    QStringList columns = file.Columns(tableName);
    columns.removeAll(QLatin1String(RowKeyColumn()));
    if (columns.isEmpty())
        file.Fail(QStringLiteral("no table %1").arg(tableName));
    return columns;
}

// ColumnNames opens and closes its own connection; a second one is opened here for the rows.
// Values keep their storage class through ColumnValue, with no field definitions applied, and rows
// come in key order, or in rowid order when there is no key column.
std::vector<std::vector<QVariant>> TableFile::ReadRows(const QString& path, const QString& tableName) {
    const QStringList columns = ColumnNames(path, tableName);
    TableFile file(path);
    file.Open(false);
    QStringList quoted;
    for (const QString& column : columns)
        quoted << Quote(column);
    const QString order = file.Columns(tableName).contains(QLatin1String(RowKeyColumn()))
                              ? QLatin1String(RowKeyColumn())
                              : QStringLiteral("rowid");
    Statement select(file.m_db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                    .arg(quoted.join(QLatin1Char(',')), Quote(tableName), order));
    if (!select.Ok())
        file.Fail(QStringLiteral("cannot read table %1").arg(tableName));
    std::vector<std::vector<QVariant>> rows;
    int rc;
    while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
        std::vector<QVariant> row;
        for (int i = 0; i < columns.size(); ++i)
            row.push_back(ColumnValue(select.Get(), i));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        file.Fail(QStringLiteral("cannot read table %1").arg(tableName));
    return rows;
}
