#include "tracking/ListSearch.h"

#include "store/RowScan.h"
#include "store/Table.h"
#include "tracking/CursorListModel.h"

#include <algorithm>
#include <vector>

namespace {
constexpr char16_t AsciiLower(char16_t c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
}

// Letters that carry their accent in themselves, so decomposing leaves them whole.
QString SpeltOut(QChar c) {
    switch (c.unicode()) {
    case 0x00D8: // Ø
    case 0x00F8: // ø
        return QStringLiteral("o");
    case 0x0141: // Ł
    case 0x0142: // ł
        return QStringLiteral("l");
    case 0x0110: // Đ
    case 0x0111: // đ
        return QStringLiteral("d");
    case 0x0131: // ı
        return QStringLiteral("i");
    case 0x00C6: // Æ
    case 0x00E6: // æ
        return QStringLiteral("ae");
    case 0x0152: // Œ
    case 0x0153: // œ
        return QStringLiteral("oe");
    case 0x00DF: // ß
        return QStringLiteral("ss");
    default:
        return QString(c);
    }
}

// Any text, decomposed: marks dropped, the letters above spelt out, lower case.
QString FoldedByDecomposing(const QString& sText) {
    const QString decomposed = sText.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        folded += SpeltOut(c);
    }
    return folded.toLower();
}

// Latin letters are folded from a table made once: the lists hold mostly these, and decomposing
// every name again at each change of a long list would cost more than a keystroke may.
constexpr char16_t kTableEnd = 0x0250;
const std::vector<QString>& LatinFolds() {
    static const std::vector<QString> folds = [] {
        std::vector<QString> table(kTableEnd);
        for (char16_t c = 0; c < kTableEnd; ++c)
            table[c] = FoldedByDecomposing(QString(QChar(c)));
        return table;
    }();
    return folds;
}

// The letter of a two-byte UTF-8 sequence at `in`, or 0 for anything else.
char16_t TwoByteLetter(const uchar* in, const uchar* end) {
    if ((in[0] & 0xE0) != 0xC0 || in + 1 == end || (in[1] & 0xC0) != 0x80)
        return 0;
    const char16_t code = char16_t((in[0] & 0x1F) << 6 | (in[1] & 0x3F));
    return code >= 0x80 ? code : 0; // an overlong form is no letter
}

// Appends a field's UTF-8 text as SearchFolded folds it. Most fields are ASCII and Latin letters:
// those are folded straight from their bytes, without a text of their own.
void AppendFolded(QString& key, QByteArrayView utf8) {
    const std::vector<QString>& folds = LatinFolds();
    const qsizetype start = key.size();
    // ASCII gives a character a byte; a folded Latin letter takes at most three for its two
    // bytes ("¼" gives "1⁄4"), and room is checked before each.
    key.resize(start + utf8.size() * 3 / 2 + 1);
    QChar* const begin = key.data();
    QChar* out = begin + start;
    const uchar* in = reinterpret_cast<const uchar*>(utf8.data());
    const uchar* const end = in + utf8.size();
    while (in < end) {
        if (*in < 0x80) {
            *out++ = QChar(AsciiLower(*in++));
            continue;
        }
        const char16_t letter = TwoByteLetter(in, end);
        if (letter == 0 || letter >= kTableEnd || folds[letter].size() > key.size() - (out - begin)) {
            key.resize(start);
            key += SearchFolded(QString::fromUtf8(utf8));
            return;
        }
        out = std::copy(folds[letter].begin(), folds[letter].end(), out);
        in += 2;
    }
    key.resize(out - begin);
}
} // namespace

QString SearchFolded(const QString& sText) {
    const std::vector<QString>& folds = LatinFolds();
    QString folded;
    folded.reserve(sText.size());
    for (QChar c : sText) {
        const char16_t code = c.unicode();
        if (code < 0x80)
            folded += QChar(AsciiLower(code));
        else if (code < kTableEnd)
            folded += folds[code];
        else
            return FoldedByDecomposing(sText);
    }
    return folded;
}

ListSearchFilter::ListSearchFilter(CursorListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), m_source(source) {
    // Connected before the proxy's own handlers, so rows are never judged by stale texts.
    const auto forget = [this] { ForgetKeys(); };
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(&source, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(&source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(&source, &QAbstractItemModel::dataChanged, this, forget);
    setSourceModel(&source);
    connect(this, &QAbstractItemModel::modelReset, this, &ListSearchFilter::AnnounceCount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ListSearchFilter::AnnounceCount);
    connect(this, &QAbstractItemModel::rowsInserted, this, &ListSearchFilter::AnnounceCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ListSearchFilter::AnnounceCount);
}

void ListSearchFilter::SetSearchFields(const QStringList& fields) {
    m_fieldIndexes.clear();
    for (const QString& field : fields)
        m_fieldIndexes.append(m_source.SourceTable().Def().FieldIndex(field));
    ForgetKeys();
    invalidate();
}

void ListSearchFilter::SetSearchText(const QString& sText) {
    if (sText == m_text)
        return;
    m_text = sText;
    m_words = SearchFolded(sText).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    invalidate();
    AnnounceCount();
}

void ListSearchFilter::SetSuspended(bool bSuspended) {
    if (bSuspended == m_suspended)
        return;
    m_suspended = bSuspended;
    if (Searching()) {
        invalidate();
        AnnounceCount();
    }
}

int ListSearchFilter::AllRows() const {
    return m_source.rowCount();
}

void ListSearchFilter::AnnounceCount() {
    Q_EMIT CountChanged(ShownRows(), AllRows());
}

// Each field is folded on its own: folding never joins or reorders letters across the line
// break between two fields, so the key is the same as the fold of the fields joined.
void ListSearchFilter::BuildKeys() const {
    const Table& table = m_source.SourceTable();
    const RowScan stored(table);
    const int rows = m_source.rowCount();
    m_keys.assign(size_t(rows), QString());
    for (int row = 0; row < rows; ++row) {
        const RowScan::Row fields = stored.AtPosition(row);
        QString& key = m_keys[size_t(row)];
        for (int field : m_fieldIndexes) {
            if (field < 0)
                continue;
            if (stored.IsStoredText(field))
                AppendFolded(key, fields.Text(field));
            else
                key += SearchFolded(table.ValueAt(row, field).toString());
            // Words never reach across two fields.
            key += QLatin1Char('\n');
        }
    }
    m_keysValid = true;
}

bool ListSearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (m_suspended || m_words.isEmpty() || m_fieldIndexes.isEmpty())
        return true;
    if (!m_keysValid)
        BuildKeys();
    if (sourceRow < 0 || size_t(sourceRow) >= m_keys.size())
        return true;
    const QString& key = m_keys[size_t(sourceRow)];
    for (const QString& word : m_words)
        if (!key.contains(word))
            return false;
    return true;
}
