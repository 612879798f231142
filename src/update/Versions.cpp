/*
 * Compares dotted versions by their first three numeric fields. ParseVersion splits at the first
 * two dots, and each comparison parses both sides into a tuple compared field by field.
 */
#include "update/Versions.h"

#include <tuple>

namespace {
// Digits only: no sign, blank or further dot; a number too large for an int counts as 0 too.
int WholeNumber(const QString& sText) {
    for (const QChar c : sText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const int value = sText.toInt(&ok, 10);
    // An empty field also fails toInt and counts as 0.
    return ok ? value : 0;
}

std::tuple<int, int, int> Parsed(const QString& version) {
    int major = 0, minor = 0, release = 0;
    ParseVersion(version, major, minor, release);
    return {major, minor, release};
}
} // namespace

void ParseVersion(const QString& version, int& major, int& minor, int& release) {
    const qsizetype firstDot = version.indexOf(QLatin1Char('.'));
    const qsizetype secondDot = firstDot < 0 ? -1 : version.indexOf(QLatin1Char('.'), firstDot + 1);
    major = WholeNumber(version.left(firstDot < 0 ? version.size() : firstDot));
    minor = firstDot < 0
                ? 0
                : WholeNumber(version.mid(firstDot + 1, secondDot < 0 ? -1 : secondDot - firstDot - 1));
    release = secondDot < 0 ? 0 : WholeNumber(version.mid(secondDot + 1));
}

bool VersionEquals(const QString& version1, const QString& version2) {
    return Parsed(version1) == Parsed(version2);
}

bool VersionGreaterThan(const QString& version1, const QString& version2) {
    return Parsed(version1) > Parsed(version2);
}

bool VersionGreaterThanEqualTo(const QString& version1, const QString& version2) {
    return Parsed(version1) >= Parsed(version2);
}

bool VersionLessThan(const QString& version1, const QString& version2) {
    return Parsed(version1) < Parsed(version2);
}

bool VersionLessThanEqualTo(const QString& version1, const QString& version2) {
    return Parsed(version1) <= Parsed(version2);
}
