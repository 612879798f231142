#include "store/RowStore.h"

quint32 RowStore::Append(qint64 key, std::vector<QVariant> values) {
    m_rows.push_back(Row{key, true, std::move(values)});
    ++m_live;
    return SlotCount() - 1;
}

void RowStore::Kill(quint32 row) {
    if (!m_rows[row].alive)
        return;
    m_rows[row].alive = false;
    std::vector<QVariant>().swap(m_rows[row].values);
    --m_live;
}

void RowStore::Clear() {
    m_rows.clear();
    m_live = 0;
}
