/*
 * Supplies the attendance list: a column table binding headers to record fields, the calculated
 * fields filled for each record, the photo decision for the selected attendee, and a list model
 * that formats cells. The constructor installs AttendanceCalcFields on the table and ensures an
 * ExternalID ordering exists. CellData formats the row-number, check-box and date columns itself
 * and hands the rest to CursorListModel.
 */
#include "tracking/AttendanceListModel.h"

#include "core/ProgramState.h"
#include "store/Conversions.h"
#include "store/Table.h"
#include "tracking/Identifiers.h"

#include <cmath>

namespace {
// Each entry pairs a header with the field it shows. CheckIn, CheckOut and Notes show calculated
// fields rather than the stored ones of similar name.
const QVector<ListColumn> kColumns = {
    {QStringLiteral("Row"), QStringLiteral("Row"), 40},
    {QStringLiteral("CardSN"), QStringLiteral("CardSN"), 72},
    {QStringLiteral("ExternalID"), QStringLiteral("ExternalID"), 64},
    {QStringLiteral("LastName"), QStringLiteral("LastName"), 64},
    {QStringLiteral("FirstName"), QStringLiteral("FirstName"), 64},
    {QStringLiteral("EmailAddress"), QStringLiteral("EmailAddress"), 90},
    {QStringLiteral("Telephone"), QStringLiteral("Telephone"), 64},
    {QStringLiteral("Company"), QStringLiteral("Company"), 100},
    {QStringLiteral("CheckIn"), QStringLiteral("LocalCheckIn"), 124},
    {QStringLiteral("CheckOut"), QStringLiteral("LocalCheckOut"), 124},
    {QStringLiteral("TotalTime"), QStringLiteral("TotalTime"), 64},
    {QStringLiteral("CheckInMethod"), QStringLiteral("CheckInMethod"), 64},
    {QStringLiteral("Uploaded"), QStringLiteral("Uploaded"), 56},
    {QStringLiteral("Modified"), QStringLiteral("Modified"), 64},
    {QStringLiteral("Verified"), QStringLiteral("Verified"), 48},
    {QStringLiteral("Notes"), QStringLiteral("NotesShort"), 200},
};

const QString kRowHeader = QStringLiteral("Row");
const QString kExternalID = QStringLiteral("ExternalID");
constexpr qint64 kMsPerDay = 86400000;

bool IsBooleanField(const QString& sField) {
    return sField == QLatin1String("Uploaded") || sField == QLatin1String("Modified") ||
           sField == QLatin1String("Verified");
}

bool IsDateTimeField(const QString& sField) {
    return sField == QLatin1String("LocalCheckIn") || sField == QLatin1String("LocalCheckOut");
}
} // namespace

