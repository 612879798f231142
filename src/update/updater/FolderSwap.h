#pragma once

#include <QString>

class UpdateLog;

// The archive as the user's side of the updater found it: what the install checks its own copy
// against, so a file swapped in the meantime is never installed.
struct ExpectedArchive {
    qint64 size = -1;
    QString sha256; // lower-case hexadecimal
};

// The archive's size and sha256 as it is now; size -1 when it cannot be read.
ExpectedArchive MeasureArchive(const QString& sArchive);

// Copies the .tar.gz into a folder of its own beside the program folder (only this user may
// enter it), checks the copy against `expected`, unpacks it there without owners or special
// permission bits, and exchanges the result with the program folder in one step; on any failure
// the old folder stays as it was. Refuses a folder that is not Attendra's own (ProgramFolder.h).
// The archive holds the folder's contents, at its top or inside one folder, and must hold the
// program (sProgramName).
bool InstallUpdate(const QString& sArchive, const ExpectedArchive& expected, const QString& sFolder,
                   const QString& sProgramName, UpdateLog& log);

// Appends time-stamped lines to a file it never reaches through a symbolic link, and to
// standard error, where the user's side of the updater collects what the administrator's side did.
class UpdateLog {
public:
    explicit UpdateLog(QString sPath) : m_path(std::move(sPath)) {}
    void Line(const QString& sText) const;

private:
    QString m_path;
};
