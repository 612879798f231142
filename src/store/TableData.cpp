#include "store/TableData.h"

#include "store/StoreError.h"
#include "store/TableFile.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {
quint64 Mix(quint64 hash, quint64 component) {
    hash ^= component + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
    return hash * 0x100000001B3ULL;
}

// The value a look-up compares: texts as given (never cut), other types in stored form.
// A value that cannot be read as the field's type matches nothing.
bool WantedValue(const QVariant& value, const FieldDef& field, QVariant* out) {
    if (IsText(field.type) || value.isNull()) {
        *out = value;
        return true;
    }
    try {
        *out = FieldValues::Coerce(value, field);
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

// One record's values for the calculation hook: the stored ones are a row's, read only as the
// hook asks for them, or values not stored yet. wanted: the calculated field the reader asked
// for, or -1 for all of them.
class CalcRecordImpl : public CalcRecord {
public:
    CalcRecordImpl(const TableDef& def, const std::vector<QVariant>& stored, int wanted)
        : CalcRecord(def), m_stored(&stored), m_storedCount(int(stored.size())), m_wanted(wanted),
          m_calculated(def.fields.size() - m_storedCount) {}
    CalcRecordImpl(const TableDef& def, const RowStore& rows, quint32 row, int wanted)
        : CalcRecord(def), m_rows(&rows), m_row(row), m_storedCount(rows.FieldCount()), m_wanted(wanted),
          m_calculated(def.fields.size() - m_storedCount) {}

    QVariant Value(int fieldIndex) const override {
        if (fieldIndex >= m_storedCount)
            return m_calculated[fieldIndex - m_storedCount];
        return m_stored ? (*m_stored)[size_t(fieldIndex)] : m_rows->Value(m_row, fieldIndex);
    }
    bool IsNull(int fieldIndex) const override {
        if (fieldIndex < m_storedCount && m_rows)
            return !m_rows->RawBytes(m_row, fieldIndex).data;
        return Value(fieldIndex).isNull();
    }
    void SetCalculated(int fieldIndex, const QVariant& value) override {
        if (fieldIndex < m_storedCount)
            throw StoreError(
                QStringLiteral("Field '%1' is not a calculated field").arg(Def().fields[fieldIndex].name));
        m_calculated[fieldIndex - m_storedCount] = FieldValues::Coerce(value, Def().fields[fieldIndex]);
    }
    bool Wants(int fieldIndex) const override { return m_wanted < 0 || fieldIndex == m_wanted; }

private:
    const std::vector<QVariant>* m_stored = nullptr;
    const RowStore* m_rows = nullptr;
    quint32 m_row = 0;
    int m_storedCount;
    int m_wanted;
    QVarLengthArray<QVariant, 8> m_calculated;
};

// Texts that compare equal ignoring case hash alike: each code point is folded first. Plain
// ASCII, most of what is stored, is hashed eight bytes at a time.
constexpr quint64 kTextHashSeed = 0xCBF29CE484222325ULL;
constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighBits = kOnes << 7;

quint64 LoadWord(const char* at) {
    quint64 word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

quint64 LoadHalfWord(const char* at) {
    quint32 half;
    std::memcpy(&half, at, sizeof half);
    return half;
}

// A text is read as words: each whole eight bytes but the last, then its last eight bytes
// (overlapping the word before) or, when shorter, its bytes in one word. Only the text's own
// bytes are read, and two texts of one size are cut alike.
quint64 LastWord(const char* at, size_t size) {
    if (size >= 8)
        return LoadWord(at + size - 8);
    if (size >= 4)
        return LoadHalfWord(at) | LoadHalfWord(at + size - 4) << 32;
    quint64 word = 0;
    for (size_t i = 0; i < size; ++i)
        word |= quint64(static_cast<unsigned char>(at[i])) << (8 * i);
    return word;
}

bool IsAscii(const char* data, size_t size) {
    for (size_t i = 0; i + 8 < size; i += 8)
        if (LoadWord(data + i) & kHighBits)
            return false;
    return !(LastWord(data, size) & kHighBits);
}

// Eight ASCII bytes with their capitals made small.
quint64 LowerAsciiWord(quint64 word) {
    // Each byte is below 0x80: with its high bit set, subtracting cannot borrow from the next.
    const quint64 fromA = (word | kHighBits) - kOnes * 'A';
    const quint64 pastZ = (word | kHighBits) - kOnes * ('Z' + 1);
    const quint64 capitals = fromA & ~pastZ & kHighBits;
    return word | capitals >> 2;
}

quint64 MixWord(quint64 hash, quint64 word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
    return hash ^ hash >> 29;
}

quint64 FoldedUtf8Hash(const char* data, int size);

// Folding can make plain ASCII of other letters (the Kelvin sign folds to "k"): such a text
// hashes as the ASCII it folds to.
quint64 FoldedTextHash(QStringView text) {
    const qsizetype size = text.size();
    // Plain ASCII, most of what is looked up (every key a sync posts), is hashed as the bytes
    // a row holds, which the UTF-8 hash folds itself.
    QVarLengthArray<char, 64> narrow(size);
    char16_t seen = 0;
    for (qsizetype i = 0; i < size; ++i) {
        seen |= text.utf16()[i];
        narrow[i] = char(text.utf16()[i]);
    }
    if (seen < 0x80)
        return FoldedUtf8Hash(narrow.constData(), int(size));
    QVarLengthArray<char32_t, 64> folded;
    for (qsizetype i = 0; i < size; ++i) {
        char32_t code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < size && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(char16_t(code), text.at(++i).unicode());
        folded.append(code >= 'A' && code <= 'Z' ? code + 32
                      : code < 0x80              ? code
                                                 : QChar::toCaseFolded(code));
    }
    if (std::all_of(folded.begin(), folded.end(), [](char32_t code) { return code < 0x80; })) {
        const QVarLengthArray<char, 64> ascii(folded.begin(), folded.end());
        return FoldedUtf8Hash(ascii.constData(), int(ascii.size()));
    }
    quint64 hash = kTextHashSeed;
    for (const char32_t code : folded)
        hash = (hash ^ code) * 0x100000001B3ULL;
    return hash;
}

// The same hash straight from UTF-8 bytes; plain ASCII needs no decoding.
quint64 FoldedUtf8Hash(const char* data, int size) {
    const size_t bytes = size_t(size);
    quint64 hash = MixWord(kTextHashSeed, bytes);
    quint64 highBits = 0;
    for (size_t i = 0; i + 8 < bytes; i += 8) {
        const quint64 word = LoadWord(data + i);
        highBits |= word;
        hash = MixWord(hash, LowerAsciiWord(word));
    }
    const quint64 last = LastWord(data, bytes);
    if ((highBits | last) & kHighBits)
        return FoldedTextHash(QString::fromUtf8(data, size));
    return MixWord(hash, LowerAsciiWord(last));
}

// Short texts, most of what is compared, without a call.
bool SameBytes(const char* a, const char* b, size_t size) {
    for (size_t i = 0; i + 8 < size; i += 8)
        if (LoadWord(a + i) != LoadWord(b + i))
            return false;
    return LastWord(a, size) == LastWord(b, size);
}

// Both plain ASCII and of one size.
bool AsciiEqualsIgnoringCase(const char* a, const char* b, size_t size) {
    for (size_t i = 0; i + 8 < size; i += 8)
        if (LowerAsciiWord(LoadWord(a + i)) != LowerAsciiWord(LoadWord(b + i)))
            return false;
    return LowerAsciiWord(LastWord(a, size)) == LowerAsciiWord(LastWord(b, size));
}

char16_t LowerAscii(char16_t c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
}

char16_t UnitAt(QStringView text, qsizetype i) {
    return text.at(i).unicode();
}
char16_t UnitAt(QByteArrayView utf8, qsizetype i) {
    return char16_t(static_cast<unsigned char>(utf8[i]));
}
QStringView Decoded(QStringView text) {
    return text;
}
QString Decoded(QByteArrayView utf8) {
    return QString::fromUtf8(utf8);
}

// A stored text (UTF-8; null reads as "") equals a wanted one (a QString, or UTF-8 bytes) as
// Equal compares texts. Plain ASCII on both sides, most of what is stored, is compared
// without decoding.
template <typename Wanted>
bool StoredTextEquals(RowStore::Bytes stored, const Wanted& wanted, bool caseInsensitive) {
    if (!stored.data)
        return wanted.isEmpty();
    if constexpr (std::is_same_v<Wanted, QByteArrayView>) {
        // The same bytes are the same text in either mode: what most look-ups find. Plain ASCII
        // texts of one size are compared eight bytes at a time.
        const size_t size = size_t(stored.size);
        if (stored.size == wanted.size() && SameBytes(stored.data, wanted.data(), size))
            return true;
        if (IsAscii(stored.data, size) && IsAscii(wanted.data(), size_t(wanted.size())))
            return caseInsensitive && stored.size == wanted.size() &&
                   AsciiEqualsIgnoringCase(stored.data, wanted.data(), size);
    }
    const auto decoded = [&] {
        return QString::fromUtf8(stored.data, stored.size)
                   .compare(Decoded(wanted), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    };
    const auto byteAt = [&](qsizetype i) { return char16_t(static_cast<unsigned char>(stored.data[i])); };
    const qsizetype common = std::min<qsizetype>(stored.size, wanted.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t byte = byteAt(i);
        const char16_t want = UnitAt(wanted, i);
        if (byte >= 0x80 || want >= 0x80)
            return decoded();
        if (byte != want && (!caseInsensitive || LowerAscii(byte) != LowerAscii(want)))
            return false;
    }
    // Alike so far: equal when nothing follows, different when only plain ASCII does.
    for (qsizetype i = common; i < stored.size; ++i)
        if (byteAt(i) >= 0x80)
            return decoded();
    for (qsizetype i = common; i < wanted.size(); ++i)
        if (UnitAt(wanted, i) >= 0x80)
            return decoded();
    return stored.size == wanted.size();
}
} // namespace

namespace ValueRules {
quint64 Hash(const QVariant& value, FieldType type) {
    if (IsText(type))
        return FoldedTextHash(FieldValues::ToString(value, type));
    if (type == FieldType::Boolean)
        return FieldValues::ToBoolean(value) ? 0x51ED27 : 0x2B1A3F;
    if (value.isNull())
        return 0x6C8E9CF5;
    if (type == FieldType::Graphic)
        return qHash(value.toByteArray());
    const double number = FieldValues::ToFloat(value);
    return qHash(number == 0 ? 0.0 : number);
}

bool Equal(const QVariant& stored, const QVariant& wanted, FieldType type, bool caseInsensitive) {
    if (IsText(type))
        return FieldValues::ToString(stored, type)
                   .compare(FieldValues::ToString(wanted, type),
                            caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    if (type == FieldType::Boolean)
        return FieldValues::ToBoolean(stored) == FieldValues::ToBoolean(wanted);
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() == wanted.isNull();
    if (type == FieldType::Graphic)
        return stored.toByteArray() == wanted.toByteArray();
    return FieldValues::ToFloat(stored) == FieldValues::ToFloat(wanted);
}

int Compare(const QVariant& a, const QVariant& b, FieldType type) {
    if (IsText(type))
        return FieldValues::ToString(a, type).compare(FieldValues::ToString(b, type));
    if (type == FieldType::Boolean)
        return int(FieldValues::ToBoolean(a)) - int(FieldValues::ToBoolean(b));
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (type == FieldType::Graphic)
        return a.toByteArray().compare(b.toByteArray());
    const double x = FieldValues::ToFloat(a);
    const double y = FieldValues::ToFloat(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

SortValue ToSortValue(const QVariant& value, FieldType type) {
    SortValue sortable;
    if (IsText(type)) {
        sortable.text = FieldValues::ToString(value, type);
    } else if (type == FieldType::Boolean) {
        sortable.number = FieldValues::ToBoolean(value) ? 1 : 0;
    } else if (value.isNull()) {
        sortable.null = true;
    } else if (type == FieldType::Graphic) {
        sortable.bytes = value.toByteArray();
    } else {
        sortable.number = FieldValues::ToFloat(value);
    }
    return sortable;
}

int Compare(const SortValue& a, const SortValue& b, FieldType type) {
    if (IsText(type))
        return a.text.compare(b.text);
    if (a.null || b.null)
        return int(!a.null) - int(!b.null);
    if (type == FieldType::Graphic)
        return a.bytes.compare(b.bytes);
    return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
}
} // namespace ValueRules

TableData::TableData(const TableDef& def) : m_def(def), m_rows(def.StoredTypes()) {
    for (int i = 0; i < m_def.fields.size(); ++i)
        if (m_def.fields[i].type == FieldType::AutoInc)
            m_autoIncField = i;
}

TableData::~TableData() = default;

quint32 TableData::Insert(std::vector<QVariant> stored) {
    if (m_autoIncField >= 0)
        stored[size_t(m_autoIncField)] = int(m_nextAutoInc++);
    const qint64 key = m_nextKey++;
    const quint32 row = m_rows.Append(key, std::move(stored));
    IndexRow(row);
    changedKeys.insert(key);
    NotifyCursors(row, nullptr, false);
    return row;
}

void TableData::Update(quint32 row, std::vector<QVariant> stored) {
    UnindexRow(row);
    const std::vector<QVariant> old = ValuesForCursors(row);
    m_rows.Set(row, std::move(stored));
    IndexRow(row);
    changedKeys.insert(m_rows.Key(row));
    NotifyCursors(row, &old, false);
}

void TableData::Remove(quint32 row) {
    UnindexRow(row);
    ForgetRow(row);
}

// Drops a row that is no longer in the look-ups.
void TableData::ForgetRow(quint32 row) {
    const qint64 key = m_rows.Key(row);
    changedKeys.remove(key);
    removedKeys.insert(key);
    const std::vector<QVariant> old = ValuesForCursors(row);
    m_rows.Kill(row);
    NotifyCursors(row, &old, true);
}

// Cursors find a changed row's old place by its old values; in a batch they need none.
std::vector<QVariant> TableData::ValuesForCursors(quint32 row) const {
    return m_batchDepth > 0 ? std::vector<QVariant>() : m_rows.Values(row);
}

void TableData::RemoveRows(const std::vector<quint32>& rows) {
    BeginBatch();
    if (rows.size() == m_rows.LiveCount()) {
        // Every row goes (a full sync): the look-ups are emptied at once, not row by row.
        for (auto& entry : m_lookups)
            entry.second.index.Clear();
        removedKeys.reserve(removedKeys.size() + qsizetype(rows.size()));
        for (const quint32 row : rows)
            ForgetRow(row);
        NumberAfresh();
    } else {
        for (const quint32 row : rows)
            Remove(row);
    }
    EndBatch();
}

// With no row left, the rows that come next are numbered from 0 again, so repeated syncs do not
// pile up the numbers of removed rows (and the look-ups' room for them). Not while a record is
// being edited: its row keeps its number until the edit ends.
void TableData::NumberAfresh() {
    for (const Cursor* cursor : std::as_const(m_cursors))
        if (cursor->State() == DataSetState::Edit)
            return;
    m_rows.Clear();
    for (Cursor* cursor : std::as_const(m_cursors))
        cursor->RowsNumberedAfresh();
}

void TableData::BeginBatch() {
    if (m_batchDepth++ == 0 && m_rows.LiveCount() == 0)
        for (auto& entry : m_lookups)
            entry.second.stale = true;
}

void TableData::EndBatch() {
    if (--m_batchDepth > 0)
        return;
    BuildStale();
    TellCursors([](Cursor* cursor) { cursor->BatchEnded(); });
}

void TableData::AddLoadedRow(qint64 key, const RowEncoder& row) {
    const quint32 slot = m_rows.Append(key, row.Finish());
    if (m_autoIncField >= 0)
        m_nextAutoInc =
            std::max<qint64>(m_nextAutoInc, FieldValues::ToInteger(m_rows.Value(slot, m_autoIncField)) + 1);
    m_nextKey = std::max(m_nextKey, key + 1);
}

void TableData::EndLoad(qint64 nextAutoInc) {
    m_nextAutoInc = m_savedAutoInc = std::max(m_nextAutoInc, nextAutoInc);
    for (auto& entry : m_lookups)
        entry.second.stale = true;
    BuildStale();
    NotifyRowsReplaced();
}

void TableData::Clear() {
    m_rows.Clear();
    for (auto& entry : m_lookups)
        entry.second.index.Clear();
    changedKeys.clear();
    removedKeys.clear();
    m_nextKey = 1;
    m_nextAutoInc = m_savedAutoInc = 1;
    NotifyRowsReplaced();
}

void TableData::NotifyRowsReplaced() {
    ++m_rowsVersion;
    TellCursors([](Cursor* cursor) { cursor->RowsReplaced(); });
}

void TableData::MarkSaved() {
    changedKeys.clear();
    removedKeys.clear();
    m_savedAutoInc = m_nextAutoInc;
}

TableData::Lookup& TableData::LookupFor(const std::vector<int>& fields) {
    auto found = m_lookups.find(fields);
    if (found == m_lookups.end()) {
        found = m_lookups.emplace(fields, Lookup()).first;
        found->second.fields = fields;
        found->second.stale = true;
    }
    if (found->second.stale)
        Build({&found->second});
    return found->second;
}

// One row's field hashes, each worked out once however many look-ups share the field (the
// event identifier is in most of them).
class TableData::FieldHashes {
public:
    FieldHashes(const TableData& data, quint32 row)
        : m_data(data), m_row(row), m_hashes(data.Def().fields.size()),
          m_known(data.Def().fields.size(), false) {}
    quint64 operator()(int field) {
        if (!m_known[field]) {
            m_hashes[field] = m_data.FieldHash(m_row, field);
            m_known[field] = true;
        }
        return m_hashes[field];
    }

private:
    const TableData& m_data;
    quint32 m_row;
    QVarLengthArray<quint64, 32> m_hashes;
    QVarLengthArray<bool, 32> m_known;
};

// From the rows as they are now; kept up to date row by row from then on.
void TableData::Build(const std::vector<Lookup*>& lookups) {
    for (Lookup* lookup : lookups) {
        lookup->index.Clear();
        lookup->index.ReserveRows(m_rows.SlotCount());
    }
    for (quint32 row = 0; row < m_rows.SlotCount(); ++row) {
        if (!m_rows.Alive(row))
            continue;
        FieldHashes hashes(*this, row);
        for (Lookup* lookup : lookups)
            lookup->index.Insert(RowHash(*lookup, hashes), row);
    }
    for (Lookup* lookup : lookups)
        lookup->stale = false;
}

void TableData::BuildStale() {
    std::vector<Lookup*> stale;
    for (auto& entry : m_lookups)
        if (entry.second.stale)
            stale.push_back(&entry.second);
    if (!stale.empty())
        Build(stale);
}

void TableData::PrepareLookup(const std::vector<int>& fields) {
    LookupFor(fields);
}

quint64 TableData::FieldHash(quint32 row, int field) const {
    const FieldType type = m_def.fields[field].type;
    const RowStore::Bytes bytes = IsText(type) ? m_rows.RawBytes(row, field) : RowStore::Bytes{};
    return bytes.data ? FoldedUtf8Hash(bytes.data, bytes.size)
                      : ValueRules::Hash(m_rows.Value(row, field), type);
}

quint64 TableData::RowHash(const Lookup& lookup, FieldHashes& fields) {
    quint64 hash = 0xCBF29CE484222325ULL;
    for (const int field : lookup.fields)
        hash = Mix(hash, fields(field));
    return hash;
}

void TableData::IndexRow(quint32 row) {
    FieldHashes hashes(*this, row);
    for (auto& entry : m_lookups)
        if (!entry.second.stale)
            entry.second.index.Insert(RowHash(entry.second, hashes), row);
}

void TableData::UnindexRow(quint32 row) {
    FieldHashes hashes(*this, row);
    for (auto& entry : m_lookups)
        if (!entry.second.stale)
            entry.second.index.Remove(RowHash(entry.second, hashes), row);
}

std::vector<quint32> TableData::Find(const std::vector<int>& fields, const std::vector<QVariant>& values,
                                     bool caseInsensitive, quint32 except) {
    const TableDef& def = m_def;
    std::vector<QVariant> wanted(values.size());
    std::vector<QString> texts(values.size()); // the wanted texts, as text fields compare them
    quint64 hash = 0xCBF29CE484222325ULL;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& field = def.fields[fields[i]];
        if (!WantedValue(values[i], field, &wanted[i]))
            return {};
        if (IsText(field.type))
            texts[i] = FieldValues::ToString(wanted[i], field.type);
        hash = Mix(hash,
                   IsText(field.type) ? FoldedTextHash(texts[i]) : ValueRules::Hash(wanted[i], field.type));
    }
    std::vector<quint32> rows;
    LookupFor(fields).index.ForEach(hash, [&](quint32 row) {
        if (row == except || !m_rows.Alive(row))
            return true;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldType type = def.fields[fields[i]].type;
            if (IsText(type)
                    ? !StoredTextEquals(m_rows.RawBytes(row, fields[i]), texts[i], caseInsensitive)
                    : !ValueRules::Equal(m_rows.Value(row, fields[i]), wanted[i], type, caseInsensitive))
                return true;
        }
        rows.push_back(row);
        return true;
    });
    std::sort(rows.begin(), rows.end());
    return rows;
}

quint64 TableData::TextHash(QByteArrayView utf8) {
    return FoldedUtf8Hash(utf8.data(), int(utf8.size()));
}

quint64 TableData::MixTextHashes(const quint64* hashes, size_t count) {
    quint64 hash = kTextHashSeed;
    for (size_t i = 0; i < count; ++i)
        hash = Mix(hash, hashes[i]);
    return hash;
}

quint32 TableData::FirstWithTexts(const LookupIndex& index, quint64 hash, const std::vector<int>& fields,
                                  const QByteArrayView* texts, bool caseInsensitive,
                                  const std::function<bool(quint32)>& accept) const {
    quint32 first = kNoRow;
    index.ForEach(hash, [&](quint32 row) {
        if (row >= first || !m_rows.Alive(row))
            return true;
        const RowStore::View view = m_rows.ViewOf(row);
        for (size_t i = 0; i < fields.size(); ++i)
            if (!StoredTextEquals(view.Field(fields[i]), texts[i], caseInsensitive))
                return true;
        if (accept(row))
            first = row;
        return true;
    });
    return first;
}

std::vector<TableData::UniqueKey>& TableData::UniqueKeys() {
    if (m_uniqueKeys)
        return *m_uniqueKeys;
    m_uniqueKeys.emplace();
    for (int i = 0; i < m_def.indexes.size(); ++i) {
        const IndexDef& index = m_def.indexes[i];
        if (!index.unique && !index.primary)
            continue;
        std::vector<int> fields;
        bool allText = true;
        for (const QString& name : index.fields) {
            fields.push_back(m_def.FieldIndex(name));
            allText = allText && IsText(m_def.fields[fields.back()].type);
        }
        // The store numbers auto-increment keys itself; they cannot collide.
        if (fields.size() == 1 && m_def.fields[fields[0]].type == FieldType::AutoInc)
            continue;
        m_uniqueKeys->push_back({i, std::move(fields), allText, nullptr});
    }
    return *m_uniqueKeys;
}

const IndexDef* TableData::UniqueViolation(const std::vector<QVariant>& stored, quint32 except) {
    for (UniqueKey& key : UniqueKeys()) {
        std::optional<bool> taken = TextKeyTaken(key, stored, except);
        if (!taken) {
            std::vector<QVariant> values;
            values.reserve(key.fields.size());
            for (const int field : key.fields)
                values.push_back(stored[size_t(field)]);
            taken = !Find(key.fields, values, false, except).empty();
        }
        if (*taken)
            return &m_def.indexes[key.index];
    }
    return nullptr;
}

// Whether another row holds the texts of a key of text fields, compared as Find compares them;
// every record posted is checked, so this one builds nothing. Nothing when a value is not held
// as a text (Find then judges).
std::optional<bool> TableData::TextKeyTaken(UniqueKey& key, const std::vector<QVariant>& stored,
                                            quint32 except) {
    if (!key.allText)
        return std::nullopt;
    QVarLengthArray<QStringView, 8> texts;
    quint64 hash = 0xCBF29CE484222325ULL;
    for (const int field : key.fields) {
        const QVariant& value = stored[size_t(field)];
        if (!value.isNull() && value.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.push_back(value.isNull() ? QStringView()
                                       : QStringView(*static_cast<const QString*>(value.constData())));
        hash = Mix(hash, FoldedTextHash(texts.back()));
    }
    if (!key.lookup)
        key.lookup = &LookupFor(key.fields);
    else if (key.lookup->stale)
        Build({key.lookup});
    bool taken = false;
    key.lookup->index.ForEach(hash, [&](quint32 row) {
        if (row == except || !m_rows.Alive(row))
            return true;
        for (size_t i = 0; i < key.fields.size(); ++i)
            if (!StoredTextEquals(m_rows.RawBytes(row, key.fields[i]), texts[qsizetype(i)], false))
                return true;
        taken = true;
        return false;
    });
    return taken;
}

QVariant TableData::RowValue(quint32 row, int field) const {
    if (!m_def.fields[field].calculated)
        return m_rows.Value(row, field);
    if (!onCalcFields)
        return QVariant();
    CalcRecordImpl record(m_def, m_rows, row, field);
    onCalcFields(record);
    return record.Value(field);
}

QVariant TableData::CalculatedValue(const std::vector<QVariant>& stored, int field) const {
    if (size_t(field) < stored.size())
        return stored[size_t(field)];
    if (!onCalcFields)
        return QVariant();
    CalcRecordImpl record(m_def, stored, field);
    onCalcFields(record);
    return record.Value(field);
}

std::vector<QVariant> TableData::AllValues(const std::vector<QVariant>& stored) const {
    std::vector<QVariant> values = stored;
    if (size_t(m_def.fields.size()) == stored.size())
        return values;
    CalcRecordImpl record(m_def, stored, -1);
    if (onCalcFields)
        onCalcFields(record);
    for (int i = int(stored.size()); i < m_def.fields.size(); ++i)
        values.push_back(record.Value(i));
    return values;
}

void TableData::NotifyCursors(quint32 row, const std::vector<QVariant>* old, bool removed) {
    ++m_rowsVersion;
    if (m_batchDepth > 0) {
        for (Cursor* cursor : std::as_const(m_cursors))
            cursor->DropView();
        return;
    }
    TellCursors([&](Cursor* cursor) { cursor->RowChanged(row, old, removed); });
}
