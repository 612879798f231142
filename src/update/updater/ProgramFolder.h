#pragma once

#include <QString>
#include <QStringList>

// Which folders the updater may replace: only a program folder the install step (or an earlier
// update) made, whose manifest lists everything it holds. Shared by the program, which says so
// before it downloads anything, and by the updater, which checks again before it changes anything.

// The manifest's name inside the program folder: one entry a line, its path relative to the
// folder, a folder's path ending in "/".
extern const QString kManifestName;

// Why the folder must not be replaced; empty when it may.
QString WhyNotReplaceable(const QString& sFolder);

// What the folder holds now, in the manifest's form (without the manifest itself).
QStringList FolderEntries(const QString& sFolder);

// Writes the manifest of what the folder holds now.
bool WriteManifest(const QString& sFolder);
