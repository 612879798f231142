#pragma once

// The shared part of a table: rows, look-up indexes, table-wide notifications and the state
// of its data file. Internal to the store; the program uses Table and Cursor.

#include "store/Cursor.h"
#include "store/LookupIndex.h"
#include "store/Record.h"
#include "store/RowStore.h"
#include "store/Table.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

class TableFile;

class TableData {
public:
    explicit TableData(const TableDef& def);
    ~TableData();

    const TableDef& Def() const { return m_def; }
    TableDef& MutableDef() {
        m_uniqueKeys.reset();
        return m_def;
    }

    // Rows: numbered in insertion order; a removed row's number is never used again
    // while the rows stay in memory.
    const RowStore& Rows() const { return m_rows; }
    quint32 Insert(std::vector<QVariant> stored); // assigns the auto-increment value
    void Update(quint32 row, std::vector<QVariant> stored);
    void Remove(quint32 row);
    void RemoveRows(const std::vector<quint32>& rows);
    // Between these, cursors drop their lists instead of placing each changed row, and are
    // told once at the end: many changes cost one rebuild. Nests. A batch that starts on an
    // empty table (a sync refilling it) also builds the look-ups once at its end, one after
    // another, instead of adding each row to all of them as it comes.
    void BeginBatch();
    void EndBatch();
    // Loading: every row replaced by the file's; keys are the rows' identities in the file.
    void BeginLoad() { Clear(); }
    void AddLoadedRow(qint64 key, const RowEncoder& row);
    void EndLoad(qint64 nextAutoInc);
    void Clear();

    // Rows whose fields equal values (texts compared case-insensitively when asked); no scan
    // once the field set has been looked up before. Excludes row `except`.
    std::vector<quint32> Find(const std::vector<int>& fields, const std::vector<QVariant>& values,
                              bool caseInsensitive, quint32 except = kNoRow);
    // Builds the look-up index of a field set now, so the first look-up does not pay for it.
    void PrepareLookup(const std::vector<int>& fields);
    // The look-up index Find uses for a field set, built now if it is not yet; kept up to date
    // as rows change, and valid as long as the table.
    const LookupIndex& IndexOf(const std::vector<int>& fields) { return LookupFor(fields).index; }
    // The hash a look-up of text fields keeps rows under: each text's own hash, mixed in order.
    static quint64 TextHash(QByteArrayView utf8);
    static quint64 MixTextHashes(const quint64* hashes, size_t count);
    // Among the rows index keeps under hash, the lowest-numbered one whose text fields hold
    // these texts (UTF-8) and that accept lets through; kNoRow when none.
    quint32 FirstWithTexts(const LookupIndex& index, quint64 hash, const std::vector<int>& fields,
                           const QByteArrayView* texts, bool caseInsensitive,
                           const std::function<bool(quint32)>& accept) const;
    // The unique index a record with these values would break, or nullptr.
    const IndexDef* UniqueViolation(const std::vector<QVariant>& stored, quint32 except);

    // A stored or calculated value of a row.
    QVariant RowValue(quint32 row, int field) const;
    // Calculated and stored values of one row or of a pending record.
    QVariant CalculatedValue(const std::vector<QVariant>& stored, int field) const;
    std::vector<QVariant> AllValues(const std::vector<QVariant>& stored) const;

    // Changes whenever a row is added, changed or removed.
    quint64 RowsVersion() const { return m_rowsVersion; }

    void Register(Cursor* cursor) { m_cursors.push_back(cursor); }
    void Unregister(Cursor* cursor) {
        m_cursors.erase(std::remove(m_cursors.begin(), m_cursors.end(), cursor), m_cursors.end());
    }
    // old: the row's stored values before the change (null for a new row).
    void NotifyCursors(quint32 row, const std::vector<QVariant>* old, bool removed);
    // Every row was replaced (load, clear): cursors start again from the first record.
    void NotifyRowsReplaced();

