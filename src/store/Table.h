#pragma once

// One in-memory table: its rows, named orderings, notifications and data file.
//
//   Table events(TableDefinitions::Events());
//   events.SetFileName(folder + "Events.cds");
//   events.Open();                       // whole file into memory; FileError when unreadable
//   events.AfterInsert().Add([](Cursor& c) { c.FieldByName("Modified").SetAsBoolean(false); });
//   events.SetIndexName("Event Date");
//   ...
//   events.SaveToFile();                 // writes only the rows changed since load or save
//   events.Close(); events.Open();       // cheap refresh: writes changes, keeps rows in memory
//
// The table is itself the main cursor (views bind to it); Clone() gives more cursors.
// AfterInsert, BeforePost, AfterPost, the post-error handler and the calculation hook run
// for posts and reads through every cursor of the table; AfterScroll is per cursor. There
// is one calculation hook and one post-error handler per table (setting one replaces it).
// Closing a table drops a pending Edit or Append (post first to keep it).

#include "store/Cursor.h"
#include "store/Record.h"

#include <QStringList>
#include <functional>

enum class PostErrorAction { Fail, Abort, Retry };

class FolderSyncs;

class Table : public Cursor {
public:
    explicit Table(const TableDef& def);
    // Writes a changed table to its file first; a failed write is logged, not raised.
    ~Table() override;

    void SetFileName(const QString& path);
    QString FileName() const;

    // Opens from the file when it exists (read whole into memory), otherwise empty. Once the
    // rows are in memory a later Open after Close only re-applies filter and ordering.
    void Open();
    // Empty table, active, nothing written yet.
    void CreateDataSet();
    // Writes the table to its file when it changed since the last load or save or when the
    // file does not exist yet; then inactive. A failed write throws and leaves it open.
    void Close();
    // Drops the rows without writing anything (start-up that ends after a failed load).
    void CloseWithoutSaving();
    // Close and Open: writes changes, recomputes display-only fields, first record current.
    void Reopen();
    // What a close and reopen that moves back to the same record amounts to, without rebuilding
    // the visible records: editors commit, a pending change is dropped, the changes are written,
    // and the views show the records again. Costs what changed, not the table's size.
    void Refresh();

    // Writes the rows changed since the last load or save in one durable transaction; does
    // nothing when nothing changed and the file exists. Throws FileError. With folderSyncs, a
    // file written whole leaves its folder to be synced when they end.
    void SaveToFile(FolderSyncs* folderSyncs = nullptr);
    bool ChangedSinceSave() const;
    // Releases the data file (closes the SQLite connection) so it can be renamed or deleted.
    void ReleaseFile();

    // Deletes every record the filter lets through, in one step, whatever this cursor shows.
    void DeleteWhere(const Filter& filter);

    // Named orderings: created when missing; the rows stay where they are.
    void AddIndex(const IndexDef& index);
    bool HasIndex(const QString& indexName) const;
    QStringList IndexNames() const;
    // Builds the look-up index for Locate on these fields ("EventID;CardSN") now, so no
    // look-up ever scans; look-ups build it on first use otherwise.
    void PrepareLookup(const QString& keyFields);

    // Table-wide notifications.
    Notification<Cursor&>& AfterInsert();
    Notification<Cursor&>& BeforePost();
    Notification<Cursor&>& AfterPost();
    // Called with the error text when a post fails (key violation); Fail raises the error,
    // Abort ends the post silently (StoreAbort), Retry posts again. Default: Fail.
    void SetOnPostError(std::function<PostErrorAction(Cursor&, const QString&)> handler);
    // Fills the display-only fields of a record when it is read.
    void SetOnCalcFields(std::function<void(CalcRecord&)> handler);

private:
    void WriteForClose();
};

// Many changes to one table in a row (a sync's download): for the length of the scope the
// table's cursors drop their lists instead of placing every changed record, and rebuild them
// once when next read.
class ChangeBatch {
public:
    explicit ChangeBatch(Cursor& table);
    ~ChangeBatch();
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    TableData& m_data;
};
