/*
 * Shows events from a table cursor in two columns, Event Name and Event Date, and starts with the
 * Event Date sort order. The date column's stored number is shown as display text. Showing or
 * hiding hidden events swaps the table's filter and puts the cursor back on the event it was on.
 */
#include "tracking/EventsListModel.h"

#include "store/Conversions.h"
#include "store/Table.h"

namespace {
const QString kEventID = QStringLiteral("EventID");
const QString kEventDate = QStringLiteral("QvEventUTCDate");
} // namespace

EventsListModel::EventsListModel(Table& events, QObject* parent)
    : CursorListModel(events,
                      {{QStringLiteral("Event Name"), QStringLiteral("Name"), 140},
                       {QStringLiteral("Event Date"), kEventDate, 70}},
                      QStringLiteral("Event Date"), parent) {}

void EventsListModel::DoShowHiddenEvents(bool bShow) {
    // Parsed once, on the first call, and reused after that.
    static const Filter shown = Filter::Parse(QStringLiteral("Deleted = False AND Hidden = False"));
    Table& events = SourceTable();
    // A closed table only stores the filter and switches filtering on. It has no record to keep.
    if (!events.Active()) {
        events.SetFilter(bShow ? NotDeleted() : shown);
        events.SetFiltered(true);
        return;
    }
    const bool bHadEvent = !events.IsEmpty();
    // The ID is read before filtering because ApplyFilter may move the cursor. An exact Locate
    // afterwards puts the cursor back on that event if the event is still shown.
    const QString sEventID = bHadEvent ? events.FieldByName(kEventID).AsString() : QString();
    events.ApplyFilter(bShow ? NotDeleted() : shown);
    if (bHadEvent)
        events.Locate(kEventID, sEventID, LocateMode::Exact);
}

void EventsListModel::DoEventsColumnClick(const QString& sHeader) {
    ClickSortOrder(sHeader);
}

QVariant EventsListModel::CellData(int row, int column, int role) const {
    if (Columns().at(column).field != kEventDate)
        return CursorListModel::CellData(row, column, role);
    const QVariant value = FieldValue(row, column);
    if (role != Qt::DisplayRole || value.isNull())
        return {};
    return DateTimeToDisplayString(value.toDouble());
}
