#pragma once

// A walk over a document the way the sync reply reader walks one, for either XML reader:
// elements named "v..." are values, "s..." are skipped, the others are opened. What it saw
// comes out as a list, to compare the quick reader with QXmlStreamReader.

#include "server/PlainXmlReader.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace reader_walk {
inline QString ElementText(QXmlStreamReader& xml) {
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

inline QString ElementText(PlainXmlReader& xml) {
    return xml.readElementText();
}

// Deeper elements are read as values, so the walk itself stays shallow.
constexpr int kOpenedDepth = 200;

template <typename Reader> void Walk(Reader& xml, QStringList& seen, int depth) {
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        if (name.startsWith(QLatin1Char('v')) || depth > kOpenedDepth) {
            const QString text = ElementText(xml);
            seen << name + (text.isNull() ? QStringLiteral(" null") : QLatin1Char('=') + text);
        } else if (name.startsWith(QLatin1Char('s'))) {
            xml.skipCurrentElement();
            seen << name + QStringLiteral(" skipped");
        } else {
            seen << name;
            Walk(xml, seen, depth + 1);
            seen << QLatin1Char('/') + name;
        }
    }
}
} // namespace reader_walk

// The document element, then what is inside it.
template <typename Reader> QStringList WalkDocument(Reader& xml) {
    QStringList seen;
    if (xml.readNextStartElement()) {
        seen << xml.name().toString();
        reader_walk::Walk(xml, seen, 0);
    }
    return seen;
}
