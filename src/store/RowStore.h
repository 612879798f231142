#pragma once

// The stored values of a table's rows, each row packed into one block: a width byte, a null
// bitmap, field end offsets (16-bit, or 32-bit for rows over 64 KB) and the values (texts
// as UTF-8, Booleans as one byte, integers as 4, date-times as 8, pictures as their bytes).
// Rows are numbered in insertion order; a removed row keeps its number (empty) until the
// store is cleared.

#include "store/Schema.h"

#include <QVariant>
#include <cstring>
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
    bool AddStoredForm(const QVariant& value, FieldType type);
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
    Bytes RawBytes(quint32 row, int field) const { return ViewOf(row).Field(field); }

    // A packed row taken apart once: where its end offsets and values start.
    class View {
    public:
        View(const char* data, size_t fields)
            : m_wide(data[0] != 0), m_nulls(reinterpret_cast<const unsigned char*>(data + 1)),
              m_offsets(data + 1 + NullBytes(fields)), m_values(m_offsets + fields * (m_wide ? 4 : 2)) {}
        bool IsNull(int field) const { return m_nulls[field / 8] & (1u << (field % 8)); }
        // The end of a field's value among the values; a field's value starts where the one
        // before it ends.
        quint32 End(int field) const {
            if (field < 0)
                return 0;
            if (m_wide)
                return Read<quint32>(m_offsets + field * 4);
            return Read<quint16>(m_offsets + field * 2);
        }
        Bytes Field(int field) const {
            if (IsNull(field))
                return {};
            const quint32 begin = End(field - 1);
            return {m_values + begin, int(End(field) - begin)};
        }
        static size_t NullBytes(size_t fields) { return (fields + 7) / 8; }

    private:
        template <typename Number> static Number Read(const char* at) {
            Number number;
            std::memcpy(&number, at, sizeof number);
            return number;
        }
        bool m_wide;
        const unsigned char* m_nulls;
        const char* m_offsets;
        const char* m_values;
    };
    // The row must be alive.
    View ViewOf(quint32 row) const { return View(m_rows[row].data.get(), m_types.size()); }
    // For a reader that will soon need a row: asks for its entry (where the row lies) now, and,
    // once that has come, for the row's first bytes.
    void PrefetchEntry(quint32 row) const {
        if (row < m_rows.size())
            __builtin_prefetch(&m_rows[row]);
    }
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
