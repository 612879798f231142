#pragma once

#include <QHash>
#include <QString>

// The named sort orders of one list: which one is current, and the direction each keeps for
// the rest of the run.
class ListModelSort {
public:
    explicit ListModelSort(const QString& sInitialOrder) : m_current(sInitialOrder) {}

    // A click on the current order's header flips its direction; any other header makes its
    // order current, ascending.
    void Click(const QString& sOrderName);

    QString Current() const { return m_current; }
    bool Descending() const { return m_descending.value(m_current, false); }

private:
    QString m_current;
    QHash<QString, bool> m_descending;
};
