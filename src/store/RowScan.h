#pragma once

// A table's stored rows read straight from their packed form, in the order they were added:
// no cursor moves, and nothing is decoded that is not asked for. For a report that reads
// every row of a large table once; valid until a row of the table changes.
//
//   RowScan rows(dm.cdsAttendance);
//   const int eventID = rows.StoredField("EventID");
//   for (quint32 row = 0; row < rows.End(); ++row)
//       if (rows.Alive(row) && rows.Text(row, eventID) == wantedUtf8) ...
//
//   FirstRowLookup byCard(dm.cdsInvitations, "EventID;CardSN", LocateMode::Exact);
//   byCard.Find({eventUtf8, cardUtf8}, [](quint32) { return true; })

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class Cursor;
class RowStore;
class TableData;
enum class LocateMode;

class RowScan {
public:
    explicit RowScan(const Cursor& table);

    // The position of a stored field; throws StoreError for an unknown or calculated one.
    int StoredField(const char* name) const;

    quint32 End() const; // row numbers run below this
    quint32 LiveCount() const;
    bool Alive(quint32 row) const;
    // Rows lie scattered over memory: a reader that knows which rows it reads next asks for
    // them a little ahead, so that the waits for memory overlap instead of following one
    // another.
    void FetchRow(quint32 row) const;
    bool IsNull(quint32 row, int field) const;
    // A text field's UTF-8 bytes, empty for null.
    QByteArrayView Text(quint32 row, int field) const;
    // A date-time field's day count (0 for null).
    double DateTime(quint32 row, int field) const;
    // A Boolean field (false for null).
    bool Boolean(quint32 row, int field) const;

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
    // The first row holding the texts, one for each key field, that accept lets through. A
    // line often asks for the same texts twice in a row: the last answer is kept.
    std::optional<quint32> Find(std::initializer_list<QByteArrayView> texts,
                                const std::function<bool(quint32)>& accept);

private:
    TableData& m_data;
    std::vector<int> m_fields;
    bool m_caseInsensitive;
    struct LastFind {
        QVarLengthArray<QByteArrayView, 4> texts; // where they were, not what they held
        std::optional<quint32> row;
    };
    std::optional<LastFind> m_last;
};
