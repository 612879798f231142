#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <optional>

// A reply text read as XML: the document element, or why there is none.
struct ParsedReply {
    bool wellFormed = false;
    QString parserMessage; // set when not well-formed
    QDomElement root;      // null when the document has none
};
ParsedReply ParseReply(const QString& text);

// The text of the first child element with exactly this name; nothing when there is none.
std::optional<QString> ChildText(const QDomElement& parent, const QString& name);

// A request document: the XML declaration and the root element.
QDomDocument NewDocument(const QString& rootName);
void AppendTextElement(QDomElement& parent, const QString& name, const QString& text);
QString DocumentText(const QDomDocument& document);
