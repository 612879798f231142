#include "store/RowScan.h"

#include "store/StoreError.h"
#include "store/TableData.h"

#include <algorithm>
#include <cstring>

RowScan::RowScan(const Cursor& table) : m_table(table), m_rows(table.Data().Rows()) {}

int RowScan::StoredField(const char* name) const {
    const int field = m_table.Def().FieldIndex(QLatin1String(name));
    if (field < 0 || field >= m_rows.FieldCount())
        throw StoreError(QStringLiteral("Field '%1' not found").arg(QLatin1String(name)));
    return field;
}

quint32 RowScan::End() const {
    return m_rows.SlotCount();
}

quint32 RowScan::LiveCount() const {
    return m_rows.LiveCount();
}

bool RowScan::Alive(quint32 row) const {
    return m_rows.Alive(row);
}

void RowScan::FetchRow(quint32 row) const {
    m_rows.Prefetch(row);
}

bool RowScan::IsNull(quint32 row, int field) const {
    return !m_rows.RawBytes(row, field).data;
}

QByteArrayView RowScan::Text(quint32 row, int field) const {
    const RowStore::Bytes bytes = m_rows.RawBytes(row, field);
    return QByteArrayView(bytes.data, bytes.size);
}

double RowScan::DateTime(quint32 row, int field) const {
    const RowStore::Bytes bytes = m_rows.RawBytes(row, field);
    double number = 0;
    if (bytes.data)
        std::memcpy(&number, bytes.data, sizeof number);
    return number;
}

bool RowScan::Boolean(quint32 row, int field) const {
    const RowStore::Bytes bytes = m_rows.RawBytes(row, field);
    return bytes.data && bytes.data[0] != 0;
}

FirstRowLookup::FirstRowLookup(const Cursor& table, const QString& keyFields, LocateMode mode)
    : m_data(table.Data()), m_caseInsensitive(mode == LocateMode::CaseInsensitive) {
    for (const QString& name : keyFields.split(QLatin1Char(';'))) {
        const int field = table.Def().FieldIndex(name);
        if (field < 0 || !IsText(table.Def().fields[field].type) || table.Def().fields[field].calculated)
            throw StoreError(QStringLiteral("No stored text field '%1' to look up").arg(name));
        m_fields.push_back(field);
    }
}

std::optional<quint32> FirstRowLookup::Find(std::initializer_list<QByteArrayView> texts,
                                            const std::function<bool(quint32)>& accept) {
    const auto same = [&](const LastFind& last) {
        return std::equal(
            texts.begin(), texts.end(), last.texts.begin(), last.texts.end(),
            [](QByteArrayView a, QByteArrayView b) { return a.data() == b.data() && a.size() == b.size(); });
    };
    if (m_last && same(*m_last))
        return m_last->row;
    const quint32 row = m_data.FirstWithTexts(m_fields, texts, m_caseInsensitive, accept);
    m_last.emplace();
    m_last->texts.append(texts.begin(), qsizetype(texts.size()));
    if (row != TableData::kNoRow)
        m_last->row = row;
    return m_last->row;
}
