#pragma once

// The stored values of a table's rows, each row packed into one block: a width byte, a null
// bitmap, field end offsets (16-bit, or 32-bit for rows over 64 KB) and the values (texts
// as UTF-8, Booleans as one byte, integers as 4, date-times as 8, pictures as their bytes).
// Rows are numbered in insertion order; a removed row keeps its number (empty) until the
// store is cleared.

#include "store/Schema.h"

#include <QVariant>
#include <memory>
#include <vector>

class RowStore {
public:
    explicit RowStore(std::vector<FieldType> types) : m_types(std::move(types)) {}

    quint32 SlotCount() const { return static_cast<quint32>(m_rows.size()); }
    quint32 LiveCount() const { return m_live; }
    bool Alive(quint32 row) const { return row < m_rows.size() && m_rows[row].data; }
    qint64 Key(quint32 row) const { return m_rows[row].key; }
    QVariant Value(quint32 row, int field) const;
    std::vector<QVariant> Values(quint32 row) const;

    quint32 Append(qint64 key, const std::vector<QVariant>& values);
    void Set(quint32 row, const std::vector<QVariant>& values) { m_rows[row].data = Encode(values); }
    void Kill(quint32 row);
    void Clear();
    void Reserve(size_t rows) { m_rows.reserve(rows); }

private:
    struct Row {
        qint64 key = 0;
        std::unique_ptr<char[]> data; // null once removed
    };
    std::unique_ptr<char[]> Encode(const std::vector<QVariant>& values) const;
    QVariant Decode(const char* data, int field) const;

    std::vector<FieldType> m_types;
    std::vector<Row> m_rows;
    quint32 m_live = 0;
};
