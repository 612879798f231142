#pragma once

// The stored values of a table's rows, each row packed into one block: a width byte, a null
// bitmap, field end offsets (16-bit, or 32-bit for rows over 64 KB) and the values (texts
// as UTF-8, Booleans as one byte, integers as 4, date-times as 8, pictures as their bytes).
// Rows are numbered in insertion order; a removed row keeps its number (empty) until the
// store is cleared.

#include "store/Schema.h"

#include <QVariant>
#include <memory>
#include <string>
#include <vector>

// Packs one row, field by field in order.
class RowEncoder {
public:
    explicit RowEncoder(size_t fields) : m_fields(fields) { Reset(); }
    void Reset();
    void AddNull();
    void AddBytes(const char* data, int size);
    void AddText(const QString& text); // as UTF-8
    // The stored form of a value of the given type (texts UTF-8, numbers native).
    void AddValue(const QVariant& value, FieldType type);
    std::unique_ptr<char[]> Finish() const;

private:
    // Room for n more bytes at the end of the payload, which grows by them; never cleared,
    // as every byte is written before it is read.
    char* Extend(size_t n);

    size_t m_fields;
    std::unique_ptr<char[]> m_payload;
    size_t m_payloadSize = 0;
    size_t m_payloadRoom = 0;
    std::vector<quint32> m_ends;
    std::vector<unsigned char> m_nulls;
};

class RowStore {
public:
    explicit RowStore(std::vector<FieldType> types) : m_types(std::move(types)), m_encoder(m_types.size()) {}

    int FieldCount() const { return int(m_types.size()); }
    quint32 SlotCount() const { return static_cast<quint32>(m_rows.size()); }
    quint32 LiveCount() const { return m_live; }
    bool Alive(quint32 row) const { return row < m_rows.size() && m_rows[row].data; }
    qint64 Key(quint32 row) const { return m_rows[row].key; }
    // Keys grow with row numbers, so a key's row is found by halving.
    quint32 RowOfKey(qint64 key) const;
    QVariant Value(quint32 row, int field) const;
    std::vector<QVariant> Values(quint32 row) const;
    // The packed bytes of a non-null field (data null for a null field); valid until the row changes.
    struct Bytes {
        const char* data = nullptr;
        int size = 0;
    };
    Bytes RawBytes(quint32 row, int field) const;
    // Asks the processor to fetch a row's first bytes now, for a reader that will soon need them.
    void Prefetch(quint32 row) const {
        if (row < m_rows.size() && m_rows[row].data)
            for (int line = 0; line < 3; ++line)
                __builtin_prefetch(m_rows[row].data.get() + line * 64);
    }

    quint32 Append(qint64 key, const std::vector<QVariant>& values);
    quint32 Append(qint64 key, std::unique_ptr<char[]> packed);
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
    mutable RowEncoder m_encoder; // reused, so packing a row allocates only the row
    std::vector<Row> m_rows;
    quint32 m_live = 0;
};
