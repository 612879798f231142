#pragma once

// The attendance of one event as comma-separated lines, for a spreadsheet or the member
// system to read.
//
//   AttendanceCsv csv(dm.cdsAttendance, dm.cdsInvitations, sEventID);
//   if (csv.WriteTo(file) != CsvWriteResult::Written) ...
//
// It reads the tables' stored rows as they are: the lists' rows, orderings and filters stay
// as they are, and an event of many thousand check-ins is written in a blink (a large one on
// two cores, the tables only read meanwhile).

#include "store/Conversions.h"
#include "store/RowScan.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class LineBlocks;
class PendingLines;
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
    using Row = RowScan::Row;
    // What a line finds its invitation by, and the look-up it makes first (by the first of them
    // that is not empty), worked out a few lines ahead so that the look-up's memory is fetched
    // while the lines before are written.
    struct LineLookups {
        QByteArrayView memberID, card, email;
        FirstRowLookup* first = nullptr;
        QByteArrayView firstValue;
        quint64 hash = 0;
        quint32 firstRow = 0;         // the first of the look-up's rows under hash
        std::optional<quint32> found; // the invitation the first look-up finds, once made
    };
    // A look-up of the event's invitations and the value to look for.
    using InvitationRule = std::pair<FirstRowLookup&, QByteArrayView>;

    // The event's rows with a check-in among rows [from, to), in the order they were added.
    std::vector<quint32> CheckInRows(quint32 from, quint32 to) const;
    // The lines of the event, written as they are put together; false when a write fails.
    bool WriteOnOneCore(QIODevice& file);
    // The lines of a large table's event, put together on two cores; false when a write fails.
    bool WriteOnTwoCores(QIODevice& file);
    // Writes the blocks in order, putting unclaimed ones together while the next is not ready.
    bool WriteBlocks(LineBlocks& blocks, QIODevice& file);
    // Claims the next unclaimed block and puts its lines together; false when none is left.
    bool PutBlockTogether(LineBlocks& blocks);
    // Puts the rows' lines together, written to file a chunk at a time, or kept whole without
    // one; false when a write fails.
    bool AppendLines(const std::vector<quint32>& rows, PendingLines& pending, QIODevice* file);
    // Works out the look-ups of the next lines from `start` on and asks for their memory, step
    // by step.
    void PlanLookups(const std::vector<quint32>& rows, size_t start, std::vector<LineLookups>& plans);
    LineLookups PlanLookup(const Row& row);
    void AppendLine(const Row& row, LineLookups& lookups, PendingLines& lines);
    // The attendee's own member ID, or else their invitation's; empty when neither has one.
    QByteArrayView MemberID(const LineLookups& lookups);
    QByteArrayView InvitationDate(const LineLookups& lookups);
    QByteArrayView LocalTime(const Row& row, int field, DisplayDateTimes& times);
    // The wanted field of the invitation the line's first look-up found, if any.
    QByteArrayView FoundText(const LineLookups& lookups, int wantedField) const;
    // The wanted field of the first invitation found by the first rule that yields a text.
    QByteArrayView FromInvitations(std::initializer_list<InvitationRule> rules, const LineLookups& lookups,
                                   int wantedField);

    Table& m_attendanceTable;
    Table& m_invitationTable;
    QString m_sEventID;
    RowScan m_attendance;
    RowScan m_invitations;
    AttendanceFields m_fields;
    InvitationFields m_invitationFields;
    QByteArray m_eventID;
    // The event's invitations by each key a line may look them up by; "first" means first
    // in the order the invitations were added.
    FirstRowLookup m_byMemberID, m_byCard, m_byEmail;
    const std::function<bool(quint32)> m_notDeleted; // which invitations a look-up may find
    // Rows lie scattered over memory: each is asked for this many rows ahead.
    static constexpr size_t kRowsAhead = 8;
    // Lines are planned this many at a time: enough look-ups to overlap their waits.
    static constexpr size_t kLinesPlanned = 16;
    // From this many rows in the table on, a second core is worth starting.
    static constexpr size_t kSharedFrom = 8192;
    // Check-ins and check-outs each come mostly in order: each keeps its own last minute's text.
    DisplayDateTimes m_checkInTimes, m_checkOutTimes;
};
