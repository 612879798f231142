#include "reports/AttendanceCsv.h"

#include "store/Conversions.h"
#include "store/Table.h"
#include "tracking/Identifiers.h"

#include <QIODevice>

namespace {
const QString kUnknown = QStringLiteral("Unknown");
const QByteArray kHeader = QByteArrayLiteral("Name,MemberID,Invitation Date, CheckIn Time, CheckOut Time");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

int FieldIndex(const Cursor& cursor, const char* name) {
    return cursor.Def().FieldIndex(QLatin1String(name));
}

QString OrUnknown(const QString& sText) {
    return sText.isEmpty() ? kUnknown : sText;
}

// Lines go out in chunks of about this size.
constexpr qsizetype kWriteChunk = 64 * 1024;

// A short write counts as a failure: the device may take part of the bytes without an error.
bool WriteAll(QIODevice& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size();
}
} // namespace

QString CsvField(const QString& sText) {
    // Visitors type their own names: a spreadsheet must not read one as a formula.
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    const QString sCell =
        !sText.isEmpty() && kFormulaStarts.contains(sText.at(0)) ? QLatin1Char('\'') + sText : sText;
    static const QString kNeedsQuotes = QStringLiteral(",\"\r\n");
    for (const QChar c : sCell)
        if (kNeedsQuotes.contains(c)) {
            QString quoted = sCell;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    return sCell;
}

AttendanceCsv::AttendanceCsv(Table& attendance, Table& invitations, const QString& sEventID)
    : m_attendance(attendance.Clone()),
      m_invitations(invitations.Clone()), m_fields{FieldIndex(attendance, "FirstName"),
                                                   FieldIndex(attendance, "LastName"),
                                                   FieldIndex(attendance, "ExternalID"),
                                                   FieldIndex(attendance, "CardSN"),
                                                   FieldIndex(attendance, "EmailAddress"),
                                                   FieldIndex(attendance, "UTCCheckIn"),
                                                   FieldIndex(attendance, "UTCCheckOut")},
      m_invitationExternalID(FieldIndex(invitations, "ExternalID")),
      m_registrationDate(FieldIndex(invitations, "RegistrationDate")), m_sEventID(sEventID) {
    // A cursor of its own, in the order the rows were added, whatever the list shows.
    m_attendance->SetIndexName(QString());
    m_bAnyAttendance = !m_attendance->IsEmpty();
    m_attendance->ApplyFilter(Filter::FieldEquals(QStringLiteral("EventID"), sEventID));
    // "First" invitation means first in the order the invitations were added.
    m_invitations->SetIndexName(QString());
    m_invitations->ApplyFilter(Filter::FieldEquals(QStringLiteral("EventID"), sEventID)
                                   .And(Filter::FieldEquals(QStringLiteral("Deleted"), false)));
}

AttendanceCsv::~AttendanceCsv() = default;

CsvWriteResult AttendanceCsv::WriteTo(QIODevice& file) {
    if (!m_bAnyAttendance)
        return CsvWriteResult::Written;
    if (!WriteAll(file, kHeader + kLineEnd))
        return CsvWriteResult::HeaderFailed;
    QByteArray pending;
    for (m_attendance->First(); !m_attendance->Eof(); m_attendance->Next()) {
        if (m_attendance->FieldByIndex(m_fields.checkIn).IsNull())
            continue;
        pending += Line().toUtf8() + kLineEnd;
        if (pending.size() >= kWriteChunk) {
            if (!WriteAll(file, pending))
                return CsvWriteResult::LineFailed;
            pending.clear();
        }
    }
    return pending.isEmpty() || WriteAll(file, pending) ? CsvWriteResult::Written
                                                        : CsvWriteResult::LineFailed;
}

QString AttendanceCsv::Line() {
    return QStringList{CsvField(Name()), CsvField(MemberID()), CsvField(InvitationDate()),
                       CsvField(LocalTimeText(m_fields.checkIn)), CsvField(LocalTimeText(m_fields.checkOut))}
        .join(QLatin1Char(','));
}

QString AttendanceCsv::Text(int field) {
    return m_attendance->FieldByIndex(field).AsString();
}

QString AttendanceCsv::Card() {
    const QString sCardSN = Text(m_fields.cardSN);
    return IsNoCard(sCardSN) ? QString() : sCardSN;
}

QString AttendanceCsv::Name() {
    const QString sFirst = Text(m_fields.firstName);
    const QString sLast = Text(m_fields.lastName);
    return sFirst.isEmpty() || sLast.isEmpty() ? kUnknown : sFirst + QLatin1Char(' ') + sLast;
}

QString AttendanceCsv::MemberID() {
    QString sID = Text(m_fields.externalID);
    if (sID.isEmpty())
        sID = FromInvitations({{"CardSN", Card(), LocateMode::Exact},
                               {"EmailAddress", Text(m_fields.emailAddress), LocateMode::CaseInsensitive}},
                              m_invitationExternalID);
    return sID.isEmpty() ? kUnknown : QLatin1Char('\'') + sID + QLatin1Char('\'');
}

QString AttendanceCsv::InvitationDate() {
    return OrUnknown(
        FromInvitations({{"ExternalID", Text(m_fields.externalID), LocateMode::Exact},
                         {"CardSN", Card(), LocateMode::Exact},
                         {"EmailAddress", Text(m_fields.emailAddress), LocateMode::CaseInsensitive}},
                        m_registrationDate));
}

QString AttendanceCsv::FromInvitations(std::initializer_list<InvitationRule> rules, int wantedField) {
    for (const InvitationRule& rule : rules) {
        if (rule.value.isEmpty())
            continue;
        if (!m_invitations->Locate(QStringLiteral("EventID;") + QLatin1String(rule.keyField),
                                   {m_sEventID, rule.value}, rule.mode))
            continue;
        const QString sFound = m_invitations->FieldByIndex(wantedField).AsString();
        if (!sFound.isEmpty())
            return sFound;
    }
    return QString();
}

QString AttendanceCsv::LocalTimeText(int field) {
    const Field time = m_attendance->FieldByIndex(field);
    if (time.IsNull())
        return kUnknown;
    return OrUnknown(DateTimeToDisplayString(UTCDateTimeToLocalDateTimeCached(time.AsDateTime())));
}
