#pragma once

// Writes a document of elements and text exactly as QXmlStreamWriter does without formatting
// (an element without content closes itself, text is escaped the same way), but appends
// plain values straight to the text: a sync request carries tens of thousands of them.
// Element names are plain ASCII.

#include <QString>
#include <vector>

class PlainXmlWriter {
public:
    explicit PlainXmlWriter(QString* text) : m_text(*text) {}

    void writeStartElement(const char* name);
    void writeEndElement();
    void writeTextElement(const char* name, const QString& value);

private:
    void CloseStartTag();
    void WriteEscaped(const QString& value);

    QString& m_text;
    std::vector<const char*> m_open;
    bool m_inStartTag = false;
};
