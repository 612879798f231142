/*
 * Cursor is a movable, filtered and ordered view over shared table rows, and Field reads and
 * writes one column at the cursor's position. Each cursor registers with its TableData for as long
 * as it lives. The visible rows are kept in a View of row numbers that is built lazily by
 * EnsureView; after a change to the filter or order it is dropped or rebuilt. When a single row
 * changes, RowChanged patches the View in place, and m_anchor names the row to stand on at the
 * next rebuild. Editing works on m_buffer: Edit copies the current row, Append starts with nulls,
 * and Post checks uniqueness before it inserts or updates. Moving while a record is pending posts
 * that record first.
 */
#include "store/Cursor.h"

#include "store/StoreError.h"
#include "store/TableData.h"

#include <QStringList>
#include <algorithm>
#include <numeric>

// PositionOf and RowChanged binary-search this list, so it stays in KeyLess order: by the order
// fields, with ties, or no order fields at all, settled by ascending row number.
struct Cursor::View {
    std::vector<quint32> rows; // visible rows in the cursor's order
};

namespace {
// Stands for "no current row" and "no anchor".
constexpr quint32 kNoRow = TableData::kNoRow;
// How many times Post lets onPostError retry a unique-key clash before it throws.
constexpr int kMaxPostRetries = 100;

// A text longer than its field is stored cut; a look-up compares it the same way.
QVariant StoredForm(const QVariant& value, const FieldDef& field) {
    // Only non-null strings of a positive size are cut; for example, with size 5 "Abcdefg" becomes
    // "Abcde". Other values pass through unchanged.
    if (field.type != FieldType::String || field.size <= 0 || value.isNull())
        return value;
    return value.toString().left(field.size);
}

// One stored row seen through the calculation hook, for filters.
class RowRecord : public Record {
public:
    // Values go through RowValue, so a filter also sees calculated fields.
    RowRecord(const TableData& data, quint32 row) : Record(data.Def()), m_data(data), m_row(row) {}
    QVariant Value(int fieldIndex) const override { return m_data.RowValue(m_row, fieldIndex); }

private:
    const TableData& m_data;
    quint32 m_row;
};

// Stored values that are not (or no longer) a row's, for filters.
class StoredRecord : public Record {
public:
    // It holds a reference to the values and must not outlive them; RowChanged uses it to test
    // whether a row's old values passed the filter.
    StoredRecord(const TableData& data, const std::vector<QVariant>& stored)
        : Record(data.Def()), m_data(data), m_stored(stored) {}
    QVariant Value(int fieldIndex) const override { return m_data.CalculatedValue(m_stored, fieldIndex); }

private:
    const TableData& m_data;
    const std::vector<QVariant>& m_stored;
};
} // namespace

// ---- Field ----

const FieldDef& Field::Def() const {
    // Each accessor goes through the cursor, so Field reads the pending buffer while the cursor is
    // editing and the current row otherwise.
    return m_cursor->Def().fields[m_index];
}
QVariant Field::Value() const {
    return m_cursor->CurrentValue(m_index);
}
QString Field::AsString() const {
    return FieldValues::ToString(Value(), Def().type);
}
bool Field::AsBoolean() const {
    return FieldValues::ToBoolean(Value());
}
int Field::AsInteger() const {
    return FieldValues::ToInteger(Value());
}
double Field::AsFloat() const {
    return FieldValues::ToFloat(Value());
}
QByteArray Field::AsBytes() const {
    return Value().toByteArray();
}
// This throws unless the cursor is editing and the field is neither calculated nor AutoInc; the
// value is coerced to the field's type.
void Field::SetValue(const QVariant& value) {
    m_cursor->SetCurrentValue(m_index, value);
}

// ---- Cursor: life ----

Cursor::Cursor(std::shared_ptr<TableData> data) : m_data(std::move(data)) {
    // The shared pointer keeps the rows alive while the cursor lives, and Unregister in the
    // destructor ends the registration.
    m_data->Register(this);
}

Cursor::~Cursor() {
    m_data->Unregister(this);
}

const TableDef& Cursor::Def() const {
    return m_data->Def();
}

