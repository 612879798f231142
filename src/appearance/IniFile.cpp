#include "appearance/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEBom("\xFF\xFE", 2);
const QByteArray kUtf16BEBom("\xFE\xFF", 2);

struct KeyLine {
    bool isKey = false;
    QString key;
    QString value;
};

KeyLine ParseKeyLine(const QString& sLine) {
    const QString trimmed = sLine.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')) ||
        trimmed.startsWith(QLatin1Char('[')))
        return {};
    const int equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return {};
    return {true, trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed()};
}

// The name of the section a header line opens; a null text when the line is no header.
QString SectionName(const QString& sLine) {
    const QString trimmed = sLine.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return {};
    const int close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return {};
    return trimmed.mid(1, close - 1).trimmed();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Decode(QStringConverter::Encoding encoding, const QByteArray& bytes, bool* pbValid = nullptr) {
    QStringDecoder decoder(encoding);
    const QString text = decoder.decode(bytes);
    if (pbValid)
        *pbValid = !decoder.hasError();
    return text;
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
    QString text;
    if (bytes.startsWith(kUtf8Bom)) {
        file.m_encoding = Encoding::Utf8Bom;
        text = Decode(QStringConverter::Utf8, bytes.mid(kUtf8Bom.size()));
    } else if (bytes.startsWith(kUtf16LEBom)) {
        file.m_encoding = Encoding::Utf16LEBom;
        text = Decode(QStringConverter::Utf16LE, bytes.mid(kUtf16LEBom.size()));
    } else if (bytes.startsWith(kUtf16BEBom)) {
        file.m_encoding = Encoding::Utf16BEBom;
        text = Decode(QStringConverter::Utf16BE, bytes.mid(kUtf16BEBom.size()));
    } else {
        bool bValidUtf8 = false;
        text = Decode(QStringConverter::Utf8, bytes, &bValidUtf8);
        if (!bValidUtf8) {
            file.m_encoding = Encoding::Latin1;
            text = QString::fromLatin1(bytes);
        }
    }
    if (text.contains(QLatin1String("\r\n")))
        file.m_newline = QStringLiteral("\r\n");
    file.m_lines = text.split(QLatin1Char('\n'));
    if (!file.m_lines.isEmpty() && file.m_lines.last().isEmpty())
        file.m_lines.removeLast();
    for (QString& line : file.m_lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return file;
}

QByteArray IniFile::ToBytes() const {
    QString text = m_lines.join(m_newline);
    if (!m_lines.isEmpty())
        text += m_newline;
    switch (m_encoding) {
    case Encoding::Utf8Bom:
        return Encode(QStringConverter::Utf8, text, true);
    case Encoding::Utf16LEBom:
        return Encode(QStringConverter::Utf16LE, text, true);
    case Encoding::Utf16BEBom:
        return Encode(QStringConverter::Utf16BE, text, true);
    case Encoding::Latin1:
        if (FitsLatin1(text))
            return text.toLatin1();
        break;
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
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
        const KeyLine line = ParseKeyLine(m_lines.at(i));
        if (line.isKey && SameName(line.key, sKey))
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
    return line < 0 ? sDefault : ParseKeyLine(m_lines.at(line)).value;
}

void IniFile::SetValue(const QString& sSection, const QString& sKey, const QString& sValue) {
    const int existing = FindKey(sSection, sKey);
    if (existing >= 0) {
        const KeyLine line = ParseKeyLine(m_lines.at(existing));
        m_lines[existing] = line.key + QLatin1Char('=') + OneLine(sValue);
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
        const KeyLine line = ParseKeyLine(m_lines.at(i));
        if (line.isKey)
            keys << line.key;
    }
    return keys;
}
