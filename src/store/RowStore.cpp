#include "store/RowStore.h"

#include <QByteArray>
#include <QString>
#include <cstring>

namespace {
int NullBytes(size_t fields) {
    return int((fields + 7) / 8);
}

QByteArray Payload(const QVariant& value, FieldType type) {
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.toString().toUtf8();
    case FieldType::Boolean:
        return QByteArray(1, value.toBool() ? '\1' : '\0');
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const qint32 number = value.toInt();
        return QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
    }
    case FieldType::DateTime: {
        const double number = value.toDouble();
        return QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
    }
    case FieldType::Graphic:
        return value.toByteArray();
    }
    return QByteArray();
}

// Where the end offsets and the values of a packed row start.
struct Layout {
    bool wide;
    const unsigned char* nulls;
    const char* offsets;
    const char* values;

    Layout(const char* data, size_t fields)
        : wide(data[0] != 0), nulls(reinterpret_cast<const unsigned char*>(data + 1)),
          offsets(data + 1 + NullBytes(fields)), values(offsets + fields * (wide ? 4 : 2)) {}

    quint32 End(int field) const {
        if (field < 0)
            return 0;
        if (wide) {
            quint32 end;
            std::memcpy(&end, offsets + field * 4, 4);
            return end;
        }
        quint16 end;
        std::memcpy(&end, offsets + field * 2, 2);
        return end;
    }
    bool IsNull(int field) const { return nulls[field / 8] & (1u << (field % 8)); }
};
} // namespace

std::unique_ptr<char[]> RowStore::Encode(const std::vector<QVariant>& values) const {
    const size_t fields = m_types.size();
    std::vector<QByteArray> payloads(fields);
    size_t total = 0;
    for (size_t i = 0; i < fields; ++i) {
        if (!values[i].isNull())
            payloads[i] = Payload(values[i], m_types[i]);
        total += size_t(payloads[i].size());
    }
    const bool wide = total > 0xFFFF;
    const size_t header = 1 + size_t(NullBytes(fields)) + fields * (wide ? 4 : 2);
    std::unique_ptr<char[]> data(new char[header + total]());
    data[0] = wide ? 1 : 0;
    char* offsets = data.get() + 1 + NullBytes(fields);
    char* out = data.get() + header;
    quint32 end = 0;
    for (size_t i = 0; i < fields; ++i) {
        if (values[i].isNull())
            data[1 + i / 8] = char(data[1 + i / 8] | (1 << (i % 8)));
        std::memcpy(out + end, payloads[i].constData(), size_t(payloads[i].size()));
        end += quint32(payloads[i].size());
        if (wide)
            std::memcpy(offsets + i * 4, &end, 4);
        else {
            const quint16 narrow = quint16(end);
            std::memcpy(offsets + i * 2, &narrow, 2);
        }
    }
    return data;
}

QVariant RowStore::Decode(const char* data, int field) const {
    const Layout layout(data, m_types.size());
    if (layout.IsNull(field))
        return QVariant();
    const quint32 begin = layout.End(field - 1);
    const int size = int(layout.End(field) - begin);
    const char* value = layout.values + begin;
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
    m_rows.push_back(Row{key, Encode(values)});
    ++m_live;
    return SlotCount() - 1;
}

void RowStore::Kill(quint32 row) {
    if (!m_rows[row].data)
        return;
    m_rows[row].data.reset();
    --m_live;
}

void RowStore::Clear() {
    m_rows.clear();
    m_live = 0;
}
