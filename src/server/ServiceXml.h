#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <optional>

// Deeper than this no document of the service goes. Building a deeper one would take time
// growing with the square of its depth, or stack growing with it: such a document is refused.
constexpr int kMaxXmlDepth = 1000;
extern const QString kTooDeepXml;

// The message for a document nested deeper than kMaxXmlDepth, with its line and column;
// nothing when it is not (a document that is not XML is left to the reader that words it).
std::optional<QString> TooDeepMessage(const QString& text);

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
