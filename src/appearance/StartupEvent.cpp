/*
 * Picks the startup event from the saved identifier and the events in date order.
 */
#include "appearance/StartupEvent.h"

QString ChooseStartupEvent(const QString& sSavedEventID, const QVector<EventDate>& eventsByDate,
                           const QDate& today) {
    QString candidate;
    std::optional<QDate> candidateDate;
    for (const EventDate& event : eventsByDate) {
        if (!sSavedEventID.isEmpty() && event.sEventID == sSavedEventID) {
            candidate = event.sEventID;
            candidateDate = event.date;
            break;
        }
    }
    if (candidateDate == today)
        return candidate;
    // Later matches overwrite earlier ones, so the last event dated today wins; without one the
    // saved result stays.
    for (const EventDate& event : eventsByDate)
        if (event.date == today)
            candidate = event.sEventID;
    return candidate;
}
