#include "store/LookupIndex.h"

void LookupIndex::Insert(quint64 hash, quint32 row) {
    if ((m_used + 1) * 10 >= m_hashes.size() * 7)
        Grow();
    Place(Normalise(hash), row);
}

void LookupIndex::Place(quint32 key, quint32 row) {
    const size_t mask = m_hashes.size() - 1;
    size_t slot = key & mask;
    while (m_hashes[slot] != kEmpty && m_hashes[slot] != kRemoved)
        slot = (slot + 1) & mask;
    if (m_hashes[slot] == kEmpty)
        ++m_used;
    m_hashes[slot] = key;
    m_rows[slot] = row;
    ++m_live;
}

void LookupIndex::Remove(quint64 hash, quint32 row) {
    if (m_hashes.empty())
        return;
    const quint32 key = Normalise(hash);
    const size_t mask = m_hashes.size() - 1;
    for (size_t slot = key & mask; m_hashes[slot] != kEmpty; slot = (slot + 1) & mask)
        if (m_hashes[slot] == key && m_rows[slot] == row) {
            m_hashes[slot] = kRemoved;
            --m_live;
            return;
        }
}

void LookupIndex::Clear() {
    m_hashes.clear();
    m_rows.clear();
    m_used = m_live = 0;
}

// Grows (or just sweeps out removed entries) to at most half full.
void LookupIndex::Grow() {
    std::vector<quint32> hashes;
    std::vector<quint32> rows;
    hashes.swap(m_hashes);
    rows.swap(m_rows);
    size_t size = 16;
    while (size < (m_live + 1) * 2)
        size *= 2;
    m_hashes.assign(size, kEmpty);
    m_rows.assign(size, 0);
    m_used = m_live = 0;
    for (size_t i = 0; i < hashes.size(); ++i)
        if (hashes[i] != kEmpty && hashes[i] != kRemoved)
            Place(hashes[i], rows[i]);
}
