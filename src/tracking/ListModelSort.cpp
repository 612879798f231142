/*
 * Holds the current sort order; a new order starts ascending, and clicking it again flips its
 * direction.
 */
#include "tracking/ListModelSort.h"

void ListModelSort::Click(const QString& sOrderName) {
    if (sOrderName == m_current) {
        m_descending[m_current] = !Descending();
        return;
    }
    m_current = sOrderName;
    m_descending[m_current] = false;
}
