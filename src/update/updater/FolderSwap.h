#pragma once

#include <QString>

class UpdateLog;

// Unpacks the .tar.gz beside the program folder and exchanges the two in one step; on any
// failure the old folder stays as it was. The archive holds the folder's contents, at its top or
// inside one folder, and must hold the program (sProgramName).
bool InstallUpdate(const QString& sArchive, const QString& sFolder, const QString& sProgramName,
                   UpdateLog& log);

// Appends time-stamped lines to a file.
class UpdateLog {
public:
    explicit UpdateLog(QString sPath) : m_path(std::move(sPath)) {}
    void Line(const QString& sText) const;

private:
    QString m_path;
};
