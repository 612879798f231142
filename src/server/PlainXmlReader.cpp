/*
 * Reads service replies straight from a QString's UTF-16 data and returns tokens (start element,
 * end element, end of document) and element text. It accepts only a narrow form of XML: ASCII
 * names without prefixes, known references, an optional declaration and comments. Anything else
 * calls GiveUp, which sets m_gaveUp; from then on every call returns GaveUp or empty text, and, as
 * its comments say, such input is left to a full reader. m_open stacks views of the open element
 * names into the document, so the document must outlive the reader unchanged. A self-closing tag
 * sets m_emptyElement, which the next Next or readElementText answers as its end.
 */
#include "server/PlainXmlReader.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
bool IsBlank(char16_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What each ASCII character may be in a plain name: kStart may open it, kFollow continue it.
enum : unsigned char { kStart = 1, kFollow = 2 };

// Built at compile time: 'A' gets kStart|kFollow = 3, '7' gets kFollow = 2, and '<' gets 0.
constexpr std::array<unsigned char, 128> NameClasses() {
    std::array<unsigned char, 128> classes{};
    for (int c = 0; c < 128; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool follow = start || (c >= '0' && c <= '9') || c == '.' || c == '-';
        classes[size_t(c)] = static_cast<unsigned char>((start ? kStart : 0) | (follow ? kFollow : 0));
    }
    return classes;
}

constexpr std::array<unsigned char, 128> kNameClasses = NameClasses();

// The c < 128 test comes before indexing, so a non-ASCII character is never a name character.
bool IsNameStart(char16_t c) {
    return c < 128 && (kNameClasses[c] & kStart);
}

bool IsNameChar(char16_t c) {
    return c < 128 && (kNameClasses[c] & kFollow);
}

// The first character from `at` on that is not plain text (U+0020 to U+D7FF, not '<', '&' or
// ']'), found eight at a time; `at` itself or the start of the last short block when the
// machine cannot. Most of a reply is such characters.
qsizetype SkipPlainBlocks(const QChar* text, qsizetype at, qsizetype size) {
#ifdef __SSE2__
    const __m128i belowSpace = _mm_set1_epi16(0x20);
    const __m128i lastPlain = _mm_set1_epi16(short(0xD7FF));
    const __m128i zero = _mm_setzero_si128();
    // Only whole blocks of eight are checked; ScanText tests the remaining tail one character at a
    // time.
    for (; at + 8 <= size; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        // Saturating differences are zero exactly for the units in range.
        const __m128i outside =
            _mm_or_si128(_mm_subs_epu16(belowSpace, units), _mm_subs_epu16(units, lastPlain));
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('<')),
                                                          _mm_cmpeq_epi16(units, _mm_set1_epi16('&'))),
                                             _mm_cmpeq_epi16(units, _mm_set1_epi16(']')));
        // Each 16-bit unit gives two mask bits, hence the division by two. A '<' as the third unit
        // sets bits 4 and 5, so ctz is 4 and at + 2 is returned.
        const int stops = ~_mm_movemask_epi8(_mm_cmpeq_epi16(outside, zero)) | _mm_movemask_epi8(special);
        if (stops & 0xFFFF)
            return at + __builtin_ctz(unsigned(stops & 0xFFFF)) / 2;
    }
#else
    Q_UNUSED(text);
    Q_UNUSED(size);
#endif
    return at;
}

