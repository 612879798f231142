/*
 * Packs each row into one buffer: a byte telling whether offsets are wide, a null bitmap, the end
 * offset of every field, then the fields' bytes back to back, so field i runs from the end of
 * field i-1 to its own end. RowEncoder builds that buffer a field at a time, and Finish copies it
 * out. RowStore reuses one encoder for every Encode, keeps rows in append order with their keys,
 * and decodes one field at a time from the packed bytes.
 */
#include "store/RowStore.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>

void RowEncoder::Reset() {
    m_payloadSize = 0;
    m_ends.clear();
    // The payload buffer and its room are kept for the next row; only its size and the null bits
    // are cleared.
    m_nulls.assign(RowStore::View::NullBytes(m_fields), 0);
}

char* RowEncoder::Extend(size_t n) {
    if (m_payloadSize + n > m_payloadRoom) {
        // Room at least doubles, plus 256: from empty, asking for 10 bytes gives 256. A returned
        // pointer is invalid after the next call that grows the buffer.
        const size_t room = std::max(m_payloadSize + n, 2 * m_payloadRoom + 256);
        std::unique_ptr<char[]> grown(new char[room]);
        if (m_payloadSize > 0)
            std::memcpy(grown.get(), m_payload.get(), m_payloadSize);
        m_payload = std::move(grown);
        m_payloadRoom = room;
    }
    char* at = m_payload.get() + m_payloadSize;
    m_payloadSize += n;
    return at;
}

void RowEncoder::AddNull() {
    const size_t field = m_ends.size();
    // Field 10 sets bit 2 of byte 1; the end offset repeats the previous one, so a null field
    // takes no bytes.
    m_nulls[field / 8] = static_cast<unsigned char>(m_nulls[field / 8] | (1u << (field % 8)));
    m_ends.push_back(quint32(m_payloadSize));
}

void RowEncoder::AddBytes(const char* data, int size) {
    if (size > 0)
        std::memcpy(Extend(size_t(size)), data, size_t(size));
    m_ends.push_back(quint32(m_payloadSize));
}

// Plain ASCII, most of what is stored, is copied as it is in one pass; anything else is
// converted whole.
void RowEncoder::AddText(const QString& text) {
    // constData, not utf16: a text that refers into a reply would be copied to end it with a null.
    const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
    const size_t size = size_t(text.size());
    char* out = Extend(size);
    char16_t seen = 0;
    for (size_t i = 0; i < size; ++i) {
        seen |= chars[i];
        out[i] = char(chars[i]);
    }
    // If any character reached 0x80, the bytes just written are taken back by shrinking the size,
    // and the text is appended again as UTF-8: "abc" keeps the fast copy, "é" does not.
    if (seen >= 0x80) {
        m_payloadSize -= size;
        const QByteArray utf8 = text.toUtf8();
        return AddBytes(utf8.constData(), int(utf8.size()));
    }
    m_ends.push_back(quint32(m_payloadSize));
}

// A value in its stored form (what a posted record holds; never a null of a type, as the
// conversion to that form makes every null value a plain null) is read where it is.
bool RowEncoder::AddStoredForm(const QVariant& value, FieldType type) {
    // Returns false when the held type does not suit the field, and for a null QVariant, whose
    // type is unknown, so that AddValue converts the value or marks it null.
    const void* held = value.constData();
    switch (value.typeId()) {
    case QMetaType::QString:
        if (type != FieldType::String && type != FieldType::Memo)
            return false;
        AddText(*static_cast<const QString*>(held));
        return true;
    case QMetaType::Bool:
        if (type != FieldType::Boolean)
            return false;
        // Booleans take one byte, 1 or 0; integers take four bytes and date-times eight, copied in
        // host byte order.
        AddBytes(*static_cast<const bool*>(held) ? "\1" : "\0", 1);
        return true;
    case QMetaType::Int:
        if (type != FieldType::Integer && type != FieldType::AutoInc)
            return false;
        AddBytes(static_cast<const char*>(held), sizeof(qint32));
        return true;
    case QMetaType::Double:
        if (type != FieldType::DateTime)
            return false;
        AddBytes(static_cast<const char*>(held), sizeof(double));
        return true;
    default:
        return false;
    }
}

