#include "appearance/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEBom("\xFF\xFE", 2);
const QByteArray kUtf16BEBom("\xFE\xFF", 2);

// The key of a "key=value" line, as a view into the line: the lines are scanned for every key
// looked up, and a value may be megabytes long. Empty when the line holds no key.
QStringView KeyOf(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#') || trimmed.startsWith(u'['))
        return {};
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0)
        return {};
    return trimmed.left(equals).trimmed();
}

QString ValueOf(QStringView line) {
    const QStringView trimmed = line.trimmed();
    return trimmed.mid(trimmed.indexOf(u'=') + 1).trimmed().toString();
}

// The name of the section a header line opens; a null text when the line is no header.
QString SectionName(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return {};
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return {};
    return trimmed.mid(1, close - 1).trimmed().toString();
}

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Decodes; *pbValid turns false when the bytes are not of the encoding.
QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* pbValid = nullptr) {
    // Stateless: a sequence cut off at the end of the bytes is an error, not input still to come.
    // A U+FEFF that starts a line is text: the file's own mark was taken off before.
    QStringDecoder decoder(encoding,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (pbValid && decoder.hasError())
        *pbValid = false;
    return text;
}

// A line's bytes: its text, then its line end (LF, CR LF, CR, or nothing at the end).
struct LineBytes {
    QByteArrayView text;
    QByteArrayView end;
};

// Splits 8-bit text (unit 1) or UTF-16 (unit 2, in the given byte order) into lines.
QList<LineBytes> SplitLines(QByteArrayView bytes, int unit, bool bBigEndian) {
    const auto codeAt = [&](qsizetype at) -> char16_t {
        if (unit == 1)
            return uchar(bytes[at]);
        const uchar first = uchar(bytes[at]), second = uchar(bytes[at + 1]);
        return bBigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    };
    QList<LineBytes> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at + unit <= bytes.size(); at += unit) {
        const char16_t c = codeAt(at);
        if (c != '\n' && c != '\r')
            continue;
        qsizetype endSize = unit;
        if (c == '\r' && at + 2 * unit <= bytes.size() && codeAt(at + unit) == '\n')
            endSize += unit;
        lines.append({bytes.sliced(start, at - start), bytes.sliced(at, endSize)});
        at += endSize - unit;
        start = at + unit;
    }
    if (start < bytes.size())
        lines.append({bytes.sliced(start), {}});
    return lines;
}

QStringConverter::Encoding ConverterOf(IniFile::Encoding encoding) {
    switch (encoding) {
    case IniFile::Encoding::Utf16LEBom:
        return QStringConverter::Utf16LE;
    case IniFile::Encoding::Utf16BEBom:
        return QStringConverter::Utf16BE;
    case IniFile::Encoding::Latin1:
        return QStringConverter::Latin1;
    case IniFile::Encoding::Utf8:
    case IniFile::Encoding::Utf8Bom:
        break;
    }
    return QStringConverter::Utf8;
}

bool FitsLatin1(const QString& sText) {
    for (const QChar c : sText)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// A value spans one line; a line break inside it would split the file's structure.
QString OneLine(QString sValue) {
    return sValue.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}
} // namespace

IniFile IniFile::FromBytes(const QByteArray& bytes) {
    IniFile file;
    if (bytes.startsWith(kUtf16LEBom))
        file.m_encoding = Encoding::Utf16LEBom;
    else if (bytes.startsWith(kUtf16BEBom))
        file.m_encoding = Encoding::Utf16BEBom;
    else if (bytes.startsWith(kUtf8Bom))
        file.m_encoding = Encoding::Utf8Bom;
    file.m_bom = file.m_encoding == Encoding::Utf8Bom ? kUtf8Bom
                 : file.IsUtf16()                     ? bytes.left(2)
                                                      : QByteArray();
    // Split before decoding, so a long value is copied once.
    const QList<LineBytes> lines =
        SplitLines(QByteArrayView(bytes).sliced(file.m_bom.size()), file.IsUtf16() ? 2 : 1,
                   file.m_encoding == Encoding::Utf16BEBom);
    const QStringConverter::Encoding encoding = ConverterOf(file.m_encoding);
    bool bValid = true;
    for (const LineBytes& line : lines)
        file.m_lines.append(
            {Decode(encoding, line.text, &bValid), Decode(encoding, line.end), line.text.toByteArray()});
    if (!bValid && file.m_encoding == Encoding::Utf8) {
        file.m_encoding = Encoding::Latin1;
        for (Line& line : file.m_lines)
            line.text = QString::fromLatin1(line.bytes);
    }
    // The first line break tells the file's kind.
    if (!file.m_lines.isEmpty() && !file.m_lines.first().end.isEmpty())
        file.m_newline = file.m_lines.first().end;
    return file;
}