// The copy shares the rows, index and direction but not the filter. Whatever this cursor's state,
// the copy is active in Browse on the first record, and its list is built when it is first read.
std::unique_ptr<Cursor> Cursor::Clone() const {
    std::unique_ptr<Cursor> clone(new Cursor(m_data));
    clone->m_indexName = m_indexName;
    clone->m_descending = m_descending;
    clone->m_orderFields = m_orderFields;
    clone->m_state = DataSetState::Browse;
    clone->m_position = 0; // the first record, once the list is built
    clone->m_bof = true;
    clone->m_eof = false;
    return clone;
}

void Cursor::Activate() {
    m_state = DataSetState::Browse;
    // The list is dropped and then rebuilt by MoveTo, which also raises AfterScroll.
    InvalidateView();
    // Nothing can be pending on a cursor that was inactive: no BeforeScroll.
    MoveTo(0);
    ViewChanged(*this);
}

void Cursor::Deactivate() {
    // A pending record is thrown away, not posted.
    m_buffer.clear();
    m_original.clear();
    m_state = DataSetState::Inactive;
    InvalidateView();
    m_position = -1;
    m_bof = m_eof = true;
    ViewChanged(*this);
}

void Cursor::RequireActive() const {
    if (m_state == DataSetState::Inactive)
        throw StoreError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(TableName()));
}

void Cursor::RequireEditing() const {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw StoreError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(TableName()));
}

// Moving while a record is pending posts it first, as data-entry users expect.
void Cursor::CheckBrowseMode() {
    // BeforeScroll is raised before a pending record is posted.
    RequireActive();
    BeforeScroll(*this);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
}

// ---- View ----

void Cursor::InvalidateView() {
    // Unlike DropView, this also forgets the anchor, so the next build keeps the position by
    // number, clamped.
    m_view.reset();
    m_anchor = kNoRow;
}

bool Cursor::RowVisible(quint32 row) const {
    // Dead slots are never visible, and the filter is tested row by row.
    if (!m_data->Rows().Alive(row))
        return false;
    return !m_filtered || m_boundFilter.Matches(RowRecord(*m_data, row));
}

// Both keys are read on every call, so this suits a few comparisons, not a sort.
bool Cursor::LessInOrder(quint32 a, quint32 b) const {
    return KeyLess(OrderKey(a), a, OrderKey(b), b);
}

// Builds the list of visible records when it is missing and keeps the position inside it.
void Cursor::EnsureView() const {
    // It is const so that reading methods such as Eof and RecordCount can build the list, and it
    // writes the position through const_cast. An anchor that is no longer visible leaves the old
    // position, clamped; for example, position 5 in a 3-row list becomes 2, and an empty list
    // gives -1 with Bof and Eof both set.
    if (m_view)
        return;
    RebuildView();
    auto* self = const_cast<Cursor*>(this);
    const auto& rows = m_view->rows;
    if (m_anchor != kNoRow) {
        const auto at = std::find(rows.begin(), rows.end(), m_anchor);
        if (at != rows.end())
            self->m_position = int(at - rows.begin());
        self->m_anchor = kNoRow;
    }
    const int count = int(rows.size());
    self->m_position = count == 0 ? -1 : std::clamp(m_position, 0, count - 1);
    if (count == 0)
        self->m_bof = self->m_eof = true;
}

// The list is rebuilt when next read, standing on the same record if it is still visible.
void Cursor::DropView() {
    if (!m_view)
        return;
    // The anchor is taken before the list goes, because CurrentRow needs the list.
    m_anchor = CurrentRow();
    m_view.reset();
}

// Row numbers no longer mean the same rows, so neither the anchor nor the spare list can be used.
void Cursor::RowsNumberedAfresh() {
    m_anchor = kNoRow;
    m_view.reset();
    m_spareView.reset();
}

void Cursor::BatchEnded() {
    if (Active())
        ViewChanged(*this);
}

bool Cursor::Eof() const {
    // The list is built so that an empty list reports Eof.
    if (Active())
        EnsureView();
    return m_eof;
}

bool Cursor::Bof() const {
    if (Active())
        EnsureView();
    return m_bof;
}

// A copy of the list is stamped with the rows version. If work leaves the version unchanged, the
// next rebuild takes the copy instead of sorting again. DropSpare discards the copy when work
// returns or throws.
void Cursor::KeepViewThrough(const std::function<void()>& work) {
    if (m_view) {
        m_spareView = std::make_unique<View>(*m_view);
        m_spareVersion = m_data->RowsVersion();
    }
    struct DropSpare {
        Cursor* cursor;
        ~DropSpare() { cursor->m_spareView.reset(); }
    } dropSpare{this};
    work();
}

