#pragma once

// Guest lists as CSV files and as the normalised lines the import dialog holds: five values,
// ExternalID,CardSN,UserName,Email,RegistrationDate, where "NULL" marks an absent value.

#include <QString>
#include <QStringList>
#include <optional>

// Where each role's column is in a CSV header (-1: not there).
struct ColumnHeaderLocations {
    int iExternalID = -1;
    int iRegistrationDate = -1;
    int iCardSN = -1;
    int iUserName = -1;
    int iEmail = -1;
};

// The cells of one CSV line: separated by commas; a cell that starts with a double quote runs
// to the closing one, two double quotes inside standing for one.
QStringList SplitCsvLine(const QString& sLine);
// Values joined by commas; a value holding a comma or a double quote is quoted so it stays one.
QString JoinCsvLine(const QStringList& values);

// Maps the header cells (whole cells, any letter case) to roles; false with the message when
// the member-ID or registration-date column is missing.
bool processHeaders(const QStringList& lineList, ColumnHeaderLocations& columnHeaderLocations,
                    QString& sMessage);

// A file's bytes as text: UTF-8, or Latin-1 when they are not valid UTF-8; no byte-order mark.
QString DecodeCsvBytes(const QByteArray& bytes);

// What loading a CSV added to the dialog, and the message to show when it stopped.
struct CsvLoadResult {
    QStringList added;
    QString sMessage;
};
// Normalises the data lines of a CSV text, leaving out lines the dialog already holds
// (currentLines) or that repeat an earlier one.
CsvLoadResult LoadInviteeCsv(const QString& sText, const QStringList& currentLines);
// The same for a file; a file that cannot be read gives a message naming the reason.
CsvLoadResult LoadInviteeFile(const QString& sPath, const QStringList& currentLines);

// One line of the dialog as the import reads it: a whole invitee, or a Tallybadge serial
// number alone. Absent values are empty optionals.
struct InviteeLine {
    bool bCardOnly = false;
    QString sExternalID;
    std::optional<QString> sCardSN, sUserName, sEmailAddress, sRegistrationDate;
};
// Empty when the line holds no invitee (a blank line), or the line's shape is wrong.
std::optional<InviteeLine> ParseInviteeLine(const QString& sLine);
// A message naming the first line that is neither five values nor a serial number alone;
// empty when every line can be imported.
QString InviteeLinesProblem(const QStringList& lines);
