#pragma once

// The attendance of one event as comma-separated lines, for a spreadsheet or the member
// system to read.
//
//   AttendanceCsv csv(dm.cdsAttendance, dm.cdsInvitations, sEventID);
//   if (csv.WriteTo(file) != CsvWriteResult::Written) ...
//
// It reads through cursors of its own: the lists' rows, orderings and filters stay as they are.

#include <QString>
#include <memory>

class Cursor;
class QIODevice;
class Table;
enum class LocateMode;

// A field as written: quoted, with inner quotes doubled, only when it holds a comma, a double
// quote or a line break, so that it stays one column; one that begins with =, +, -, @, a tab
// or a carriage return gets a leading apostrophe, so that a spreadsheet shows it as text.
QString CsvField(const QString& sText);

enum class CsvWriteResult { Written, HeaderFailed, LineFailed };

class AttendanceCsv {
public:
    AttendanceCsv(Table& attendance, Table& invitations, const QString& sEventID);
    ~AttendanceCsv();

    // The header when the attendance table holds any row at all, then one line for each
    // check-in of the event in the order the rows were added; UTF-8, CR LF line ends. Give it
    // an unbuffered device, so that a failed write is seen where it happens.
    CsvWriteResult WriteTo(QIODevice& file);

private:
    // Where the attendance fields the export reads sit in the table.
    struct Fields {
        int firstName, lastName, externalID, cardSN, emailAddress, checkIn, checkOut;
    };
    struct InvitationRule {
        const char* keyField;
        QString value;
        LocateMode mode;
    };

    QString Line();
    QString Name();
    // The row's card number; empty for "None" and the like, which name no card.
    QString Card();
    QString MemberID();
    QString InvitationDate();
    QString LocalTimeText(int field);
    // The wanted field of the first invitation found by the first rule that yields a text.
    QString FromInvitations(std::initializer_list<InvitationRule> rules, int wantedField);
    QString Text(int field);

    std::unique_ptr<Cursor> m_attendance;
    std::unique_ptr<Cursor> m_invitations;
    Fields m_fields;
    int m_invitationExternalID;
    int m_registrationDate;
    QString m_sEventID;
    bool m_bAnyAttendance = false;
};
