/*
 * Appends elements to the caller's text, leaving each start tag open until content or its end
 * arrives, so an element without content closes itself with "/>". The stack of open names supplies
 * each end tag, so every writeEndElement needs an earlier writeStartElement. Values of printable
 * ASCII without markup characters are appended directly; any other value is escaped by a
 * QXmlStreamWriter.
 */
#include "server/PlainXmlWriter.h"

#include <QXmlStreamWriter>
#include <algorithm>

namespace {
// Printable ASCII that QXmlStreamWriter writes as it is.
bool IsPlain(const QString& value) {
    // Any character outside 0x20 to 0x7E, or any of < > & ", sends the whole value to
    // QXmlStreamWriter; an empty value counts as plain.
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u < 0x7F && u != '<' && u != '>' && u != '&' && u != '"';
    });
}
} // namespace

void PlainXmlWriter::CloseStartTag() {
    if (!m_inStartTag)
        return;
    m_text += QLatin1Char('>');
    m_inStartTag = false;
}

void PlainXmlWriter::writeStartElement(const char* name) {
    CloseStartTag();
    m_text += QLatin1Char('<');
    m_text += QLatin1String(name);
    m_open.push_back(name);
    m_inStartTag = true;
}

void PlainXmlWriter::writeEndElement() {
    const char* name = m_open.back();
    m_open.pop_back();
    if (m_inStartTag) {
        m_text += QLatin1String("/>");
        m_inStartTag = false;
        return;
    }
    m_text += QLatin1String("</");
    m_text += QLatin1String(name);
    m_text += QLatin1Char('>');
}

void PlainXmlWriter::writeTextElement(const char* name, const QString& value) {
    writeStartElement(name);
    // Closing the tag first means an empty value gives "<name></name>", not "<name/>".
    CloseStartTag();
    WriteEscaped(value);
    writeEndElement();
}

// Anything beyond plain ASCII is left to QXmlStreamWriter, so it comes out as it writes it.
void PlainXmlWriter::WriteEscaped(const QString& value) {
    if (IsPlain(value)) {
        m_text += value;
        return;
    }
    QString escaped;
    QXmlStreamWriter xml(&escaped);
    xml.writeCharacters(value);
    m_text += escaped;
}