bool IsXmlCodePoint(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Namespace declarations QXmlStreamReader refuses: an empty namespace, the prefixes "xml" and
// "xmlns" bound anew, the reserved namespaces bound at all. Any prefix or value near those is
// left to it.
bool UnusualNamespaceDeclaration(QStringView prefix, QStringView value) {
    return value.trimmed().isEmpty() || prefix.startsWith(QLatin1String("xml"), Qt::CaseInsensitive) ||
           value.contains(QLatin1String("www.w3.org/"), Qt::CaseInsensitive);
}

// The code point of an entity or character reference between '&' and ';'; 0 when it is
// not one every XML reader knows.
char32_t ReferencedCodePoint(QStringView reference) {
    if (reference == QLatin1String("lt"))
        return '<';
    if (reference == QLatin1String("gt"))
        return '>';
    if (reference == QLatin1String("amp"))
        return '&';
    if (reference == QLatin1String("apos"))
        return '\'';
    if (reference == QLatin1String("quot"))
        return '"';
    // A lone "#" or any other name gives 0.
    if (!reference.startsWith(QLatin1Char('#')) || reference.size() < 2)
        return 0;
    // Only a lowercase 'x' marks hex: in "&#X41;" the 'X' is read as a bad digit and 0 is
    // returned.
    const bool hex = reference[1] == QLatin1Char('x');
    const QStringView digits = reference.mid(hex ? 2 : 1);
    // Eight digits at most keeps code within 32 bits. IsXmlCodePoint then rejects values such as
    // "#0", "#xD800" or anything above 0x10FFFF.
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    char32_t code = 0;
    for (const QChar digit : digits) {
        const char16_t c = digit.unicode();
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(value);
    }
    return IsXmlCodePoint(code) ? code : 0;
}
} // namespace

// Only a pointer into the document is kept, so the string must stay alive and unmodified while the
// reader is used.
PlainXmlReader::PlainXmlReader(const QString& document)
    : m_text(document.constData()), m_size(document.size()) {}

// The flag makes giving up permanent for every later call.
PlainXmlReader::Token PlainXmlReader::GiveUp() {
    m_gaveUp = true;
    return Token::GaveUp;
}

// Compared here rather than through QStringView: it runs several times for every tag.
bool PlainXmlReader::LooksAt(QLatin1String text) const {
    // The length is checked first, so the loop never reads past m_size.
    if (m_size - m_at < text.size())
        return false;
    const char* wanted = text.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (m_text[m_at + i].unicode() != static_cast<unsigned char>(wanted[i]))
            return false;
    return true;
}

void PlainXmlReader::SkipBlanks() {
    while (!AtEnd() && IsBlank(m_text[m_at].unicode()))
        ++m_at;
}

// An end element also returns false, so a caller can loop over children until their parent closes.
bool PlainXmlReader::readNextStartElement() {
    for (;;) {
        switch (Next()) {
        case Token::StartElement:
            return true;
        case Token::EndElement:
        case Token::EndOfDocument:
        case Token::GaveUp:
            return false;
        }
    }
}

QString PlainXmlReader::readElementText() {
    if (m_gaveUp)
        return QString();
    // A self-closing element has empty text; its name is popped here and no EndElement is returned
    // for it.
    if (m_emptyElement) {
        m_emptyElement = false;
        m_open.pop_back();
        return QString();
    }
    qsizetype end = 0;
    bool needsDecoding = false;
    if (!ScanText(&end, &needsDecoding)) {
        GiveUp();
        return QString();
    }
    const qsizetype from = m_at;
    m_at = end;
    if (!LooksAt(QLatin1String("</"))) {
        GiveUp(); // a child element, a comment or a cut-off document
        return QString();
    }
    // Empty text comes back as an empty QString. Undecoded text shares the document's buffer
    // through fromRawData, so it is valid only while the document lives.
    if (ReadEndTag() != Token::EndElement || from == end)
        return QString();
    return needsDecoding ? DecodedText(from, end) : QString::fromRawData(m_text + from, end - from);
}

void PlainXmlReader::skipCurrentElement() {
    // depth starts at 1 for the element just started. For a self-closing element, the first Next
    // returns its pending end and the loop stops.
    for (int depth = 1; depth > 0;) {
        switch (Next()) {
        case Token::StartElement:
            ++depth;
            break;
        case Token::EndElement:
            --depth;
            break;
        case Token::EndOfDocument:
        case Token::GaveUp:
            GiveUp();
            return;
        }
    }
}

// Everything is consumed, so a malformed tail still sets m_gaveUp.
void PlainXmlReader::readToEnd() {
    for (;;) {
        const Token token = Next();
        if (token == Token::EndOfDocument || token == Token::GaveUp)
            return;
    }
}

