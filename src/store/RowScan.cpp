/*
 * RowScan reads a table's RowStore in place and decodes single fields on demand. FirstRowLookup
 * checks its key fields once, takes the table's look-up index for them and hands each search to
 * TableData::FirstWithTexts. Both hold references into the table's data, so neither may outlive
 * it.
 */
#include "store/RowScan.h"

#include "store/StoreError.h"
#include "store/TableData.h"

#include <algorithm>
#include <cstring>

RowScan::RowScan(const Cursor& table) : m_table(table), m_rows(table.Data().Rows()) {}

int RowScan::StoredField(const char* name) const {
    const int field = m_table.Def().FieldIndex(QLatin1String(name));
    // A position at or past the row store's field count is not in the packed rows, so it is
    // rejected like an unknown name.
    if (field < 0 || field >= m_rows.FieldCount())
        throw StoreError(QStringLiteral("Field '%1' not found").arg(QLatin1String(name)));
    return field;
}

bool RowScan::IsStoredText(int field) const {
    return field >= 0 && field < m_rows.FieldCount() && IsText(m_table.Def().fields[field].type);
}

RowScan::Row RowScan::AtPosition(int position) const {
    return At(m_table.StoredRowAt(position));
}

double RowScan::Row::DateTime(int field) const {
    const RowStore::Bytes bytes = m_view.Field(field);
    double number = 0;
    // Copied rather than read through a cast, as a field's bytes sit at any offset in the packed
    // row; a null field leaves 0.
    if (bytes.data)
        std::memcpy(&number, bytes.data, sizeof number);
    return number;
}

namespace {
std::vector<int> KeyFields(const Cursor& table, const QString& keyFields) {
    std::vector<int> fields;
    // "EventID;CardSN" gives two fields in that order, and the texts passed to Hash and Find must
    // follow the same order.
    for (const QString& name : keyFields.split(QLatin1Char(';'))) {
        const int field = table.Def().FieldIndex(name);
        if (field < 0 || !IsText(table.Def().fields[field].type) || table.Def().fields[field].calculated)
            throw StoreError(QStringLiteral("No stored text field '%1' to look up").arg(name));
        fields.push_back(field);
    }
    return fields;
}
} // namespace

// m_index is built from m_fields, which works only because m_fields is declared before m_index in
// the class.
FirstRowLookup::FirstRowLookup(const Cursor& table, const QString& keyFields, LocateMode mode)
    : m_data(table.Data()), m_rows(table.Data().Rows()), m_fields(KeyFields(table, keyFields)),
      m_index(table.Data().IndexOf(m_fields)), m_caseInsensitive(mode == LocateMode::CaseInsensitive),
      m_hashedTexts(qsizetype(m_fields.size())), m_textHashes(qsizetype(m_fields.size())) {
    // Until hashed, each place holds an empty text (the arrays leave plain values unset).
    std::fill(m_hashedTexts.begin(), m_hashedTexts.end(), QByteArrayView());
    std::fill(m_textHashes.begin(), m_textHashes.end(), TableData::TextHash({}));
}

quint64 FirstRowLookup::Hash(std::initializer_list<QByteArrayView> texts) {
    qsizetype i = 0;
    for (const QByteArrayView text : texts) {
        QByteArrayView& hashed = m_hashedTexts[i];
        // Texts are compared by address and length, not content, so the bytes at a place must not
        // change between calls; there is one place per key field, so texts must not outnumber the
        // key fields.
        if (hashed.data() != text.data() || hashed.size() != text.size()) {
            m_textHashes[i] = TableData::TextHash(text);
            hashed = text;
        }
        ++i;
    }
    return TableData::MixTextHashes(m_textHashes.constData(), size_t(i));
}

quint32 FirstRowLookup::FetchFirstEntry(quint64 hash) const {
    // The row is returned so the caller can pass it to FetchRowBytes a few look-ups later.
    const quint32 row = m_index.FirstRow(hash);
    m_rows.PrefetchEntry(row);
    return row;
}

std::optional<quint32> FirstRowLookup::Find(quint64 hash, std::initializer_list<QByteArrayView> texts,
                                            const std::function<bool(quint32)>& accept) const {
    const quint32 row =
        m_data.FirstWithTexts(m_index, hash, m_fields, texts.begin(), m_caseInsensitive, accept);
    return row == TableData::kNoRow ? std::nullopt : std::optional<quint32>(row);
}
