#pragma once

// Where the data files live, and the migration of an older Events file.

#include <QString>

// The user's documents folder, no trailing separator ("~/Documents" by default); the folder
// "Documents" in the application-data folder when the system reports none.
QString GetSaveFolder();
// GetSaveFolder() + "/Attendra/", created with its parents; the documents folder (with a
// trailing separator) when it cannot be created.
QString GetDataFolder();
// The system's folder for temporary files, no trailing separator.
QString GetTemporaryDirectory();

// An "Events.cds" in dataFolder without RequireInvitation is rewritten as "EventsNew.cds"
// with every Events field and RequireInvitation false, then the old file becomes
// "Events.bak.<n>" (smallest free n from 1) and the new one "Events.cds". Errors end the
// migration silently, leaving the files as they are at that moment.
void UpdateDatabase(const QString& dataFolder);
