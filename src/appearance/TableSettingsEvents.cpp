/*
 * Adapts an events table to SettingsEvents: it lists events through a cloned cursor on the date
 * index, and selects or reports events by their EventID field.
 */
#include "appearance/TableSettingsEvents.h"

#include "store/Conversions.h"
#include "store/Table.h"

namespace {
const QString kEventID = QStringLiteral("EventID");
}

QVector<EventDate> TableSettingsEvents::EventsByDate() const {
    QVector<EventDate> events;
    // An inactive table lists nothing; SelectEvent then does nothing and SelectedEventID returns
    // empty.
    if (!m_events.Active())
        return events;
    auto cursor = m_events.Clone();
    cursor->SetIndexName(QStringLiteral("Event Date"));
    for (cursor->First(); !cursor->Eof(); cursor->Next()) {
        // The stored event date already is the local calendar date.
        const Field date = cursor->FieldByName(QStringLiteral("QvEventUTCDate"));
        // A null date becomes an undated event; otherwise the stored day count is turned into its
        // calendar date.
        events.append({cursor->FieldByName(kEventID).AsString(),
                       date.IsNull() ? std::nullopt
                                     : std::optional<QDate>(DayCountToDateTime(date.AsDateTime()).date())});
    }
    return events;
}

void TableSettingsEvents::SelectEvent(const QString& sEventID) {
    if (m_events.Active())
        m_events.Locate(kEventID, sEventID, LocateMode::Exact);
}

QString TableSettingsEvents::SelectedEventID() const {
    if (!m_events.Active() || m_events.IsEmpty())
        return QString();
    return m_events.FieldByName(kEventID).AsString();
}