    Notification<Cursor&> afterInsert;
    Notification<Cursor&> beforePost;
    Notification<Cursor&> afterPost;
    std::function<PostErrorAction(Cursor&, const QString&)> onPostError;
    std::function<void(CalcRecord&)> onCalcFields;

    // File state.
    QString fileName;
    bool loaded = false;
    std::unique_ptr<TableFile> file;
    QSet<qint64> changedKeys;
    QSet<qint64> removedKeys;
    bool AutoIncChanged() const { return m_nextAutoInc != m_savedAutoInc; }
    qint64 NextAutoInc() const { return m_nextAutoInc; }
    void MarkSaved();
    bool HasChanges() const { return !changedKeys.isEmpty() || !removedKeys.isEmpty() || AutoIncChanged(); }
    // Every row is new or changed since the last save, and at least as many were removed (a
    // sync replaced the table): the file is written whole rather than row by row.
    bool Replaced() const {
        return !removedKeys.isEmpty() && quint32(changedKeys.size()) == m_rows.LiveCount() &&
               removedKeys.size() >= changedKeys.size();
    }

    static constexpr quint32 kNoRow = 0xFFFFFFFFu;

private:
    struct Lookup {
        std::vector<int> fields;
        LookupIndex index;
        bool stale = false; // to be built from the rows before its next use
    };
    // A unique ordering's position among the indexes and its fields.
    struct UniqueKey {
        int index;
        std::vector<int> fields;
        bool allText;
        Lookup* lookup; // found at the first check; the look-ups are never dropped
    };
    class FieldHashes;
    Lookup& LookupFor(const std::vector<int>& fields);
    // Builds the look-ups from the rows in one pass over them.
    void Build(const std::vector<Lookup*>& lookups);
    void BuildStale();
    std::vector<UniqueKey>& UniqueKeys();
    std::optional<bool> TextKeyTaken(UniqueKey& key, const std::vector<QVariant>& stored, quint32 except);
    quint64 FieldHash(quint32 row, int field) const;
    static quint64 RowHash(const Lookup& lookup, FieldHashes& fields);
    void IndexRow(quint32 row);
    void UnindexRow(quint32 row);
    void ForgetRow(quint32 row);
    void NumberAfresh();
    std::vector<QVariant> ValuesForCursors(quint32 row) const;

    TableDef m_def;
    RowStore m_rows;
    std::map<std::vector<int>, Lookup> m_lookups;
    std::optional<std::vector<UniqueKey>> m_uniqueKeys; // worked out when first needed
    std::vector<Cursor*> m_cursors;                     // few, and told of every change: a list, not a set
    // Calls tell(cursor) for each cursor, also when one of them comes or goes meanwhile.
    template <typename Tell> void TellCursors(Tell tell) {
        const std::vector<Cursor*> cursors = m_cursors;
        for (Cursor* cursor : cursors)
            if (std::find(m_cursors.begin(), m_cursors.end(), cursor) != m_cursors.end())
                tell(cursor);
    }
    int m_autoIncField = -1;
    qint64 m_nextAutoInc = 1;
    qint64 m_savedAutoInc = 1;
    qint64 m_nextKey = 1;
    int m_batchDepth = 0;
    quint64 m_rowsVersion = 0;
};

// Value rules shared by look-ups, filters and orderings.
namespace ValueRules {
quint64 Hash(const QVariant& value, FieldType type);
bool Equal(const QVariant& stored, const QVariant& wanted, FieldType type, bool caseInsensitive);
int Compare(const QVariant& a, const QVariant& b, FieldType type);

// A value read once into the form its type compares by, so sorting many rows does not
// convert the same value at every comparison. Compares exactly as Compare does.
struct SortValue {
    bool null = false;
    double number = 0;
    QString text;
    QByteArray bytes;
};
SortValue ToSortValue(const QVariant& value, FieldType type);
int Compare(const SortValue& a, const SortValue& b, FieldType type);
} // namespace ValueRules