QByteArray IniFile::ToBytes() const {
    QStringConverter::Encoding encoding = ConverterOf(m_encoding);
    // A Latin-1 file that gained other characters is written anew as UTF-8.
    const bool bAnew = m_encoding == Encoding::Latin1 &&
                       !std::all_of(m_lines.cbegin(), m_lines.cend(),
                                    [](const Line& line) { return FitsLatin1(line.text); });
    if (bAnew)
        encoding = QStringConverter::Utf8;
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    // Into one buffer: a value may be megabytes long.
    qsizetype size = m_bom.size();
    for (const Line& line : m_lines)
        size += (line.bytes.isEmpty() ? line.text.size() * 3 : line.bytes.size()) + 4;
    QByteArray bytes;
    bytes.reserve(size);
    bytes += m_bom;
    for (const Line& line : m_lines) {
        if (line.bytes.isEmpty() || bAnew)
            bytes += encoder.encode(line.text);
        else
            bytes += line.bytes;
        bytes += encoder.encode(line.end);
    }
    return bytes;
}

bool IniFile::IsUtf16() const {
    return m_encoding == Encoding::Utf16LEBom || m_encoding == Encoding::Utf16BEBom;
}

bool IniFile::Load(const QString& sPath) {
    const QFileInfo info(sPath);
    if (!info.exists()) {
        *this = IniFile();
        return true;
    }
    // A pipe or a device could block the start for good: only a regular file is read.
    QFile file(sPath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    *this = FromBytes(file.readAll());
    return file.error() == QFileDevice::NoError;
}

bool IniFile::Save(const QString& sPath) const {
    QSaveFile file(sPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

IniFile::Range IniFile::SectionRange(const QString& sSection) const {
    Range range;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = SectionName(m_lines.at(i).text);
        if (name.isNull())
            continue;
        if (range.first >= 0) {
            range.end = i;
            return range;
        }
        if (SameName(name, sSection))
            range.first = i;
    }
    range.end = m_lines.size();
    return range;
}

int IniFile::FindKey(const QString& sSection, const QString& sKey) const {
    const Range range = SectionRange(sSection);
    if (range.first < 0)
        return -1;
    for (int i = range.first + 1; i < range.end; ++i) {
        const QStringView key = KeyOf(m_lines.at(i).text);
        if (!key.isEmpty() && SameName(key, sKey))
            return i;
    }
    return -1;
}

int IniFile::InsertionLine(const Range& range) const {
    // After the section's last non-blank line, so blank lines keep separating sections.
    int line = range.end;
    while (line > range.first + 1 && m_lines.at(line - 1).text.trimmed().isEmpty())
        --line;
    return line;
}

bool IniFile::Contains(const QString& sSection, const QString& sKey) const {
    return FindKey(sSection, sKey) >= 0;
}

QString IniFile::Value(const QString& sSection, const QString& sKey, const QString& sDefault) const {
    const int line = FindKey(sSection, sKey);
    return line < 0 ? sDefault : ValueOf(m_lines.at(line).text);
}

void IniFile::SetValue(const QString& sSection, const QString& sKey, const QString& sValue) {
    const int existing = FindKey(sSection, sKey);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        line.text = KeyOf(line.text).toString() + QLatin1Char('=') + OneLine(sValue);
        line.bytes.clear();
        return;
    }
    Range range = SectionRange(sSection);
    if (range.first < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            InsertLine(int(m_lines.size()), QString());
        InsertLine(int(m_lines.size()), QLatin1Char('[') + sSection + QLatin1Char(']'));
        range = {int(m_lines.size()) - 1, int(m_lines.size())};
    }
    InsertLine(InsertionLine(range), sKey + QLatin1Char('=') + OneLine(sValue));
}

void IniFile::InsertLine(int at, const QString& sText) {
    if (at > 0 && m_lines.at(at - 1).end.isEmpty()) {
        Line& previous = m_lines[at - 1];
        previous.end = m_newline;
        // A stray byte that ended a UTF-16 file would shift every character after it.
        if (IsUtf16() && previous.bytes.size() % 2 != 0)
            previous.bytes.clear();
    }
    m_lines.insert(at, {sText, m_newline, QByteArray()});
}

void IniFile::Remove(const QString& sSection, const QString& sKey) {
    const int line = FindKey(sSection, sKey);
    if (line >= 0)
        m_lines.removeAt(line);
}

QStringList IniFile::Keys(const QString& sSection) const {
    QStringList keys;
    const Range range = SectionRange(sSection);
    if (range.first < 0)
        return keys;
    for (int i = range.first + 1; i < range.end; ++i) {
        const QStringView key = KeyOf(m_lines.at(i).text);
        if (!key.isEmpty())
            keys << key.toString();
    }
    return keys;
}
