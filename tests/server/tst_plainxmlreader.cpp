/*
 * Checks PlainXmlReader against QXmlStreamReader. Both readers walk each document with
 * WalkDocument. The quick reader must either give up or, on a well-formed document, see exactly
 * what the stream reader sees. The data covers plain content it should read, well-formed
 * constructs and errors it should leave to the full reader, and single characters inserted at
 * every position of a text block. A second test writes one element layout with PlainXmlWriter and
 * with QXmlStreamWriter and compares the two strings.
 */
#include "ReaderWalk.h"
#include "server/PlainXmlReader.h"
#include "server/PlainXmlWriter.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

// The quick reader must read what QXmlStreamReader reads, or give up.
namespace {
// The walk may stop early, so the rest is read to let late errors, such as a second root, count
// against well-formedness.
QStringList StreamReaderWalk(const QString& document, bool* wellFormed) {
    QXmlStreamReader xml(document);
    const QStringList seen = WalkDocument(xml);
    while (!xml.atEnd())
        xml.readNext();
    *wellFormed = !xml.hasError();
    return seen;
}
} // namespace

class TestPlainXmlReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAsTheStreamReaderOrGivesUp_data();
    void readsAsTheStreamReaderOrGivesUp();
    void writesAsTheStreamWriter_data();
    void writesAsTheStreamWriter();
};

void TestPlainXmlReader::readsAsTheStreamReaderOrGivesUp_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("readQuickly");
    const auto add = [](const char* name, const QString& document, bool readQuickly) {
        QTest::newRow(name) << document << readQuickly;
    };
    // Read by the quick reader.
    add("values and skips", "<r><d><va>1</va><sb><x>2</x></sb><vc>3</vc></d></r>", true);
    add("declaration, comments, blanks",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- a -->\n<r>\r\n"
        "  <!-- b --><va>x</va>\r\n</r>\n<!-- c -->\n",
        true);
    // References inside attribute values are left to the full reader even though the document is
    // well formed.
    add("reference in an attribute", "<r><va b='&gt;'>x</va></r>", false);
    add("plain attributes", "<r xmlns=\"urn:x\" xmlns:i='urn:i' a = \"1\"><va b='2'>x</va></r>", true);
    add("empty values are null", "<r><va/><vb></vb><vc /></r>", true);
    add("references", "<r><va>&lt;b&gt; &amp; &quot;&apos; &#65;&#x42;&#x1F600;</va></r>", true);
    add("line ends", "<r><va>one\r\ntwo\rthree\nfour</va></r>", true);
    add("beyond the basic plane", QString::fromUtf8("<r><va>caf\xc3\xa9 \xf0\x9f\x98\x80</va></r>"), true);
    add("text between elements", "<r>loose<va>x</va>more</r>", true);
    add("self-closed containers", "<r><d/><va>x</va></r>", true);
    // Left to the full reader: well-formed, but more than plain.
    add("CDATA value", "<r><va><![CDATA[<x>]]></va></r>", false);
    add("comment in a value", "<r><va>a<!-- b -->c</va></r>", false);
    add("element in a value", "<r><va>a<b>c</b>d</va></r>", false);
    add("doctype", "<!DOCTYPE r><r><va>x</va></r>", false);
    add("processing instruction", "<r><?pi x?><va>x</va></r>", false);
    add("namespace prefix", "<i:r xmlns:i='urn:i'><va>x</va></i:r>", false);
    add("non-ASCII name", QString::fromUtf8("<r><v\xc3\xa9>x</v\xc3\xa9></r>"), false);
    // Errors: the full reader words them.
    add("unknown entity", "<r><va>&nbsp;</va></r>", false);
    add("reference to a control character", "<r><va>&#1;</va></r>", false);
    add("CDATA end in text", "<r><va>a]]>b</va></r>", false);
    add("mismatched end", "<r><va>x</vb></r>", false);
    add("cut off", "<r><va>x</va><vb>y", false);
    add("second root", "<r/><r/>", false);
    add("text after the root", "<r/>x", false);
    add("control character", QString("<r><va>a") + QChar(1) + "</va></r>", false);
    add("lone surrogate", QString("<r><va>a") + QChar(0xD800) + "</va></r>", false);
    add("repeated attribute", "<r a='1' a='2'/>", false);
    add("declaration not first", " <?xml version='1.0'?><r/>", false);
    // Refused by the full reader, so never read quickly.
    add("XML 1.1", "<?xml version=\"1.1\"?><r><va>x</va></r>", false);
    add("empty prefixed namespace", "<r xmlns:p=''><va>x</va></r>", false);
    add("prefix xml rebound", "<r xmlns:xml='urn:x'><va>x</va></r>", false);
    add("prefix xmlns declared", "<r xmlns:xmlns='urn:x'><va>x</va></r>", false);
    add("reserved namespace bound", "<r xmlns:p='http://www.w3.org/XML/1998/namespace'><va>x</va></r>",
        false);
    add("reserved namespace as default", "<r xmlns='http://www.w3.org/2000/xmlns/'><va>x</va></r>", false);
    // An empty string has no document element, so the quick reader must give up.
    add("no document element", "", false);
    // Plain text is passed over several characters at a time: each kind of character, at each
    // place in and around such a block, is found as one at a time would find it.
    const QList<std::tuple<const char*, QString, bool>> inserted = {
        {"tab", "\t", true},
        {"carriage return", "\r", true},
        {"reference", "&amp;", true},
        {"bracket", "]", true},
        {"CDATA end", "]]>", false},
        {"last before surrogates", QString(QChar(0xD7FF)), true},
        {"surrogate pair", QString::fromUtf8("\U0001F600"), true},
        {"lone high surrogate", QString(QChar(0xD800)), false},
        {"lone low surrogate", QString(QChar(0xDC00)), false},
        {"private use", QString(QChar(0xE000)), true},
        {"not a character", QString(QChar(0xFFFE)), false},
        {"control character", QString(QChar(0x1F)), false},
        {"null", QString(QChar(0)), false},
        {"element", "<b/>", false},
    };
    // Fourteen kinds times positions 0 to 17 of the 17-letter text, where position 17 is its end,
    // give 252 rows named like "tab at 3".
    for (const auto& [name, text, readQuickly] : inserted)
        for (int at = 0; at <= 17; ++at)
            QTest::addRow("%s at %d", name, at)
                << "<r><va>" + QStringLiteral("abcdefghijklmnopq").insert(at, text) + "</va></r>"
                << readQuickly;
}

