#pragma once

#include "tracking/CursorListModel.h"

#include <functional>

class CalcRecord;
struct ProgramState;

// "1 day 00:00:05", "2 days 03:15:00", "00:45:12" for a span given in days.
QString TotalTimeText(double dtSpan);
// The display-only fields of an attendance record (local times, total time, verified, short notes).
void AttendanceCalcFields(CalcRecord& record);

// What the attendee panel shows for the selected attendance row.
enum class AttendeePhotoShown { Hidden, Photo, Loading };
using GetAgentPhotoFunction = std::function<void(const QString& sCardSN, const QString& sURL)>;
// Looks the card up in the photo cache (whose cursor ends on the attendee's row) and starts
// the download when the cached picture is missing and may be fetched (never without a
// GetAgentPhoto to call).
AttendeePhotoShown ShowAttendeePhoto(Table& agentData, const QString& sCardSN, const ProgramState& state,
                                     const GetAgentPhotoFunction& GetAgentPhoto);

// The attendance list of the selected event with its computed columns.
class AttendanceListModel : public CursorListModel {
    Q_OBJECT
public:
    // Adds the "ExternalID" ordering to the table when it is missing.
    explicit AttendanceListModel(Table& attendance, QObject* parent = nullptr);

    // "Row" is ignored; any other header selects or flips its sort order.
    void DoAttendanceColumnClick(const QString& sHeader);

protected:
    QVariant CellData(int row, int column, int role) const override;
};