void Cursor::RebuildView() const {
    // The spare is only good if no row has changed since it was copied.
    if (m_spareView && m_spareVersion == m_data->RowsVersion()) {
        m_view = std::move(m_spareView);
        return;
    }
    auto view = std::make_unique<View>();
    view->rows = VisibleRows();
    SortInOrder(view->rows);
    m_view = std::move(view);
}

// The rows the filter lets through, in insertion order; an equality on a field narrows the
// search through that field's look-up index first.
std::vector<quint32> Cursor::VisibleRows() const {
    // Only the first equality on a stored field is used to narrow the search; Find is
    // case-insensitive, and Matches then applies the whole filter exactly. If every equality is on
    // a calculated field, the full scan below runs instead.
    if (m_filtered)
        for (const auto& [name, value] : m_boundFilter.RequiredEqualities()) {
            const int field = Def().FieldIndex(name);
            if (Def().fields[field].calculated)
                continue;
            std::vector<quint32> rows;
            for (const quint32 row : m_data->Find({field}, {value}, true))
                if (m_boundFilter.Matches(RowRecord(*m_data, row)))
                    rows.push_back(row);
            return rows;
        }
    const RowStore& store = m_data->Rows();
    std::vector<quint32> rows;
    rows.reserve(store.LiveCount());
    // Slots are scanned in order, so the rows come out in ascending row number, which is already
    // KeyLess order when there are no order fields.
    for (quint32 row = 0; row < store.SlotCount(); ++row)
        if (RowVisible(row))
            rows.push_back(row);
    return rows;
}

// Reads each row's key once, then sorts by the keys.
void Cursor::SortInOrder(std::vector<quint32>& rows) const {
    if (m_orderFields.empty())
        return;
    // Keys are read and converted once per row, not at every comparison.
    const size_t width = m_orderFields.size();
    std::vector<FieldType> types;
    for (const int field : m_orderFields)
        types.push_back(Def().fields[field].type);
    std::vector<ValueRules::SortValue> keys;
    keys.reserve(rows.size() * width);
    for (const quint32 row : rows)
        for (size_t k = 0; k < width; ++k)
            keys.push_back(ValueRules::ToSortValue(m_data->RowValue(row, m_orderFields[k]), types[k]));
    const auto less = [&](size_t a, size_t b) {
        for (size_t k = 0; k < width; ++k) {
            const int order = ValueRules::Compare(keys[a * width + k], keys[b * width + k], types[k]);
            if (order != 0)
                return m_descending ? order > 0 : order < 0;
        }
        return rows[a] < rows[b];
    };
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), less);
    std::vector<quint32> sorted(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}

// Values come through RowValue, so calculated order fields work.
std::vector<QVariant> Cursor::OrderKey(quint32 row) const {
    std::vector<QVariant> key;
    for (const int field : m_orderFields)
        key.push_back(m_data->RowValue(row, field));
    return key;
}

// The key of values that are not in a row, such as a row's values from before a change.
std::vector<QVariant> Cursor::OrderKeyOf(const std::vector<QVariant>& stored) const {
    std::vector<QVariant> key;
    for (const int field : m_orderFields)
        key.push_back(m_data->CalculatedValue(stored, field));
    return key;
}

// Descending reverses the field comparison but not the tie break: rows 3 and 7 with equal keys
// keep 3 first either way.
bool Cursor::KeyLess(const std::vector<QVariant>& a, quint32 rowA, const std::vector<QVariant>& b,
                     quint32 rowB) const {
    for (size_t k = 0; k < m_orderFields.size(); ++k) {
        const int order = ValueRules::Compare(a[k], b[k], Def().fields[m_orderFields[k]].type);
        if (order != 0)
            return m_descending ? order > 0 : order < 0;
    }
    return rowA < rowB;
}

// This needs a built list and gives -1 when the row is not found where its key places it.
int Cursor::PositionOf(quint32 row, const std::vector<QVariant>& key) const {
    const std::vector<quint32>& rows = m_view->rows;
    if (m_orderFields.empty()) { // in the order the rows were added: by row number
        const auto at = std::lower_bound(rows.begin(), rows.end(), row);
        return at != rows.end() && *at == row ? int(at - rows.begin()) : -1;
    }
    // The row itself may already hold its new values: it is compared by the key given.
    const auto at = std::lower_bound(rows.begin(), rows.end(), row, [&](quint32 element, quint32) {
        // The row itself never counts as smaller, so the search stops on it at the place of the
        // key given, even when the row holds new values but still sits in its old place.
        return element != row && KeyLess(OrderKey(element), element, key, row);
    });
    return at != rows.end() && *at == row ? int(at - rows.begin()) : -1;
}

