#pragma once

// A quick reader for the plain documents the service sends: elements, attributes, text with
// the predefined entities and character references, comments and an XML declaration. It
// offers the few QXmlStreamReader calls a reply reader needs and reads a large reply several
// times faster, mostly because a value that needs no decoding is not copied.
//
// It gives up on anything else (a CDATA section, a DOCTYPE, a processing instruction, a
// namespace prefix, a namespace declaration QXmlStreamReader might refuse, an XML version
// other than 1.0, a value holding markup, any error); the caller
// then reads the document again with QXmlStreamReader, which also words the errors. So what
// it returns is only trusted when GaveUp() is false at the end.
//
// Texts may refer into the document: keep it (a shared copy will do) while they are used.

#include <QString>
#include <QStringView>
#include <vector>

class PlainXmlReader {
public:
    explicit PlainXmlReader(const QString& document);

    // As QXmlStreamReader: moves to the next start element inside the current element; false
    // at the current element's end (or when it gave up).
    bool readNextStartElement();
    QStringView name() const { return m_name; }
    // The text of the current element, which must hold no child element; then at its end.
    QString readElementText();
    void skipCurrentElement();
    // Reads what follows the document element.
    void readToEnd();

    bool GaveUp() const { return m_gaveUp; }

private:
    enum class Token { StartElement, EndElement, EndOfDocument, GaveUp };

    Token Next();
    Token ReadStartTag();
    Token ReadEndTag();
    bool ClosesOpenElementAtOnce();
    bool SkipComment();
    bool SkipDeclaration();
    bool ReadName(QStringView* name);
    bool SkipAttributes(bool* selfClosing);
    static bool NoneRepeated(std::vector<QStringView>* names);
    // Checks text between tags and finds its end; true when it is well-formed and plain.
    bool ScanText(qsizetype* end, bool* needsDecoding) const;
    QString DecodedText(qsizetype from, qsizetype to) const;
    Token GiveUp();

    bool AtEnd() const { return m_at >= m_size; }
    bool LooksAt(QLatin1String text) const;
    void SkipBlanks();

    const QChar* m_text;
    qsizetype m_size;
    qsizetype m_at = 0;
    std::vector<QStringView> m_open; // names of the open elements
    QStringView m_name;
    bool m_emptyElement = false; // the current start tag closed itself
    bool m_rootSeen = false;
    bool m_gaveUp = false;
};