// The sign is dropped. For a negative span, whole days are dropped too, and only the remainder
// within a day is shown. If 1.5 days converts to 129600000 ms, that gives days 1 and seconds
// 43200, so "1 day 12:00:00"; -0.25 gives "06:00:00".
QString TotalTimeText(double dtSpan) {
    const qint64 ms = std::llabs(SpanInMilliseconds(dtSpan));
    const qint64 days = dtSpan < 0 ? 0 : ms / kMsPerDay;
    const qint64 seconds = (ms % kMsPerDay) / 1000;
    QString text;
    if (days == 1)
        text = QStringLiteral("1 day ");
    else if (days >= 2)
        text = QString::number(days) + QStringLiteral(" days ");
    return text + QStringLiteral("%1:%2:%3")
                      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Check-out and total time appear only when both times are set, so a check-out without a check-in
// shows nothing. Verified needs both UserID and CardSN. NotesShort keeps the first 200 characters.
void AttendanceCalcFields(CalcRecord& record) {
    const QVariant checkIn = record.Value(QStringLiteral("UTCCheckIn"));
    const QVariant checkOut = record.Value(QStringLiteral("UTCCheckOut"));
    const bool bBoth = !checkIn.isNull() && !checkOut.isNull();
    record.SetCalculated(QStringLiteral("LocalCheckIn"),
                         checkIn.isNull() ? QVariant()
                                          : QVariant(UTCDateTimeToLocalDateTimeCached(checkIn.toDouble())));
    record.SetCalculated(QStringLiteral("LocalCheckOut"),
                         bBoth ? QVariant(UTCDateTimeToLocalDateTimeCached(checkOut.toDouble()))
                               : QVariant());
    record.SetCalculated(QStringLiteral("TotalTime"),
                         bBoth ? QVariant(TotalTimeText(checkOut.toDouble() - checkIn.toDouble()))
                               : QVariant());
    record.SetCalculated(QStringLiteral("Verified"), !record.IsNull(QStringLiteral("UserID")) &&
                                                         !record.IsNull(QStringLiteral("CardSN")));
    const QVariant notes = record.Value(QStringLiteral("Notes"));
    record.SetCalculated(QStringLiteral("NotesShort"),
                         notes.isNull() ? QVariant() : QVariant(notes.toString().left(200)));
}

// Returns Hidden for no card, a table being edited, or a card not in the cache. Returns Photo when
// an Image is stored. Otherwise it starts a download and returns Loading, unless offline, drawing,
// lacking a URL or lacking a callback.
AttendeePhotoShown ShowAttendeePhoto(Table& agentData, const QString& sCardSN, const ProgramState& state,
                                     const GetAgentPhotoFunction& GetAgentPhoto) {
    if (IsNoCard(sCardSN) || agentData.State() != DataSetState::Browse ||
        !agentData.Locate(QStringLiteral("CardSN"), sCardSN, LocateMode::Exact))
        return AttendeePhotoShown::Hidden;
    if (!agentData.FieldByName(QStringLiteral("Image")).IsNull())
        return AttendeePhotoShown::Photo;
    const QString sURL = agentData.FieldByName(QStringLiteral("PhotoURL")).AsString();
    if (state.bOffline || sURL.isEmpty() || state.bDrawingInProgress || !GetAgentPhoto)
        return AttendeePhotoShown::Hidden;
    GetAgentPhoto(sCardSN, sURL);
    return AttendeePhotoShown::Loading;
}

// The sort field passed to the base is UTCCheckIn.
AttendanceListModel::AttendanceListModel(Table& attendance, QObject* parent)
    : CursorListModel(attendance, kColumns, QStringLiteral("UTCCheckIn"), parent) {
    attendance.SetOnCalcFields(AttendanceCalcFields);
    // No ordering of the table carries this header's name; clicking it sorts by the field
    // like every other header.
    if (!attendance.HasIndex(kExternalID))
        attendance.AddIndex({kExternalID, {kExternalID}});
}

void AttendanceListModel::DoAttendanceColumnClick(const QString& sHeader) {
    // The row-number column has no field to sort by.
    if (sHeader == kRowHeader)
        return;
    ClickSortOrder(sHeader);
}

// The Row column shows row+1, right-aligned. Boolean fields answer only the check-state role, as
// check boxes. The local times answer only the display role, formatted, and are empty when null.
QVariant AttendanceListModel::CellData(int row, int column, int role) const {
    const QString& sField = Columns().at(column).field;
    if (sField == kRowHeader) {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return role == Qt::DisplayRole ? QVariant(row + 1) : QVariant();
    }
    if (IsBooleanField(sField)) {
        if (role != Qt::CheckStateRole)
            return {};
        return FieldValue(row, column).toBool() ? Qt::Checked : Qt::Unchecked;
    }
    if (IsDateTimeField(sField)) {
        const QVariant value = FieldValue(row, column);
        if (role != Qt::DisplayRole || value.isNull())
            return {};
        return DateTimeToDisplayString(value.toDouble());
    }
    return CursorListModel::CellData(row, column, role);
}