// Keeps the view in order as rows change, without scanning it: the row's old place is found
// by its old key, its new place by its new key.
void Cursor::RowChanged(quint32 row, const std::vector<QVariant>* old, bool removed) {
    // An inactive cursor has no list to patch; Activate rebuilds it.
    if (m_state == DataSetState::Inactive)
        return;
    if (m_view) {
        std::vector<quint32>& rows = m_view->rows;
        int removedAt = -1;
        if (old && (!m_filtered || m_boundFilter.Matches(StoredRecord(*m_data, *old)))) {
            removedAt = PositionOf(row, OrderKeyOf(*old));
            if (removedAt >= 0)
                rows.erase(rows.begin() + removedAt);
        }
        const bool wasCurrent = removedAt >= 0 && removedAt == m_position;
        if (removedAt >= 0 && removedAt < m_position)
            --m_position;
        int insertedAt = -1;
        if (!removed && RowVisible(row)) {
            const std::vector<QVariant> key = OrderKey(row);
            // upper_bound places the row after every entry that is not greater, which matches
            // KeyLess's row-number tie break.
            const auto at = std::upper_bound(rows.begin(), rows.end(), row, [&](quint32, quint32 element) {
                return KeyLess(key, row, OrderKey(element), element);
            });
            insertedAt = int(at - rows.begin());
            rows.insert(at, row);
            // An insert at or before the current entry pushes the current entry one place right.
            if (!wasCurrent && insertedAt <= m_position)
                ++m_position;
        }
        // A current row that moved is followed to its new place; a current row that vanished
        // leaves the position on the entry that followed it, clamped below to the last entry.
        if (wasCurrent)
            m_position = insertedAt >= 0 ? insertedAt : removedAt;
        m_position = std::min(m_position, int(rows.size()) - 1);
        if (m_position < 0 && !rows.empty())
            m_position = 0;
        if (rows.empty())
            m_bof = m_eof = true;
    }
    // ViewChanged is raised even when no list was built.
    ViewChanged(*this);
}

void Cursor::RowsReplaced() {
    // A pending record is dropped, and an active cursor goes back to Browse on the first row.
    m_buffer.clear();
    m_original.clear();
    InvalidateView();
    m_position = -1;
    m_bof = m_eof = true;
    if (m_state == DataSetState::Inactive)
        return;
    m_state = DataSetState::Browse;
    EnsureView();
    if (!m_view->rows.empty()) {
        m_position = 0;
        m_eof = false;
    }
    ViewChanged(*this);
}

quint32 Cursor::CurrentRow() const {
    // This never builds the list: without one there is no current row.
    if (!m_view || m_position < 0 || m_position >= int(m_view->rows.size()))
        return kNoRow;
    return m_view->rows[size_t(m_position)];
}

// ---- Navigation ----

int Cursor::RecordCount() const {
    if (m_state == DataSetState::Inactive)
        return 0;
    EnsureView();
    return int(m_view->rows.size());
}

// The number is one-based, and 0 means an empty list (position -1).
int Cursor::RecNo() const {
    if (m_state == DataSetState::Inactive)
        return 0;
    EnsureView();
    return m_position + 1;
}

// Only this method clamps and raises AfterScroll; it never posts, so moving methods call
// CheckBrowseMode first. Bof is set at the first entry, and Eof only on an empty list.
void Cursor::MoveTo(int position) {
    EnsureView();
    const int count = int(m_view->rows.size());
    m_position = count == 0 ? -1 : std::clamp(position, 0, count - 1);
    m_bof = count == 0 || m_position == 0;
    m_eof = count == 0;
    AfterScroll(*this);
}

void Cursor::First() {
    CheckBrowseMode();
    MoveTo(0);
}

void Cursor::Last() {
    CheckBrowseMode();
    MoveTo(RecordCount() - 1);
    // Eof is set after MoveTo so that it is true on the last record.
    m_eof = true;
}