void RowEncoder::AddValue(const QVariant& value, FieldType type) {
    if (AddStoredForm(value, type))
        return;
    if (value.isNull())
        return AddNull();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return AddText(value.toString());
    case FieldType::Boolean: {
        const char flag = value.toBool() ? 1 : 0;
        return AddBytes(&flag, 1);
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const qint32 number = value.toInt();
        return AddBytes(reinterpret_cast<const char*>(&number), sizeof number);
    }
    case FieldType::DateTime: {
        const double number = value.toDouble();
        return AddBytes(reinterpret_cast<const char*>(&number), sizeof number);
    }
    case FieldType::Graphic: {
        const QByteArray bytes = value.toByteArray();
        return AddBytes(bytes.constData(), int(bytes.size()));
    }
    }
}

std::unique_ptr<char[]> RowEncoder::Finish() const {
    const size_t fields = m_ends.size();
    // An end offset can be as large as the payload, so offsets are 16-bit unless the payload
    // passes 65,535 bytes: 70,000 payload bytes give 4-byte offsets.
    const bool wide = m_payloadSize > 0xFFFF;
    const size_t nullBytes = m_nulls.size();
    const size_t header = 1 + nullBytes + fields * (wide ? 4 : 2);
    std::unique_ptr<char[]> data(new char[header + m_payloadSize]);
    data[0] = wide ? 1 : 0;
    std::memcpy(data.get() + 1, m_nulls.data(), nullBytes);
    char* offsets = data.get() + 1 + nullBytes;
    for (size_t i = 0; i < fields; ++i) {
        if (wide)
            std::memcpy(offsets + i * 4, &m_ends[i], 4);
        else {
            const quint16 narrow = quint16(m_ends[i]);
            std::memcpy(offsets + i * 2, &narrow, 2);
        }
    }
    if (m_payloadSize > 0)
        std::memcpy(data.get() + header, m_payload.get(), m_payloadSize);
    return data;
}

std::unique_ptr<char[]> RowStore::Encode(const std::vector<QVariant>& values) const {
    // One encoder serves every call on this store, so Encode calls on the same store must not
    // overlap; values needs an entry for each field type.
    m_encoder.Reset();
    for (size_t i = 0; i < m_types.size(); ++i)
        m_encoder.AddValue(values[i], m_types[i]);
    return m_encoder.Finish();
}

QVariant RowStore::Decode(const char* data, int field) const {
    const Bytes bytes = View(data, m_types.size()).Field(field);
    if (!bytes.data)
        return QVariant();
    const int size = bytes.size;
    const char* value = bytes.data;
    switch (m_types[size_t(field)]) {
    case FieldType::String:
    case FieldType::Memo:
        return QString::fromUtf8(value, size);
    case FieldType::Boolean:
        return value[0] != 0;
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint32 number;
        std::memcpy(&number, value, sizeof number);
        return number;
    }
    case FieldType::DateTime: {
        double number;
        std::memcpy(&number, value, sizeof number);
        return number;
    }
    case FieldType::Graphic:
        return QByteArray(value, size);
    }
    // Reached only for a type outside the listed enumerators.
    return QVariant();
}

QVariant RowStore::Value(quint32 row, int field) const {
    return Decode(m_rows[row].data.get(), field);
}

std::vector<QVariant> RowStore::Values(quint32 row) const {
    std::vector<QVariant> values(m_types.size());
    for (size_t i = 0; i < m_types.size(); ++i)
        values[i] = Decode(m_rows[row].data.get(), int(i));
    return values;
}

quint32 RowStore::Append(qint64 key, const std::vector<QVariant>& values) {
    return Append(key, Encode(values));
}

quint32 RowStore::Append(qint64 key, std::unique_ptr<char[]> packed) {
    m_rows.push_back(Row{key, std::move(packed)});
    ++m_live;
    // Append only adds at the end, so the new row's number is the last slot.
    return SlotCount() - 1;
}

quint32 RowStore::RowOfKey(qint64 key) const {
    // This binary search holds only while keys were appended in ascending order. It gives the
    // first row whose key is at least the one wanted, or the slot count when there is none; killed
    // rows keep their key and can be returned.
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), key,
                                     [](const Row& row, qint64 wanted) { return row.key < wanted; });
    return quint32(at - m_rows.begin());
}

void RowStore::Kill(quint32 row) {
    // A second Kill of the same row returns here, so the live count drops once; the slot stays so
    // that later row numbers do not shift.
    if (!m_rows[row].data)
        return;
    m_rows[row].data.reset();
    --m_live;
}

void RowStore::Clear() {
    m_rows.clear();
    m_live = 0;
}
