#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

struct EventDate {
    QString sEventID;
    std::optional<QDate> date; // the event's calendar date; none when the event has no date
};

// The event to select at start: the saved one when it is dated today, otherwise the last of
// today's events in date order, otherwise the saved one. Empty when none of them exists.
QString ChooseStartupEvent(const QString& sSavedEventID, const QVector<EventDate>& eventsByDate,
                           const QDate& today);

// The events table as the settings see it.
class SettingsEvents {
public:
    virtual ~SettingsEvents() = default;
    // Every event (hidden and deleted ones too), earliest date first.
    virtual QVector<EventDate> EventsByDate() const = 0;
    virtual void SelectEvent(const QString& sEventID) = 0;
    // The selected event's identifier; empty when none is selected.
    virtual QString SelectedEventID() const = 0;
};
