#pragma once

// The attendance of one event as comma-separated lines, for a spreadsheet or the member
// system to read.
//
//   AttendanceCsv csv(dm.cdsAttendance, dm.cdsInvitations, sEventID);
//   if (csv.WriteTo(file) != CsvWriteResult::Written) ...
//
// It reads the tables' stored rows as they are: the lists' rows, orderings and filters stay
// as they are, and an event of many thousand check-ins is written in a blink.

#include "store/Conversions.h"
#include "store/RowScan.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QIODevice;
class Table;

// Appends a field (UTF-8) as written: quoted, with inner quotes doubled, only when it holds a
// comma, a double quote or a line break, so that it stays one column; one that begins with
// =, +, -, @, a tab or a carriage return gets a leading apostrophe, so that a spreadsheet
// shows it as text.
void AppendCsvField(std::string& line, QByteArrayView text);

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
    // Where the fields the export reads sit in the tables.
    struct AttendanceFields {
        int eventID, firstName, lastName, externalID, cardSN, emailAddress, checkIn, checkOut;
    };
    struct InvitationFields {
        int eventID, deleted, externalID, registrationDate;
    };
    static AttendanceFields AttendanceFieldsOf(const RowScan& rows);
    static InvitationFields InvitationFieldsOf(const RowScan& rows);
    // A look-up of the event's invitations and the value to look for.
    using InvitationRule = std::pair<FirstRowLookup&, QByteArrayView>;

    // The event's rows with a check-in, in the order they were added.
    std::vector<quint32> CheckInRows() const;
    void AppendLine(quint32 row, std::string& line);
    void AppendName(quint32 row, std::string& line);
    void AppendMemberID(quint32 row, std::string& line);
    void AppendInvitationDate(quint32 row, std::string& line);
    void AppendLocalTime(quint32 row, int field, std::string& line);
    // The row's card number; empty for "None" and the like, which name no card.
    QByteArrayView Card(quint32 row) const;
    // The wanted field of the first invitation found by the first rule that yields a text.
    QByteArrayView FromInvitations(std::initializer_list<InvitationRule> rules, int wantedField);
    // The cell built so far, or "Unknown" when it is empty.
    void AppendCellOrUnknown(std::string& line);

    RowScan m_attendance;
    RowScan m_invitations;
    AttendanceFields m_fields;
    InvitationFields m_invitationFields;
    QByteArray m_eventID;
    // The event's invitations by each key a line may look them up by; "first" means first
    // in the order the invitations were added.
    FirstRowLookup m_byMemberID, m_byCard, m_byEmail;
    // Rows lie scattered over memory: each is asked for this many rows ahead.
    static constexpr size_t kRowsAhead = 8;
    DisplayDateTimes m_times;
    std::string m_cell; // one cell as it is put together, kept to save its memory
};
