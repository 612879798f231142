#pragma once

#include <QString>

// Values fixed when the program is built (CMake cache variables); settings keys may override them.
QString DefaultServerURL();
QString BuiltInLookupAPIUser();
QString BuiltInLookupAPISecret();
QString DefaultUpdateURL();
// A package build: new versions come with the system's software updates.
bool UpdatedByPackageManager();
