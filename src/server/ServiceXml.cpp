#include "server/ServiceXml.h"

ParsedReply ParseReply(const QString& text) {
    ParsedReply parsed;
    QDomDocument document;
    int line = 0;
    int column = 0;
    parsed.wellFormed = document.setContent(text, &parsed.parserMessage, &line, &column);
    if (!parsed.wellFormed) {
        parsed.parserMessage += QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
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
    return document.toString(-1);
}