PlainXmlReader::Token PlainXmlReader::Next() {
    if (m_gaveUp)
        return Token::GaveUp;
    // A self-closing element's end comes before anything further is read, named from the stack.
    if (m_emptyElement) {
        m_emptyElement = false;
        m_name = m_open.back();
        m_open.pop_back();
        return Token::EndElement;
    }
    for (;;) {
        qsizetype end = 0;
        bool needsDecoding = false;
        if (!ScanText(&end, &needsDecoding))
            return GiveUp();
        // Only blanks may stand outside the root: "x<root/>" gives up.
        if (m_open.empty())
            for (; m_at < end; ++m_at)
                if (!IsBlank(m_text[m_at].unicode()))
                    return GiveUp(); // text outside the document element
        m_at = end;
        // The end of the text counts as the end of the document only when a root was read and
        // closed; an empty string gives up.
        if (AtEnd())
            return m_open.empty() && m_rootSeen ? Token::EndOfDocument : GiveUp();
        // At a '<': the character after it tells what follows.
        const char16_t after = m_at + 1 < m_size ? m_text[m_at + 1].unicode() : 0;
        if (after == '/')
            return ReadEndTag();
        if (after == '!') {
            if (!LooksAt(QLatin1String("<!--")) || !SkipComment())
                return GiveUp();
        } else if (after == '?') {
            // A declaration is taken only at the very start and must be followed by a blank. The
            // m_size check guards the read of m_text[5]; any other processing instruction gives
            // up.
            if (m_at != 0 || !LooksAt(QLatin1String("<?xml")) || m_size <= 5 ||
                !IsBlank(m_text[5].unicode()) || !SkipDeclaration())
                return GiveUp();
        } else {
            // Anything else goes to ReadStartTag, where a '<' not followed by a name gives up in
            // ReadName.
            return ReadStartTag();
        }
    }
}

PlainXmlReader::Token PlainXmlReader::ReadStartTag() {
    ++m_at;
    QStringView name;
    bool selfClosing = false;
    // A second root element gives up.
    if ((m_open.empty() && m_rootSeen) || !ReadName(&name) || !SkipAttributes(&selfClosing))
        return GiveUp();
    m_open.push_back(name);
    m_rootSeen = true;
    m_name = name;
    m_emptyElement = selfClosing;
    return Token::StartElement;
}

PlainXmlReader::Token PlainXmlReader::ReadEndTag() {
    // Steps over "</" before the name.
    m_at += 2;
    if (ClosesOpenElementAtOnce())
        return Token::EndElement;
    QStringView name;
    if (!ReadName(&name))
        return GiveUp();
    SkipBlanks();
    // Blanks may come before '>', as in "</a  >"; a name that does not match the open element
    // gives up.
    if (AtEnd() || m_text[m_at] != QLatin1Char('>') || m_open.empty() || m_open.back() != name)
        return GiveUp();
    ++m_at;
    m_name = name;
    m_open.pop_back();
    return Token::EndElement;
}

// Mostly an end tag is the open element's name and '>' at once; checked as one block, that
// name is not read again character by character.
bool PlainXmlReader::ClosesOpenElementAtOnce() {
    if (m_open.empty())
        return false;
    const QStringView open = m_open.back();
    const qsizetype end = m_at + open.size();
    // end is bounds-checked before m_text[end] is read. With "Code" open, "Code>" closes here,
    // while "Code >" misses and falls back to ReadName.
    if (end >= m_size || m_text[end] != QLatin1Char('>') ||
        std::memcmp(m_text + m_at, open.data(), size_t(open.size()) * sizeof(QChar)) != 0)
        return false;
    m_at = end + 1;
    m_name = open;
    m_open.pop_back();
    return true;
}

