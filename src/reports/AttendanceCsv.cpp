#include "reports/AttendanceCsv.h"

#include "store/Table.h"
#include "tracking/Identifiers.h"

#include <QIODevice>
#include <algorithm>

namespace {
constexpr QByteArrayView kUnknown("Unknown");
constexpr QByteArrayView kHeader("Name,MemberID,Invitation Date, CheckIn Time, CheckOut Time");
constexpr QByteArrayView kLineEnd("\r\n");

// Lines go out in chunks of about this size.
constexpr qsizetype kWriteChunk = 64 * 1024;

// A short write counts as a failure: the device may take part of the bytes without an error.
bool WriteAll(QIODevice& file, std::string_view bytes) {
    return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

void Append(std::string& text, QByteArrayView more) {
    text.append(more.data(), size_t(more.size()));
}

// Visitors type their own names: a spreadsheet must not read one as a formula.
bool StartsFormula(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool NeedsQuotes(QByteArrayView text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}
} // namespace

void AppendCsvField(std::string& line, QByteArrayView text) {
    const bool quoted = NeedsQuotes(text);
    if (quoted)
        line += '"';
    if (StartsFormula(text))
        line += '\'';
    if (!quoted) {
        Append(line, text);
        return;
    }
    for (const char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

AttendanceCsv::AttendanceCsv(Table& attendance, Table& invitations, const QString& sEventID)
    : m_attendance(attendance), m_invitations(invitations), m_fields(AttendanceFieldsOf(m_attendance)),
      m_invitationFields(InvitationFieldsOf(m_invitations)), m_eventID(sEventID.toUtf8()),
      m_byMemberID(invitations, QStringLiteral("EventID;ExternalID"), LocateMode::Exact),
      m_byCard(invitations, QStringLiteral("EventID;CardSN"), LocateMode::Exact),
      m_byEmail(invitations, QStringLiteral("EventID;EmailAddress"), LocateMode::CaseInsensitive) {}

AttendanceCsv::AttendanceFields AttendanceCsv::AttendanceFieldsOf(const RowScan& rows) {
    return {rows.StoredField("EventID"),    rows.StoredField("FirstName"),  rows.StoredField("LastName"),
            rows.StoredField("ExternalID"), rows.StoredField("CardSN"),     rows.StoredField("EmailAddress"),
            rows.StoredField("UTCCheckIn"), rows.StoredField("UTCCheckOut")};
}

AttendanceCsv::InvitationFields AttendanceCsv::InvitationFieldsOf(const RowScan& rows) {
    return {rows.StoredField("EventID"), rows.StoredField("Deleted"), rows.StoredField("ExternalID"),
            rows.StoredField("RegistrationDate")};
}

AttendanceCsv::~AttendanceCsv() = default;

CsvWriteResult AttendanceCsv::WriteTo(QIODevice& file) {
    if (m_attendance.LiveCount() == 0)
        return CsvWriteResult::Written;
    std::string pending(kHeader.data(), size_t(kHeader.size()));
    Append(pending, kLineEnd);
    if (!WriteAll(file, pending))
        return CsvWriteResult::HeaderFailed;
    pending.clear();
    pending.reserve(kWriteChunk + 1024);
    const std::vector<quint32> rows = CheckInRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + kRowsAhead < rows.size())
            m_attendance.FetchRow(rows[i + kRowsAhead]);
        AppendLine(rows[i], pending);
        if (pending.size() >= size_t(kWriteChunk)) {
            if (!WriteAll(file, pending))
                return CsvWriteResult::LineFailed;
            pending.clear();
        }
    }
    return pending.empty() || WriteAll(file, pending) ? CsvWriteResult::Written : CsvWriteResult::LineFailed;
}

std::vector<quint32> AttendanceCsv::CheckInRows() const {
    std::vector<quint32> rows;
    for (quint32 row = 0; row < m_attendance.End(); ++row) {
        m_attendance.FetchRow(row + kRowsAhead);
        if (m_attendance.Alive(row) && m_attendance.Text(row, m_fields.eventID) == m_eventID &&
            !m_attendance.IsNull(row, m_fields.checkIn))
            rows.push_back(row);
    }
    return rows;
}

void AttendanceCsv::AppendLine(quint32 row, std::string& line) {
    AppendName(row, line);
    line += ',';
    AppendMemberID(row, line);
    line += ',';
    AppendInvitationDate(row, line);
    line += ',';
    AppendLocalTime(row, m_fields.checkIn, line);
    line += ',';
    AppendLocalTime(row, m_fields.checkOut, line);
    Append(line, kLineEnd);
}

void AttendanceCsv::AppendCellOrUnknown(std::string& line) {
    AppendCsvField(line, m_cell.empty() ? kUnknown : QByteArrayView(m_cell.data(), qsizetype(m_cell.size())));
}

void AttendanceCsv::AppendName(quint32 row, std::string& line) {
    const QByteArrayView first = m_attendance.Text(row, m_fields.firstName);
    const QByteArrayView last = m_attendance.Text(row, m_fields.lastName);
    m_cell.clear();
    if (!first.isEmpty() && !last.isEmpty()) {
        Append(m_cell, first);
        m_cell += ' ';
        Append(m_cell, last);
    }
    AppendCellOrUnknown(line);
}

QByteArrayView AttendanceCsv::Card(quint32 row) const {
    const QByteArrayView cardSN = m_attendance.Text(row, m_fields.cardSN);
    return IsNoCard(cardSN) ? QByteArrayView() : cardSN;
}

void AttendanceCsv::AppendMemberID(quint32 row, std::string& line) {
    QByteArrayView id = m_attendance.Text(row, m_fields.externalID);
    if (id.isEmpty())
        id = FromInvitations(
            {{m_byCard, Card(row)}, {m_byEmail, m_attendance.Text(row, m_fields.emailAddress)}},
            m_invitationFields.externalID);
    m_cell.clear();
    if (!id.isEmpty()) {
        m_cell += '\'';
        Append(m_cell, id);
        m_cell += '\'';
    }
    AppendCellOrUnknown(line);
}

void AttendanceCsv::AppendInvitationDate(quint32 row, std::string& line) {
    const QByteArrayView date = FromInvitations({{m_byMemberID, m_attendance.Text(row, m_fields.externalID)},
                                                 {m_byCard, Card(row)},
                                                 {m_byEmail, m_attendance.Text(row, m_fields.emailAddress)}},
                                                m_invitationFields.registrationDate);
    m_cell.assign(date.data(), size_t(date.size()));
    AppendCellOrUnknown(line);
}

QByteArrayView AttendanceCsv::FromInvitations(std::initializer_list<InvitationRule> rules, int wantedField) {
    const auto notDeleted = [this](quint32 row) {
        return !m_invitations.Boolean(row, m_invitationFields.deleted);
    };
    for (const auto& [invitations, value] : rules) {
        if (value.isEmpty())
            continue;
        if (const auto found = invitations.Find({m_eventID, value}, notDeleted)) {
            const QByteArrayView text = m_invitations.Text(*found, wantedField);
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

void AttendanceCsv::AppendLocalTime(quint32 row, int field, std::string& line) {
    m_cell.clear();
    if (!m_attendance.IsNull(row, field))
        m_times.AppendUtf8(UTCDateTimeToLocalDateTimeCached(m_attendance.DateTime(row, field)), m_cell);
    AppendCellOrUnknown(line);
}
