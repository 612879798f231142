/*
 * Builds form POST bodies. Each name and value is form-encoded byte by byte from its UTF-8. A
 * value marked pre-encoded is first escaped by PreEncode, so every escape it makes reaches the
 * body escaped twice: a space becomes "%20" and then "%2520".
 */
#include "server/FormEncoding.h"

namespace {
void AppendEscaped(QByteArray& out, char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned char>(byte);
    out += '%';
    // Two hex digits, high nibble first; the byte 0xC3 gives "%C3".
    out += kHex[value >> 4];
    out += kHex[value & 0x0F];
}

bool StaysInPreEncoding(unsigned char byte) {
    static const QByteArray kEscaped("*<>#%\"{}|\\^[]`");
    return byte > 32 && byte < 128 && !kEscaped.contains(static_cast<char>(byte));
}

bool StaysInForm(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

QByteArray FormEncode(const QString& text) {
    QByteArray out;
    for (const char byte : text.toUtf8()) {
        const auto value = static_cast<unsigned char>(byte);
        // A space is turned into '+' before the letter test. Every other byte outside letters,
        // digits and * - . _ is escaped, so "a b&c" becomes "a+b%26c".
        if (value == ' ')
            out += '+';
        else if (StaysInForm(value))
            out += byte;
        else
            AppendEscaped(out, byte);
    }
    return out;
}
} // namespace

QString PreEncode(const QString& value) {
    QByteArray out;
    for (const char byte : value.toUtf8()) {
        if (StaysInPreEncoding(static_cast<unsigned char>(byte)))
            out += byte;
        else
            AppendEscaped(out, byte);
    }
    return QString::fromLatin1(out);
}

QByteArray EncodeForm(const QList<FormLine>& lines) {
    QByteArray body;
    for (const FormLine& line : lines) {
        if (!body.isEmpty())
            body += '&';
        body +=
            FormEncode(line.name) + '=' + FormEncode(line.preEncoded ? PreEncode(line.value) : line.value);
    }
    return body;
}