// Plain ASCII names without a namespace prefix; anything else is left to the full reader.
bool PlainXmlReader::ReadName(QStringView* name) {
    // A name must end in a blank, '>', '/' or '='. "a:b" stops at ':' and fails, as does a name
    // running to the end of the text.
    const qsizetype from = m_at;
    if (AtEnd() || !IsNameStart(m_text[m_at].unicode()))
        return false;
    while (!AtEnd() && IsNameChar(m_text[m_at].unicode()))
        ++m_at;
    if (AtEnd())
        return false;
    const char16_t next = m_text[m_at].unicode();
    *name = QStringView(m_text + from, m_at - from);
    return IsBlank(next) || next == '>' || next == '/' || next == '=';
}

// Attributes are checked and passed over: the replies' readers use none. Values holding a
// reference are left to the full reader.
bool PlainXmlReader::SkipAttributes(bool* selfClosing) {
    if (!AtEnd() && m_text[m_at] == QLatin1Char('>')) { // most tags have none
        ++m_at;
        *selfClosing = false;
        return true;
    }
    std::vector<QStringView> seen;
    for (;;) {
        // After the first attribute, the next one needs a blank before it: in a="1"b="2"
        // SkipBlanks moves nothing and the tag gives up.
        const qsizetype before = m_at;
        SkipBlanks();
        if (LooksAt(QLatin1String("/>")) || LooksAt(QLatin1String(">"))) {
            *selfClosing = LooksAt(QLatin1String("/>"));
            m_at += *selfClosing ? 2 : 1;
            return NoneRepeated(&seen);
        }
        if (m_at == before)
            return false;
        const qsizetype nameFrom = m_at;
        // The "xmlns:" part is kept in the name pushed to seen, while localName holds only the
        // declared prefix.
        const bool prefixedDeclaration = LooksAt(QLatin1String("xmlns:"));
        if (prefixedDeclaration)
            m_at += 6;
        QStringView localName;
        if (!ReadName(&localName))
            return false;
        const QStringView name(m_text + nameFrom, m_at - nameFrom);
        seen.push_back(name);
        SkipBlanks();
        if (!LooksAt(QLatin1String("=")))
            return false;
        ++m_at;
        SkipBlanks();
        if (AtEnd() || (m_text[m_at] != QLatin1Char('"') && m_text[m_at] != QLatin1Char('\'')))
            return false;
        const QChar quote = m_text[m_at++];
        const qsizetype valueFrom = m_at;
        // Any '<', reference, forbidden character or surrogate, even a paired one, in a value
        // gives up.
        for (; !AtEnd() && m_text[m_at] != quote; ++m_at) {
            const char16_t c = m_text[m_at].unicode();
            if (c == '<' || c == '&' || !IsXmlCodePoint(c) || QChar::isSurrogate(c))
                return false;
        }
        if (AtEnd())
            return false;
        const QStringView value(m_text + valueFrom, m_at - valueFrom);
        ++m_at;
        const bool declaration = prefixedDeclaration || name == QLatin1String("xmlns");
        // A default declaration "xmlns" is checked with an empty prefix.
        if (declaration &&
            UnusualNamespaceDeclaration(prefixedDeclaration ? localName : QStringView(), value))
            return false;
    }
}

// Sorted, not compared pairwise: a tag may hold thousands of attributes.
bool PlainXmlReader::NoneRepeated(std::vector<QStringView>* names) {
    // QStringView comparison is by content, so equal names become neighbours after sorting.
    std::sort(names->begin(), names->end());
    return std::adjacent_find(names->begin(), names->end()) == names->end();
}

bool PlainXmlReader::SkipComment() {
    const qsizetype from = m_at + 4;
    const QStringView rest(m_text + from, m_size - from);
    const qsizetype dashes = rest.indexOf(QLatin1String("--"));
    // The first "--" must be followed by '>', so "<!-- a -- b -->" gives up.
    if (dashes < 0 || dashes + 2 >= rest.size() || rest[dashes + 2] != QLatin1Char('>'))
        return false;
    for (const QChar c : rest.left(dashes))
        if (!IsXmlCodePoint(c.unicode()) || c.isSurrogate())
            return false;
    // Moves past the "-->".
    m_at = from + dashes + 3;
    return true;
}

