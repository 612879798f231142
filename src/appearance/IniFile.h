#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// An INI file kept line by line, so that a rewrite changes only the keys we set: other keys,
// other sections, comments, their order, the file's encoding and line ends survive, and every
// line we did not change is written back byte for byte as it was read.
class IniFile {
public:
    enum class Encoding { Utf8, Latin1, Utf8Bom, Utf16LEBom, Utf16BEBom };

    // Decodes a file's bytes: a byte-order mark decides the encoding; without one the text is
    // UTF-8 when it is valid UTF-8 and Latin-1 otherwise. Lines end at LF, CR LF or CR alone.
    static IniFile FromBytes(const QByteArray& bytes);
    // Encodes in the encoding the file was read in (a Latin-1 file that gained characters
    // Latin-1 cannot hold is written as UTF-8, which reads back the same).
    QByteArray ToBytes() const;

    // A missing file reads as empty; false when the file exists but cannot be read.
    bool Load(const QString& sPath);
    // Replaces the file atomically: a crash leaves the old file or the new one, never half.
    bool Save(const QString& sPath) const;

    bool Contains(const QString& sSection, const QString& sKey) const;
    QString Value(const QString& sSection, const QString& sKey, const QString& sDefault = QString()) const;
    // Changes the key in place, or appends it at the end of its section (created when missing).
    void SetValue(const QString& sSection, const QString& sKey, const QString& sValue);
    void Remove(const QString& sSection, const QString& sKey);
    QStringList Keys(const QString& sSection) const;

    Encoding FileEncoding() const { return m_encoding; }

private:
    struct Line {
        QString text;     // without its line end
        QString end;      // "\n", "\r\n", "\r", or empty on a last line that has none
        QByteArray bytes; // the text's bytes as read; empty once the text changed
    };
    struct Range {
        int first = -1; // the section's header line, -1 when the section is missing
        int end = 0;    // one past its last line
    };
    Range SectionRange(const QString& sSection) const;
    int FindKey(const QString& sSection, const QString& sKey) const;
    int InsertionLine(const Range& range) const;
    void InsertLine(int at, const QString& sText);
    bool IsUtf16() const;

    QList<Line> m_lines;
    QByteArray m_bom;
    Encoding m_encoding = Encoding::Utf8;
    QString m_newline = QStringLiteral("\n");
};
