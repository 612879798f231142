#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of a form POST. A pre-encoded value is escaped once before the form encoding, which
// the service undoes after decoding the form.
struct FormLine {
    QString name;
    QString value;
    bool preEncoded = false;
};

// Escapes controls, spaces, non-ASCII and the characters * < > # % " { } | \ ^ [ ] ` as %XX of
// their UTF-8 bytes; everything else stays.
QString PreEncode(const QString& value);
// The body: each name and value form-encoded (space as "+"), joined as name=value by "&".
QByteArray EncodeForm(const QList<FormLine>& lines);
