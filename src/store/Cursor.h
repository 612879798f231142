#pragma once

// A cursor: a position, a filter and an ordering over the rows of one table.
//
// The table object (Table, derived from Cursor) is the cursor the views are bound to; Clone()
// gives a second cursor over the same rows with its own position, filter and ordering. Posts
// through any cursor change the shared rows and are seen by every other cursor at once.
//
//   Table& t = dm.cdsAttendance;
//   if (t.Locate("EventID;CardSN", {sEventID, sCardSN}, LocateMode::CaseInsensitive)) {
//       t.Edit();
//       t.FieldByName("UTCCheckOut").SetAsDateTime(now);
//       t.Post();                       // may throw KeyViolation
//   }
//   auto photos = dm.cdsAgentData.Clone();
//   photos->SetFilter(Filter::FieldEquals("CardSN", sCardSN));
//   photos->SetFiltered(true);
//   if (photos->IsEmpty()) photos->Append(); else photos->Edit();
//
// Navigation (First, Next, Locate ...), a changed filter or ordering, Append, Delete and the
// Cancel of an Append run the cursor's AfterScroll handlers. Record numbers are 1-based; RecNo() is 0 when
// nothing is visible. Errors (writing outside Edit/Append, an unknown field, a key violation) throw
// StoreError.

#include "store/Filter.h"
#include "store/Notification.h"
#include "store/Schema.h"

#include <QByteArray>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Cursor;
class TableData;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class LocateMode { CaseInsensitive, Exact };

// One field of the cursor's current record (the pending values while editing).
class Field {
public:
    Field(Cursor* cursor, int fieldIndex) : m_cursor(cursor), m_index(fieldIndex) {}

    const FieldDef& Def() const;
    QString FieldName() const { return Def().name; }
    int Index() const { return m_index; }

    QVariant Value() const; // null QVariant for null
    bool IsNull() const { return Value().isNull(); }
    QString AsString() const;
    bool AsBoolean() const;
    int AsInteger() const;
    double AsFloat() const;
    double AsDateTime() const { return AsFloat(); }
    QByteArray AsBytes() const;

    void SetValue(const QVariant& value); // a null QVariant writes null
    void SetAsString(const QString& value) { SetValue(value); }
    void SetAsBoolean(bool value) { SetValue(value); }
    void SetAsInteger(int value) { SetValue(value); }
    void SetAsFloat(double value) { SetValue(value); }
    void SetAsDateTime(double value) { SetValue(value); }
    void SetAsBytes(const QByteArray& value) { SetValue(value); }
    void Clear() { SetValue(QVariant()); }

private:
    Cursor* m_cursor;
    int m_index;
};

class Cursor {
public:
    virtual ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const TableDef& Def() const;
    QString TableName() const { return Def().name; }
    bool Active() const { return m_state != DataSetState::Inactive; }
    DataSetState State() const { return m_state; }

    // A second cursor over the same rows: active, no filter, this cursor's ordering, on the
    // first record. It runs no AfterScroll handlers of this cursor. Cheap: its list of
    // records is built when first needed, so set its filter before reading it.
    std::unique_ptr<Cursor> Clone() const;

    // Navigation within the visible records (filter applied, in the current ordering).
    void First();
    void Last();
    void Next(); // past the last record: Eof() becomes true, the position stays
    void Prior();
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const;
    void SetRecNo(int recNo);

    // Moves to the first visible record (current ordering) whose fields, named as "A;B",
    // equal the values; a text null equals "". Unfound: the cursor stays, false is returned.
    bool Locate(const QString& keyFields, const QVariantList& values, LocateMode mode);
    bool Locate(const QString& keyField, const QVariant& value, LocateMode mode) {
        return Locate(keyField, QVariantList{value}, mode);
    }

