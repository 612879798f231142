#pragma once

// A data file: an SQLite database holding one table named like the in-memory table, whose
// columns are the table's stored fields in order, plus the store's own bookkeeping:
//   column "_attendra_rowkey" (INTEGER PRIMARY KEY): the row's identity, so a save can write
//     only the rows that changed;
//   table "_attendra_store" (name, value): the next auto-increment value.
// Writes run in one transaction in WAL mode with synchronous=FULL: each save is on disk when
// it returns, and a crash leaves the file at the last completed save. A file written whole
// (first save, or a file without our layout) is built beside and renamed over the old one.

#include "store/RowStore.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The folders of files written whole, synced once each when this ends rather than once per
// file: every file is complete on disk before it is renamed into place, so until then each
// is found as it was or as it is now.
class FolderSyncs {
public:
    FolderSyncs() = default;
    ~FolderSyncs();
    FolderSyncs(const FolderSyncs&) = delete;
    FolderSyncs& operator=(const FolderSyncs&) = delete;
    void Note(const QString& folder);

private:
    QStringList m_folders;
};

class TableFile {
public:
    explicit TableFile(const QString& path);
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Receives each row (stored fields, packed) with its identity.
    using RowSink = std::function<void(qint64 key, const RowEncoder& row)>;
    // Reads the whole table row by row and returns the next auto-increment value it stored.
    // Throws FileError when the file cannot be opened, is not a database, or lacks the table
    // or one of its fields, or holds a value of the wrong type.
    qint64 Load(const TableDef& def, const RowSink& sink);

    // Rows are written straight from their packed form, under their keys.
    struct Changes {
        bool replaceAll = false; // the file gets exactly the `written` rows
        const RowStore* rows = nullptr;
        std::vector<quint32> written; // rows of `rows`, added or replaced
        std::vector<qint64> removals;
        qint64 nextAutoInc = 1;
        FolderSyncs* folderSyncs = nullptr; // none: the folder is synced at once
    };
    // True when a save must write every row: no file, or a file without our table layout.
    bool NeedsFullWrite(const TableDef& def);
    // One durable transaction; throws FileError and leaves the file as it was.
    void Write(const TableDef& def, const Changes& changes);

    // Closes the connection (the file can then be renamed or deleted).
    void Release();

    // For the migration: the columns of a table in file order (bookkeeping excluded) and
    // its rows in that order. Throws FileError.
    static QStringList ColumnNames(const QString& path, const QString& tableName);
    static std::vector<std::vector<QVariant>> ReadRows(const QString& path, const QString& tableName);

    // Deletes a data file with its write-ahead log and shared-memory companions; true when
    // the data file is gone.
    static bool RemoveWithCompanions(const QString& path);
    // A data file stands at path (a folder in its place does not count).
    static bool IsFile(const QString& path);

    static const char* RowKeyColumn() { return "_attendra_rowkey"; }
    // fsync of a folder, so the renames in it last.
    static void SyncFolder(const QString& folder);

private:
    void WriteWholeFile(const TableDef& def, const Changes& changes);
    void WriteInPlace(const TableDef& def, const Changes& changes);
    // fsync of a file or folder; false when it could not be done.
    static bool SyncToDisk(const QString& path, int openFlags);
    void Open(bool create);
    void Exec(const QString& sql);
    void UseDurableJournal();
    void CreateTable(const TableDef& def);
    void WriteRows(const TableDef& def, const Changes& changes);
    void WriteNextAutoInc(qint64 nextAutoInc);
    void Step(sqlite3_stmt* statement, const QString& tableName);
    QStringList Columns(const QString& tableName);
    [[noreturn]] void Fail(const QString& what);

    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_walSet = false;  // the journal is set up
    bool m_scratch = false; // a file built beside the real one: no journal, synced by the caller
};
