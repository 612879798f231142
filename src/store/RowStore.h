#pragma once

// The stored values of a table's rows. Rows are numbered in insertion order; a removed row
// keeps its number (empty) until the store is cleared.

#include <QVariant>
#include <vector>

class RowStore {
public:
    quint32 SlotCount() const { return static_cast<quint32>(m_rows.size()); }
    quint32 LiveCount() const { return m_live; }
    bool Alive(quint32 row) const { return row < m_rows.size() && m_rows[row].alive; }
    qint64 Key(quint32 row) const { return m_rows[row].key; }
    QVariant Value(quint32 row, int field) const { return m_rows[row].values[field]; }
    const std::vector<QVariant>& Values(quint32 row) const { return m_rows[row].values; }

    quint32 Append(qint64 key, std::vector<QVariant> values);
    void Set(quint32 row, std::vector<QVariant> values) { m_rows[row].values = std::move(values); }
    void Kill(quint32 row);
    void Clear();
    void Reserve(size_t rows) { m_rows.reserve(rows); }

private:
    struct Row {
        qint64 key = 0;
        bool alive = false;
        std::vector<QVariant> values;
    };
    std::vector<Row> m_rows;
    quint32 m_live = 0;
};