void TestPlainXmlReader::readsAsTheStreamReaderOrGivesUp() {
    QFETCH(QString, document);
    QFETCH(bool, readQuickly);
    PlainXmlReader quick(document);
    const QStringList quickSeen = WalkDocument(quick);
    // Reading to the end lets faults after the walked part, such as text after the root, make the
    // reader give up.
    quick.readToEnd();
    QCOMPARE(!quick.GaveUp(), readQuickly);
    bool wellFormed = false;
    const QStringList streamSeen = StreamReaderWalk(document, &wellFormed);
    // When the quick reader gives up, nothing more is compared, since the full reader reads that
    // document instead.
    if (readQuickly) {
        QVERIFY(wellFormed);
        QCOMPARE(quickSeen, streamSeen);
    }
}

void TestPlainXmlReader::writesAsTheStreamWriter_data() {
    QTest::addColumn<QString>("value");
    QString printable;
    // Every printable ASCII character, 0x20 to 0x7E.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printable += QChar(c);
    QTest::newRow("plain") << "Acme Realty";
    QTest::newRow("empty") << "";
    QTest::newRow("every printable character") << printable;
    QTest::newRow("markup") << "<b>Tom</b>";
    QTest::newRow("ampersand") << "Smith & Sons";
    QTest::newRow("quotes") << "the \"Maple\" house";
    QTest::newRow("apostrophe") << "O'Brien";
    QTest::newRow("greater than") << "a > b";
    QTest::newRow("line ends and tab") << "a\r\nb\tc\n";
    QTest::newRow("accents and beyond") << QString::fromUtf8("Zoë 東京 \xF0\x9F\x8F\xA0");
    // Control characters are included; the two writers must still agree.
    QTest::newRow("control character") << QString("a") + QChar(0x01) + "b" + QChar(0x7F);
}

// Plain values are appended directly; the document must still be, byte for byte, the one
// QXmlStreamWriter writes.
void TestPlainXmlReader::writesAsTheStreamWriter() {
    QFETCH(QString, value);
    QString expected;
    QXmlStreamWriter reference(&expected);
    reference.writeStartElement("Data");
    reference.writeStartElement("List");
    reference.writeTextElement("Value", value);
    reference.writeStartElement("Empty");
    reference.writeEndElement();
    reference.writeEndElement();
    reference.writeStartElement("None");
    reference.writeEndElement();
    reference.writeEndElement();
    QString written;
    PlainXmlWriter plain(&written);
    // The same calls in the same order as for the reference writer: Value holds the text, and
    // Empty and None are written with no content.
    plain.writeStartElement("Data");
    plain.writeStartElement("List");
    plain.writeTextElement("Value", value);
    plain.writeStartElement("Empty");
    plain.writeEndElement();
    plain.writeEndElement();
    plain.writeStartElement("None");
    plain.writeEndElement();
    plain.writeEndElement();
    QCOMPARE(written, expected);
}

QTEST_GUILESS_MAIN(TestPlainXmlReader)
#include "tst_plainxmlreader.moc"
