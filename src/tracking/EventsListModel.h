#pragma once

#include "tracking/CursorListModel.h"

// The events list: the events not deleted and, unless hidden ones are shown, not hidden.
class EventsListModel : public CursorListModel {
    Q_OBJECT
public:
    explicit EventsListModel(Table& events, QObject* parent = nullptr);

    // Applies "Show Hidden Events", keeping the selected event when it is still shown.
    void DoShowHiddenEvents(bool bShow);
    // Selects or flips the clicked header's sort order; the first event of the new order
    // becomes the selected event.
    void DoEventsColumnClick(const QString& sHeader);

protected:
    QVariant CellData(int row, int column, int role) const override;
};
