/*
 * Table is the main cursor over a shared TableData that holds the rows, look-ups, notifications
 * and file. Open reads the file into memory once, and a later Open after Close only reactivates.
 * Close and Refresh go through WriteForClose, which saves only when ChangedSinceSave. SaveToFile
 * passes TableFile either every live row or only the changed and removed ones, sorted by row and
 * key.
 */
#include "store/Table.h"

#include "store/StoreError.h"
#include "store/TableData.h"
#include "store/TableFile.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

// The TableData sits behind a shared pointer, so cursors from Clone work on the same rows.
Table::Table(const TableDef& def) : Cursor(std::make_shared<TableData>(def)) {}

Table::~Table() {
    // A destructor must not throw. A failed save here is printed to stderr and then lost, and only
    // StoreError is caught.
    try {
        Close();
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

void Table::SetFileName(const QString& path) {
    // The same path keeps the open file. A new path drops it, and the next Open or save opens a
    // TableFile for that path.
    if (Data().fileName == path)
        return;
    Data().file.reset();
    Data().fileName = path;
}

QString Table::FileName() const {
    return Data().fileName;
}

void Table::Open() {
    if (Active())
        return;
    TableData& data = Data();
    // Rows stay in memory across Close, so only the first Open reads the file.
    if (!data.loaded) {
        if (!data.fileName.isEmpty() && QFile::exists(data.fileName)) {
            if (!data.file)
                data.file = std::make_unique<TableFile>(data.fileName);
            data.BeginLoad();
            try {
                const qint64 nextAutoInc = data.file->Load(
                    data.Def(), [&data](qint64 key, const RowEncoder& row) { data.AddLoadedRow(key, row); });
                data.EndLoad(nextAutoInc);
            } catch (const StoreError&) {
                data.Clear();
                throw;
            }
        } else {
            // With no file name or no file yet, the table starts empty but counts as loaded.
            data.Clear();
        }
        data.loaded = true;
    }
    Activate();
}

void Table::CreateDataSet() {
    Deactivate();
    Data().Clear();
    Data().loaded = true;
    Activate();
}

void Table::Close() {
    if (!Active())
        return;
    // If the write throws, Deactivate is never reached and the table stays open.
    WriteForClose();
    Deactivate();
}

// Editors commit what was typed for the current record; a pending post is dropped.
void Table::WriteForClose() {
    BeforeScroll(*this);
    Cancel();
    if (!Data().fileName.isEmpty() && ChangedSinceSave())
        SaveToFile();
}

void Table::CloseWithoutSaving() {
    Deactivate();
    Data().Clear();
    // Clearing loaded makes the next Open read the file again.
    Data().loaded = false;
    ReleaseFile();
}

void Table::Reopen() {
    KeepViewThrough([this] {
        Close();
        Open();
    });
}

void Table::Refresh() {
    if (!Active())
        return;
    // Stays active and only tells the views to redraw, rather than deactivating and reactivating.
    WriteForClose();
    ViewChanged(*this);
    AfterScroll(*this);
}

bool Table::ChangedSinceSave() const {
    const TableData& data = Data();
    // Also true for an unchanged table whose file is missing, so the first save creates the file.
    return data.loaded &&
           (data.HasChanges() || (!data.fileName.isEmpty() && !TableFile::IsFile(data.fileName)));
}

void Table::SaveToFile(FolderSyncs* folderSyncs) {
    TableData& data = Data();
    // The file name is checked first, so a table without one throws even when nothing changed.
    if (data.fileName.isEmpty())
        throw FileError(QStringLiteral("%1: no file name").arg(TableName()));
    if (!data.loaded || !ChangedSinceSave())
        return;
    if (!data.file)
        data.file = std::make_unique<TableFile>(data.fileName);
    TableFile::Changes changes;
    changes.nextAutoInc = data.NextAutoInc();
    changes.folderSyncs = folderSyncs;
    changes.replaceAll = data.Replaced() || data.file->NeedsFullWrite(data.Def());
    const RowStore& rows = data.Rows();
    changes.rows = &rows;
    if (changes.replaceAll) {
        for (quint32 row = 0; row < rows.SlotCount(); ++row)
            if (rows.Alive(row))
                changes.written.push_back(row);
    } else {
        // Only the changed rows are visited, so a save costs what changed.
        for (const qint64 key : data.changedKeys)
            changes.written.push_back(rows.RowOfKey(key));
        changes.removals.assign(data.removedKeys.begin(), data.removedKeys.end());
        // In key order the file's tree is walked once instead of at random.
        std::sort(changes.written.begin(), changes.written.end());
        std::sort(changes.removals.begin(), changes.removals.end());
    }
    data.file->Write(data.Def(), changes);
    // Runs only after Write returns. If Write throws, the change sets are kept, so a later save
    // writes them again.
    data.MarkSaved();
}

void Table::ReleaseFile() {
    Data().file.reset();
}

void Table::DeleteWhere(const Filter& filter) {
    if (!Active())
        return;
    // Works through a clone, so this cursor's ordering, filter and position stay as they were.
    auto cursor = Clone();
    // The rows go whatever their order: sorting them first would be wasted.
    cursor->SetIndexName(QString());
    cursor->ApplyFilter(filter);
    cursor->DeleteAll();
}

void Table::AddIndex(const IndexDef& index) {
    // An index with the same name is kept even if its fields differ.
    if (HasIndex(index.name))
        return;
    // Every field is checked before anything is added, so a bad index leaves the list unchanged.
    for (const QString& field : index.fields)
        if (Def().FieldIndex(field) < 0)
            throw StoreError(QStringLiteral("%1: Field '%2' not found").arg(TableName(), field));
    Data().MutableDef().indexes.push_back(index);
}

bool Table::HasIndex(const QString& indexName) const {
    for (const IndexDef& index : Def().indexes)
        if (index.name == indexName)
            return true;
    return false;
}

QStringList Table::IndexNames() const {
    QStringList names;
    for (const IndexDef& index : Def().indexes)
        names << index.name;
    return names;
}

void Table::PrepareLookup(const QString& keyFields) {
    std::vector<int> fields;
    // For example, "EventID; CardSN" becomes two trimmed names, and empty parts are skipped.
    for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(FieldByName(name.trimmed()).Index());
    Data().PrepareLookup(fields);
}

Notification<Cursor&>& Table::AfterInsert() {
    return Data().afterInsert;
}
Notification<Cursor&>& Table::BeforePost() {
    return Data().beforePost;
}
Notification<Cursor&>& Table::AfterPost() {
    return Data().afterPost;
}

void Table::SetOnPostError(std::function<PostErrorAction(Cursor&, const QString&)> handler) {
    Data().onPostError = std::move(handler);
}

void Table::SetOnCalcFields(std::function<void(CalcRecord&)> handler) {
    Data().onCalcFields = std::move(handler);
}

ChangeBatch::ChangeBatch(Cursor& table) : m_data(table.Data()) {
    // Batches nest: only the outermost ChangeBatch's end rebuilds the stale look-ups and tells the
    // cursors.
    m_data.BeginBatch();
}

ChangeBatch::~ChangeBatch() {
    m_data.EndBatch();
}