    // The filter applies while Filtered() is true; both may be set while inactive.
    void SetFilter(const Filter& filter);
    const Filter& GetFilter() const { return m_filter; }
    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }
    // SetFilter and SetFiltered(true) in one step, moving to the first record once.
    void ApplyFilter(const Filter& filter);

    // Selects a named ordering of the table (see Table::AddIndex); empty = insertion order.
    void SetIndexName(const QString& indexName, bool descending = false);
    QString IndexName() const { return m_indexName; }
    bool IndexDescending() const { return m_descending; }

    // Append: a new record, the cursor on it, Insert state, the table's AfterInsert runs.
    // Post runs BeforePost, checks unique indexes, stores, runs AfterPost. Cancel drops the
    // pending change. Delete removes the current record.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Deletes every visible record in one step; other cursors rebuild their lists once.
    void DeleteAll();

    Field FieldByName(const QString& fieldName); // throws StoreError for an unknown field
    Field FieldByIndex(int fieldIndex) { return Field(this, fieldIndex); }
    bool FieldExists(const QString& fieldName) const { return Def().FieldIndex(fieldName) >= 0; }
    // The value of the current record before the pending edit (stored value in Browse).
    QVariant OldValue(const QString& fieldName) const;

    // Values of any visible record (0-based position) without moving the cursor; for views.
    // Calculated fields are computed on the way.
    QVariant ValueAt(int position, int fieldIndex) const;
    // The stored row at a visible position, for readers of the stored rows (RowScan).
    quint32 StoredRowAt(int position) const;

    // Handlers of this cursor only.
    // Before the cursor moves, changes its filter or ordering, or appends: editors push what
    // the user typed into the record it still stands on.
    Notification<Cursor&> BeforeScroll;
    Notification<Cursor&> AfterScroll;
    // The visible records, their order or their values changed (views repaint or reset).
    Notification<Cursor&> ViewChanged;

    // For the store's own classes.
    TableData& Data() const { return *m_data; }
    QVariant CurrentValue(int fieldIndex) const;
    void SetCurrentValue(int fieldIndex, const QVariant& value);
    // The same for a value already in the form the field stores (one FieldValues::Coerce
    // returns unchanged), which is taken without converting it: a sync sets a million.
    void SetStoredValue(int fieldIndex, QVariant value);

protected:
    explicit Cursor(std::shared_ptr<TableData> data);
    void Activate();   // becomes active on the first record
    void Deactivate(); // drops a pending change
    // Runs work that deactivates and activates the cursor without touching its rows, filter or
    // ordering (a reopen): the list of visible records is taken up again afterwards instead of
    // being built and sorted anew, unless something did change meanwhile.
    void KeepViewThrough(const std::function<void()>& work);

private:
    friend class TableData;
    struct View;

    void ChangeFilter(const Filter& filter, bool filtered);
    void EnsureView() const;
    void RebuildView() const;
    std::vector<quint32> VisibleRows() const;
    void SortInOrder(std::vector<quint32>& rows) const;
    void InvalidateView();
    // TableData tells every cursor about a changed, inserted or removed row.
    void RowChanged(quint32 row, const std::vector<QVariant>* old, bool removed);
    void RowsReplaced();
    // During a batch of changes (TableData) the list is dropped instead of kept in order.
    void DropView();
    void BatchEnded();
    // Every row is gone and the next ones are numbered from 0: no number kept stands for a row.
    void RowsNumberedAfresh();
    void StandOn(quint32 row);
    void MoveTo(int position); // runs AfterScroll
    void RequireActive() const;
    void CheckBrowseMode();
    void RequireEditing() const;
    const FieldDef& WritableField(int fieldIndex) const;
    quint32 CurrentRow() const;
    bool RowVisible(quint32 row) const;
    bool LessInOrder(quint32 a, quint32 b) const;
    // The ordering's key of a row, or of stored values (a row before its change).
    std::vector<QVariant> OrderKey(quint32 row) const;
    std::vector<QVariant> OrderKeyOf(const std::vector<QVariant>& stored) const;
    bool KeyLess(const std::vector<QVariant>& a, quint32 rowA, const std::vector<QVariant>& b,
                 quint32 rowB) const;
    // Position of a row in the view found by its key; -1 when it is not there.
    int PositionOf(quint32 row, const std::vector<QVariant>& key) const;
    const std::vector<int>& LocateFields(const QString& keyFields);

    std::shared_ptr<TableData> m_data;
    DataSetState m_state = DataSetState::Inactive;
    Filter m_filter;
    Filter m_boundFilter;
    bool m_filtered = false;
    QString m_indexName;
    bool m_descending = false;
    std::vector<int> m_orderFields; // field indexes of the selected ordering

    mutable std::unique_ptr<View> m_view;
    // A copy of the list kept through KeepViewThrough, valid while the rows are at this version.
    mutable std::unique_ptr<View> m_spareView;
    quint64 m_spareVersion = 0;
    int m_position = -1;            // index into the view, -1 when empty
    quint32 m_anchor = 0xFFFFFFFFu; // the row to stand on once the list is rebuilt, or none
    bool m_eof = true;
    bool m_bof = true;

    // The fields of recent Locates, by their names as given.
    std::vector<std::pair<QString, std::vector<int>>> m_locateFields;

    // The pending record of Edit/Insert.
    std::vector<QVariant> m_buffer;
    std::vector<QVariant> m_original;
    quint32 m_editRow = 0;
};
