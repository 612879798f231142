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
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (pbValid && decoder.hasError())
        *pbValid = false;
    return text;
}

QList<QByteArrayView> SplitAtLineFeeds(QByteArrayView bytes) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype feed = bytes.indexOf('\n'); feed >= 0; feed = bytes.indexOf('\n', start)) {
        lines.append(bytes.sliced(start, feed - start));
        start = feed + 1;
    }
    lines.append(bytes.sliced(start));
    return lines;
}

QByteArray Encode(QStringConverter::Encoding encoding, const QString& sText, bool bBom) {
    QStringEncoder encoder(encoding,
                           bBom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(sText);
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
    if (bytes.startsWith(kUtf16LEBom) || bytes.startsWith(kUtf16BEBom)) {
        const bool bLittle = bytes.startsWith(kUtf16LEBom);
        file.m_encoding = bLittle ? Encoding::Utf16LEBom : Encoding::Utf16BEBom;
        const QString text = Decode(bLittle ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                                    QByteArrayView(bytes).sliced(kUtf16LEBom.size()));
        file.m_lines = text.split(QLatin1Char('\n'));
    } else {
        // 8-bit text is split at its line feeds before decoding, so a long value is copied once.
        QByteArrayView body(bytes);
        if (bytes.startsWith(kUtf8Bom)) {
            file.m_encoding = Encoding::Utf8Bom;
            body = body.sliced(kUtf8Bom.size());
        }
        bool bValidUtf8 = true;
        for (QByteArrayView line : SplitAtLineFeeds(body))
            file.m_lines.append(Decode(QStringConverter::Utf8, line, &bValidUtf8));
        if (!bValidUtf8 && file.m_encoding == Encoding::Utf8) {
            file.m_encoding = Encoding::Latin1;
            file.m_lines.clear();
            for (QByteArrayView line : SplitAtLineFeeds(body))
                file.m_lines.append(QString::fromLatin1(line));
        }
    }
    // The first line break tells the file's kind.
    if (file.m_lines.size() > 1 && file.m_lines.first().endsWith(QLatin1Char('\r')))
        file.m_newline = QStringLiteral("\r\n");
    if (!file.m_lines.isEmpty() && file.m_lines.last().isEmpty())
        file.m_lines.removeLast();
    for (QString& line : file.m_lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return file;
}

QByteArray IniFile::ToBytes() const {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool bBom = false;
    switch (m_encoding) {
    case Encoding::Utf8Bom:
        bBom = true;
        break;
    case Encoding::Utf16LEBom:
        encoding = QStringConverter::Utf16LE;
        bBom = true;
        break;
    case Encoding::Utf16BEBom:
        encoding = QStringConverter::Utf16BE;
        bBom = true;
        break;
    case Encoding::Latin1:
        if (std::all_of(m_lines.cbegin(), m_lines.cend(), FitsLatin1))
            encoding = QStringConverter::Latin1;
        break;
    case Encoding::Utf8:
        break;
    }
    if (m_lines.isEmpty())
        return Encode(encoding, QString(), bBom);
    // Line by line into one buffer: a value may be megabytes long, and joining the lines first
    // would copy it twice more.
    QStringEncoder encoder(encoding,
                           bBom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    qsizetype chars = 0;
    for (const QString& line : m_lines)
        chars += line.size() + m_newline.size();
    QByteArray bytes;
    bytes.reserve(
        chars * (encoding == QStringConverter::Utf8 || encoding == QStringConverter::Latin1 ? 1 : 2) + 4);
    for (const QString& line : m_lines) {
        bytes += encoder.encode(line);
        bytes += encoder.encode(m_newline);
    }
    return bytes;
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
        const QString name = SectionName(m_lines.at(i));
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
        const QStringView key = KeyOf(m_lines.at(i));
        if (!key.isEmpty() && SameName(key, sKey))
            return i;
    }
    return -1;
}

int IniFile::InsertionLine(const Range& range) const {
    // After the section's last non-blank line, so blank lines keep separating sections.
    int line = range.end;
    while (line > range.first + 1 && m_lines.at(line - 1).trimmed().isEmpty())
        --line;
    return line;
}

bool IniFile::Contains(const QString& sSection, const QString& sKey) const {
    return FindKey(sSection, sKey) >= 0;
}

QString IniFile::Value(const QString& sSection, const QString& sKey, const QString& sDefault) const {
    const int line = FindKey(sSection, sKey);
    return line < 0 ? sDefault : ValueOf(m_lines.at(line));
}

void IniFile::SetValue(const QString& sSection, const QString& sKey, const QString& sValue) {
    const int existing = FindKey(sSection, sKey);
    if (existing >= 0) {
        m_lines[existing] = KeyOf(m_lines.at(existing)).toString() + QLatin1Char('=') + OneLine(sValue);
        return;
    }
    Range range = SectionRange(sSection);
    if (range.first < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + sSection + QLatin1Char(']'));
        range = {int(m_lines.size()) - 1, int(m_lines.size())};
    }
    m_lines.insert(InsertionLine(range), sKey + QLatin1Char('=') + OneLine(sValue));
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
        const QStringView key = KeyOf(m_lines.at(i));
        if (!key.isEmpty())
            keys << key.toString();
    }
    return keys;
}
