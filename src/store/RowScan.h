#pragma once

// A table's stored rows read straight from their packed form, in the order they were added:
// no cursor moves, and nothing is decoded that is not asked for. For a report that reads
// every row of a large table once; valid until a row of the table changes.
//
//   RowScan rows(dm.cdsAttendance);
//   const int eventID = rows.StoredField("EventID");
//   for (quint32 row = 0; row < rows.End(); ++row)
//       if (rows.Alive(row) && rows.At(row).Text(eventID) == wantedUtf8) ...
//
//   FirstRowLookup byCard(dm.cdsInvitations, "EventID;CardSN", LocateMode::Exact);
//   byCard.Find({eventUtf8, cardUtf8}, [](quint32) { return true; })

#include "store/LookupIndex.h"
#include "store/RowStore.h"

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class Cursor;
class TableData;
enum class LocateMode;

class RowScan {
public:
    explicit RowScan(const Cursor& table);

    // The position of a stored field; throws StoreError for an unknown or calculated one.
    int StoredField(const char* name) const;
    // Whether the field at this position is a stored text field, which Row::Text reads.
    bool IsStoredText(int field) const;

    quint32 End() const { return m_rows.SlotCount(); } // row numbers run below this
    quint32 LiveCount() const { return m_rows.LiveCount(); }
    bool Alive(quint32 row) const { return m_rows.Alive(row); }
    // Rows lie scattered over memory: a reader that knows which rows it reads next asks for
    // them a little ahead, so that the waits for memory overlap instead of following one
    // another.
    void FetchRow(quint32 row) const { m_rows.Prefetch(row); }

    // One live row's stored fields, the row taken apart once for all of them.
    class Row {
    public:
        bool IsNull(int field) const { return m_view.IsNull(field); }
        // A text field's UTF-8 bytes, empty for null.
        QByteArrayView Text(int field) const {
            const RowStore::Bytes bytes = m_view.Field(field);
            return QByteArrayView(bytes.data, bytes.size);
        }
        // A date-time field's day count (0 for null).
        double DateTime(int field) const;
        // A Boolean field (false for null).
        bool Boolean(int field) const {
            const RowStore::Bytes bytes = m_view.Field(field);
            return bytes.data && bytes.data[0] != 0;
        }

    private:
        friend class RowScan;
        explicit Row(RowStore::View view) : m_view(view) {}
        RowStore::View m_view;
    };
    Row At(quint32 row) const { return Row(m_rows.ViewOf(row)); }
    // The row the cursor shows at a 0-based position of its list.
    Row AtPosition(int position) const;

private:
    const Cursor& m_table;
    const RowStore& m_rows;
};

// Locate's look-up among stored rows: the first row added whose text fields hold the given
// texts. It goes through the table's look-up index of those fields, which the table builds
// when first asked and keeps up to date from then on, so a second report pays no build.
class FirstRowLookup {
public:
    // keyFields as Locate names them ("EventID;CardSN"); text fields only.
    FirstRowLookup(const Cursor& table, const QString& keyFields, LocateMode mode);

    // Where the texts are kept in the look-up. A text read from the same place as the time
    // before (an event's identifier on every line) is not hashed again.
    quint64 Hash(std::initializer_list<QByteArrayView> texts);
    // A reader that knows what it looks up next asks for its memory in three steps a few
    // look-ups apart, each once the one before has come, so that the waits overlap instead of
    // following one another: the slot, then the entry of the row the key's list starts at, then
    // that row's bytes.
    void FetchSlot(quint64 hash) const { m_index.PrefetchSlot(hash); }
    quint32 FetchFirstEntry(quint64 hash) const;
    void FetchRowBytes(quint32 row) const { m_rows.Prefetch(row); }

    // The first row holding the texts, one for each key field, that accept lets through.
    std::optional<quint32> Find(std::initializer_list<QByteArrayView> texts,
                                const std::function<bool(quint32)>& accept) {
        return Find(Hash(texts), texts, accept);
    }
    std::optional<quint32> Find(quint64 hash, std::initializer_list<QByteArrayView> texts,
                                const std::function<bool(quint32)>& accept) const;

private:
    const TableData& m_data;
    const RowStore& m_rows;
    std::vector<int> m_fields;
    const LookupIndex& m_index;
    bool m_caseInsensitive;
    // The texts hashed last, told apart by where they are, not by what they hold, and their hashes.
    QVarLengthArray<QByteArrayView, 4> m_hashedTexts;
    QVarLengthArray<quint64, 4> m_textHashes;
};
