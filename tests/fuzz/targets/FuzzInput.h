#pragma once

// What every target shares: the input as text, and how a broken promise ends the run.

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

// The input as the program would hold it: UTF-8, or, after the bytes FF FE, UTF-16 code units
// taken as they are (so lone surrogates can reach the readers).
inline QString FuzzText(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf8(bytes);
    return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

[[noreturn]] inline void FuzzFailure(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "FUZZ FAILURE: %s\n%s\n", what, qPrintable(detail.left(2000)));
    std::abort();
}

inline void FuzzCheck(bool holds, const char* what, const QString& detail = QString()) {
    if (!holds)
        FuzzFailure(what, detail);
}
