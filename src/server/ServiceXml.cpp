/*
 * Reads reply text into a DOM tree after a depth check, and builds request documents as DOM trees
 * that are turned back into text. ParseReply runs TooDeepMessage first, so a document nested past
 * kMaxXmlDepth is refused before QDomDocument builds it, and both messages carry a line and
 * column.
 */
#include "server/ServiceXml.h"

#include <QXmlStreamReader>

const QString kTooDeepXml = QStringLiteral("Elements nested too deeply");

namespace {
QString WithPlace(const QString& message, qint64 line, qint64 column) {
    return message + QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
}
} // namespace

std::optional<QString> TooDeepMessage(const QString& text) {
    QXmlStreamReader xml(text);
    // Depth counts open elements, so the 1001st nested start element stops the scan at once. Any
    // other error just ends the loop, because atEnd turns true once the reader has an error, and
    // the DOM parse then words it.
    for (int depth = 0; !xml.atEnd();) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth)
            return WithPlace(kTooDeepXml, xml.lineNumber(), xml.columnNumber());
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return std::nullopt;
}

ParsedReply ParseReply(const QString& text) {
    ParsedReply parsed;
    if (const std::optional<QString> tooDeep = TooDeepMessage(text)) {
        parsed.parserMessage = *tooDeep;
        return parsed;
    }
    QDomDocument document;
    int line = 0;
    int column = 0;
    parsed.wellFormed = document.setContent(text, &parsed.parserMessage, &line, &column);
    // The root stays null here, and the message gets the place that setContent reported.
    if (!parsed.wellFormed) {
        parsed.parserMessage = WithPlace(parsed.parserMessage, line, column);
        return parsed;
    }
    parsed.root = document.documentElement();
    return parsed;
}

std::optional<QString> ChildText(const QDomElement& parent, const QString& name) {
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        return std::nullopt;
    return child.text();
}

QDomDocument NewDocument(const QString& rootName) {
    QDomDocument document;
    document.appendChild(
        document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    document.appendChild(document.createElement(rootName));
    return document;
}

void AppendTextElement(QDomElement& parent, const QString& name, const QString& text) {
    QDomElement child = parent.ownerDocument().createElement(name);
    child.appendChild(parent.ownerDocument().createTextNode(text));
    parent.appendChild(child);
}

QString DocumentText(const QDomDocument& document) {
    // An indent of -1 writes the document without added line breaks or indentation.
    return document.toString(-1);
}
