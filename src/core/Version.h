/*
 * Supplies the program's version text from a single inline function.
 */
#pragma once

#include <QString>

inline QString GetVersionString() {
    return QStringLiteral("2.4.6");
}
