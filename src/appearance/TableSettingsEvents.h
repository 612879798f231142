#pragma once

#include "appearance/StartupEvent.h"

class Table;

// The events table as the settings see it.
class TableSettingsEvents : public SettingsEvents {
public:
    explicit TableSettingsEvents(Table& events) : m_events(events) {}

    QVector<EventDate> EventsByDate() const override;
    void SelectEvent(const QString& sEventID) override;
    QString SelectedEventID() const override;

private:
    Table& m_events;
};
