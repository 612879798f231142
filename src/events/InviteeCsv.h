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
// Values joined by commas; a value holding a comma, a double quote or a line break is quoted
// so it stays one.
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
    int skipped = 0; // data lines that name nobody (no member ID and no card)
};
// Normalises the data lines of a CSV text (records as RFC 4180 has them: quoted values may
// hold line breaks; CR LF, LF or CR end a record), leaving out lines the dialog already holds
// (currentLines), lines that repeat an earlier one, and lines that name nobody (counted).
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
// A line with no member ID and no card (a blank spreadsheet row): it is skipped.
bool NamesNobody(const InviteeLine& invitee);
// The message for a value longer than its invitation field; empty when it fits.
QString InvitationValueTooLong(const QString& sFieldName, const QString& sValue);
// A message naming the first line that is neither five values nor a serial number alone, or
// that holds a value longer than its field; empty when every line can be imported.
QString InviteeLinesProblem(const QStringList& lines);