bool PlainXmlReader::SkipDeclaration() {
    static const QRegularExpression form(QStringLiteral(
        "^<\\?xml[ \\t\\r\\n]+version[ \\t\\r\\n]*=[ \\t\\r\\n]*([\"'])1\\.0\\1"
        "([ \\t\\r\\n]+encoding[ \\t\\r\\n]*=[ \\t\\r\\n]*([\"'])[A-Za-z][A-Za-z0-9._-]*\\3)?"
        "([ \\t\\r\\n]+standalone[ \\t\\r\\n]*=[ \\t\\r\\n]*([\"'])(yes|no)\\5)?[ \\t\\r\\n]*\\?>"));
    // Searched from the text's start, which is where a declaration is accepted. The regex requires
    // version 1.0, then optional encoding and standalone in that order.
    const qsizetype end = QStringView(m_text, m_size).indexOf(QLatin1String("?>"));
    if (end < 0)
        return false;
    const QRegularExpressionMatch match = form.match(QString(m_text, end + 2));
    if (!match.hasMatch())
        return false;
    m_at = end + 2;
    return true;
}

// From the reader's place to the next '<' (or the end): plain characters, known references,
// carriage returns (which XML turns into line feeds) and whole surrogate pairs.
bool PlainXmlReader::ScanText(qsizetype* end, bool* needsDecoding) const {
    qsizetype at = m_at;
    for (; at < m_size; ++at) {
        at = SkipPlainBlocks(m_text, at, m_size);
        if (at == m_size)
            break;
        const char16_t c = m_text[at].unicode();
        // The scalar test repeats SkipPlainBlocks' rule for the tail and for builds without SSE2.
        if (c >= 0x20 && c < 0xD800 && c != '<' && c != '&' && c != ']')
            continue;
        if (c == '<')
            break;
        if (c == '\t' || c == '\n' || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (c == '\r') {
            *needsDecoding = true;
        } else if (c == ']') {
            // Only the sequence "]]>" gives up; a lone ']' passes.
            if (m_size - at >= 3 && m_text[at + 1] == QLatin1Char(']') && m_text[at + 2] == QLatin1Char('>'))
                return false;
        } else if (c == '&') {
            // Twelve units cover '&', "#x", eight digits and ';', so "&#x10FFFF;" fits.
            const qsizetype semicolon =
                QStringView(m_text + at, std::min<qsizetype>(m_size - at, 12)).indexOf(QLatin1Char(';'));
            if (semicolon < 0 || ReferencedCodePoint(QStringView(m_text + at + 1, semicolon - 1)) == 0)
                return false;
            *needsDecoding = true;
            // Jumps to the ';', which the loop's increment then passes.
            at += semicolon;
        } else if (QChar::isHighSurrogate(c) && at + 1 < m_size && m_text[at + 1].isLowSurrogate()) {
            ++at;
        } else {
            // Other control characters, U+FFFE, U+FFFF and unpaired surrogates end up here.
            return false;
        }
    }
    *end = at;
    return true;
}

// Text already checked by ScanText, with its references and line ends resolved.
QString PlainXmlReader::DecodedText(qsizetype from, qsizetype to) const {
    QString text;
    // The output is never longer than the input: each reference shrinks to at most two units, and
    // CR LF becomes one unit.
    text.reserve(to - from);
    for (qsizetype at = from; at < to; ++at) {
        const QChar c = m_text[at];
        if (c == QLatin1Char('&')) {
            // ScanText already proved that a ';' and a valid reference follow.
            const qsizetype semicolon = QStringView(m_text + at, to - at).indexOf(QLatin1Char(';'));
            const char32_t code = ReferencedCodePoint(QStringView(m_text + at + 1, semicolon - 1));
            text.append(QString::fromUcs4(&code, 1));
            at += semicolon;
        } else if (c == QLatin1Char('\r')) {
            // CR LF and a lone CR each become one LF, so "a\r\nb" yields "a\nb".
            text.append(QLatin1Char('\n'));
            if (at + 1 < to && m_text[at + 1] == QLatin1Char('\n'))
                ++at;
        } else {
            text.append(c);
        }
    }
    return text;
}