void Cursor::Next() {
    CheckBrowseMode();
    EnsureView();
    if (m_position + 1 < int(m_view->rows.size())) {
        MoveTo(m_position + 1);
        // Bof is cleared after MoveTo, so Prior onto the first record leaves Bof false; only a
        // further Prior sets it.
        m_bof = false;
    } else {
        // At the last record Next stays where it is and only sets Eof.
        m_eof = true;
    }
}

void Cursor::Prior() {
    CheckBrowseMode();
    if (m_position > 0) {
        MoveTo(m_position - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void Cursor::SetRecNo(int recNo) {
    CheckBrowseMode();
    // recNo is one-based and is clamped to the list.
    MoveTo(recNo - 1);
}

// Callers look up by the same few field lists many times over: each list's names are read once.
const std::vector<int>& Cursor::LocateFields(const QString& keyFields) {
    // Up to 8 lists are kept, and the oldest is dropped first. Names are split on ';' and trimmed,
    // and an unknown name throws through FieldByName. The reference stays valid until a later call
    // adds a list.
    for (const auto& [names, fields] : m_locateFields)
        if (names == keyFields)
            return fields;
    std::vector<int> fields;
    for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(FieldByName(name.trimmed()).Index());
    constexpr size_t kKept = 8;
    if (m_locateFields.size() == kKept)
        m_locateFields.erase(m_locateFields.begin());
    m_locateFields.emplace_back(keyFields, std::move(fields));
    return m_locateFields.back().second;
}

bool Cursor::Locate(const QString& keyFields, const QVariantList& values, LocateMode mode) {
    CheckBrowseMode();
    const std::vector<int>& fields = LocateFields(keyFields);
    if (fields.size() != size_t(values.size()))
        throw StoreError(QStringLiteral("%1: Locate on %2 needs %3 values")
                             .arg(TableName(), keyFields)
                             .arg(fields.size()));
    std::vector<QVariant> keys;
    keys.reserve(fields.size());
    bool anyCalculated = false;
    for (const int index : fields) {
        const FieldDef& field = Def().fields[index];
        anyCalculated = anyCalculated || field.calculated;
        // Search values are cut like stored text so that they compare equal to it.
        keys.push_back(StoredForm(values[int(keys.size())], field));
    }
    const bool caseInsensitive = mode == LocateMode::CaseInsensitive;
    EnsureView();
    const std::vector<quint32>& rows = m_view->rows;
    int position = -1;
    // A calculated field rules out Find, so the list is scanned in order and the first match wins.
    if (anyCalculated) {
        for (size_t i = 0; i < rows.size() && position < 0; ++i) {
            bool equal = true;
            for (size_t k = 0; k < fields.size() && equal; ++k)
                equal = ValueRules::Equal(ValueAt(int(i), fields[k]), keys[k], Def().fields[fields[k]].type,
                                          caseInsensitive);
            if (equal)
                position = int(i);
        }
    } else {
        quint32 best = kNoRow;
        // Otherwise Find gives candidates, and the visible one earliest in the cursor's order is
        // chosen, then placed by binary search.
        for (const quint32 row : m_data->Find(fields, keys, caseInsensitive))
            if (RowVisible(row) && (best == kNoRow || LessInOrder(row, best)))
                best = row;
        if (best != kNoRow)
            position = PositionOf(best, OrderKey(best));
    }
    // When nothing is found the position is unchanged, although a pending record has already been
    // posted.
    if (position < 0)
        return false;
    MoveTo(position);
    m_bof = m_eof = false;
    return true;
}

// ---- Filter and ordering ----

void Cursor::SetFilter(const Filter& filter) {
    // This keeps whether filtering is on; ApplyFilter turns it on.
    ChangeFilter(filter, m_filtered);
}

void Cursor::SetFiltered(bool filtered) {
    if (filtered != m_filtered)
        ChangeFilter(m_filter, filtered);
}

void Cursor::ApplyFilter(const Filter& filter) {
    ChangeFilter(filter, true);
}

// The visible records change: the list is rebuilt and the first record becomes current.
void Cursor::ChangeFilter(const Filter& filter, bool filtered) {
    // Binding happens before anything changes, so if it throws the cursor is left as it was.
    Filter bound = filter.Bound(Def());
    m_spareView.reset();
    if (Active())
        CheckBrowseMode();
    // Changing the text of a filter that is off changes no visible rows, so nothing moves.
    const bool visibleChange = filtered || m_filtered;
    // The same filter again selects the same records: the list needs no rebuilding.
    const bool sameRecords = filtered == m_filtered && (!filtered || filter.Text() == m_filter.Text());
    m_filter = filter;
    m_boundFilter = std::move(bound);
    m_filtered = filtered;
    if (!visibleChange || !Active())
        return;
    // With the same records the list is kept, but the cursor still moves to the first record.
    if (!sameRecords)
        InvalidateView();
    MoveTo(0);
    ViewChanged(*this);
}

// An empty name orders rows by row number. An unknown index throws before anything changes, and an
// index defined as descending overrides descending=false.
void Cursor::SetIndexName(const QString& indexName, bool descending) {
    std::vector<int> fields;
    if (!indexName.isEmpty()) {
        const auto& indexes = Def().indexes;
        const auto index = std::find_if(indexes.begin(), indexes.end(),
                                        [&](const IndexDef& def) { return def.name == indexName; });
        if (index == indexes.end())
            throw StoreError(QStringLiteral("%1: Index '%2' not found").arg(TableName(), indexName));
        for (const QString& name : index->fields)
            fields.push_back(Def().FieldIndex(name));
        descending = descending || index->descending;
    }
    if (Active())
        CheckBrowseMode();
    m_spareView.reset();
    // The current row is remembered before the order changes so that the cursor can stay on it; it
    // falls back to the first record.
    const quint32 current = m_view ? CurrentRow() : m_anchor;
    m_indexName = indexName;
    m_descending = descending;
    m_orderFields = std::move(fields);
    if (!Active())
        return;
    InvalidateView();
    EnsureView();
    const auto& rows = m_view->rows;
    const auto at = std::find(rows.begin(), rows.end(), current);
    MoveTo(at == rows.end() ? 0 : int(at - rows.begin()));
    ViewChanged(*this);
}

// ---- Editing ----

void Cursor::Append() {
    CheckBrowseMode();
    // The buffer holds one null per field; afterInsert may fill it.
    m_buffer.assign(size_t(m_data->Rows().FieldCount()), QVariant());
    m_original.clear(); // a new record had no values: OldValue makes them when asked
    m_editRow = kNoRow;
    m_state = DataSetState::Insert;
    m_data->afterInsert(*this);
    AfterScroll(*this);
}

void Cursor::Edit() {
    RequireActive();
    // This does nothing while already editing or inserting.
    if (m_state != DataSetState::Browse)
        return;
    EnsureView();
    const quint32 row = CurrentRow();
    if (row == kNoRow)
        throw StoreError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(TableName()));
    m_editRow = row;
    m_buffer = m_data->Rows().Values(row);
    m_original = m_buffer;
    m_state = DataSetState::Edit;
}

void Cursor::Post() {
    RequireEditing();
    // beforePost runs before the uniqueness check, so its changes are checked too.
    m_data->beforePost(*this);
    // An edited row is left out of the uniqueness check so that it does not clash with itself.
    const quint32 except = m_state == DataSetState::Edit ? m_editRow : kNoRow;
    // onPostError may change the buffer and retry, and the check runs again. Abort throws
    // StoreAbort; Fail, no handler, or more than 100 retries throws the KeyViolation.
    for (int attempt = 0; m_data->UniqueViolation(m_buffer, except); ++attempt) {
        const KeyViolation error;
        const PostErrorAction action =
            m_data->onPostError ? m_data->onPostError(*this, error.Message()) : PostErrorAction::Fail;
        if (action == PostErrorAction::Abort)
            throw StoreAbort();
        if (action == PostErrorAction::Fail || attempt >= kMaxPostRetries)
            throw error;
    }
    const bool inserting = m_state == DataSetState::Insert;
    // The pending state is cleared before the rows change, so the cursor is in Browse when the
    // rows are updated and nothing stays pending if Insert or Update throws.
    std::vector<QVariant> values = std::move(m_buffer);
    m_buffer.clear();
    m_original.clear();
    m_state = DataSetState::Browse;
    const quint32 row = inserting ? m_data->Insert(std::move(values)) : m_editRow;
    if (!inserting)
        m_data->Update(row, std::move(values));
    StandOn(row);
    m_data->afterPost(*this);
}

// A list not built yet is not built just to find the posted record: it is found when the
// list is next read, so posting many records through a fresh cursor costs no sorting.
void Cursor::StandOn(quint32 row) {
    // Without a list, the row becomes the anchor and is placed at the next build.
    if (!m_view) {
        m_anchor = row;
        m_bof = m_eof = false;
        return;
    }
    const int position = PositionOf(row, OrderKey(row));
    // A row the filter hides leaves the position where it was.
    if (position >= 0)
        m_position = position;
    m_bof = m_eof = m_view->rows.empty();
}

void Cursor::Cancel() {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const bool inserting = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_original.clear();
    m_state = DataSetState::Browse;
    // Only cancelling an insert changes the shown record back, so only that case raises
    // AfterScroll.
    if (inserting)
        AfterScroll(*this);
}

void Cursor::Delete() {
    RequireActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    // A pending edit is dropped, and then the stored current row is deleted.
    Cancel();
    EnsureView();
    const quint32 row = CurrentRow();
    if (row == kNoRow)
        throw StoreError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(TableName()));
    m_data->Remove(row);
    // The removal has already moved the position, so MoveTo only clamps it and raises AfterScroll.
    MoveTo(m_position);
}

void Cursor::DeleteAll() {
    RequireActive();
    Cancel();
    EnsureView();
    // The list is copied because removals change it, and only the visible rows are removed.
    const std::vector<quint32> rows = m_view->rows;
    m_data->RemoveRows(rows);
    MoveTo(0);
}

// ---- Fields ----

Field Cursor::FieldByName(const QString& fieldName) {
    const int index = Def().FieldIndex(fieldName);
    if (index < 0)
        throw StoreError(QStringLiteral("%1: Field '%2' not found").arg(TableName(), fieldName));
    return Field(this, index);
}

// While editing, the value comes from the buffer through the calculation hook; on an empty list it
// is null.
QVariant Cursor::CurrentValue(int fieldIndex) const {
    RequireActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_data->CalculatedValue(m_buffer, fieldIndex);
    EnsureView();
    const quint32 row = CurrentRow();
    return row == kNoRow ? QVariant() : m_data->RowValue(row, fieldIndex);
}

// The definition of a field the pending record may be given a value for.
const FieldDef& Cursor::WritableField(int fieldIndex) const {
    RequireEditing();
    const FieldDef& field = Def().fields[fieldIndex];
    if (field.calculated || field.type == FieldType::AutoInc)
        throw StoreError(QStringLiteral("Field '%1' cannot be modified").arg(field.name));
    return field;
}

void Cursor::SetCurrentValue(int fieldIndex, const QVariant& value) {
    m_buffer[size_t(fieldIndex)] = FieldValues::Coerce(value, WritableField(fieldIndex));
}

// The value is stored as given, without coercion; only debug builds assert that it is already in
// coerced form.
void Cursor::SetStoredValue(int fieldIndex, QVariant value) {
    [[maybe_unused]] const FieldDef& field = WritableField(fieldIndex);
    Q_ASSERT(value.typeId() == FieldValues::Coerce(value, field).typeId() &&
             value == FieldValues::Coerce(value, field));
    m_buffer[size_t(fieldIndex)] = std::move(value);
}

QVariant Cursor::OldValue(const QString& fieldName) const {
    const int index = Def().FieldIndex(fieldName);
    if (index < 0)
        throw StoreError(QStringLiteral("%1: Field '%2' not found").arg(TableName(), fieldName));
    // An insert has no old values: the fields are calculated from an all-null record. An edit
    // gives the values from when Edit began, and Browse gives the current values.
    if (m_state == DataSetState::Insert)
        return m_data->CalculatedValue(std::vector<QVariant>(m_buffer.size()), index);
    if (m_state == DataSetState::Edit)
        return m_data->CalculatedValue(m_original, index);
    return CurrentValue(index);
}

// The position is zero-based and must be in range; this is asserted only in debug builds.
quint32 Cursor::StoredRowAt(int position) const {
    RequireActive();
    EnsureView();
    Q_ASSERT(position >= 0 && position < int(m_view->rows.size()));
    return m_view->rows[size_t(position)];
}

QVariant Cursor::ValueAt(int position, int fieldIndex) const {
    RequireActive();
    EnsureView();
    // A position outside the list gives a null value; positions are zero-based.
    if (position < 0 || position >= int(m_view->rows.size()))
        return QVariant();
    return m_data->RowValue(m_view->rows[size_t(position)], fieldIndex);
}
