#pragma once

#include <QString>

// A version text read as major.minor.release; a missing part or one that is not a whole decimal
// number counts as 0 ("2.4.6.1" reads as 2.4.0).
void ParseVersion(const QString& version, int& major, int& minor, int& release);

bool VersionEquals(const QString& version1, const QString& version2);
bool VersionGreaterThan(const QString& version1, const QString& version2);
bool VersionGreaterThanEqualTo(const QString& version1, const QString& version2);
bool VersionLessThan(const QString& version1, const QString& version2);
bool VersionLessThanEqualTo(const QString& version1, const QString& version2);
