#include "store/LookupIndex.h"

void LookupIndex::Insert(quint64 hash, quint32 row) {
    if ((m_used + 1) * 10 >= m_slots.size() * 7)
        Grow();
    Place(Normalise(hash), row);
}

void LookupIndex::Place(quint32 key, quint32 row) {
    constexpr size_t kLongRun = 16;
    const size_t mask = m_slots.size() - 1;
    const auto runEnd = m_runEnds.find(key);
    const bool bMarked = runEnd != m_runEnds.end();
    size_t slot = bMarked ? runEnd->second : key & mask;
    size_t probes = 0;
    for (; m_slots[slot].hash != kEmpty && m_slots[slot].hash != kRemoved; ++probes)
        slot = (slot + 1) & mask;
    if (m_slots[slot].hash == kEmpty)
        ++m_used;
    m_slots[slot] = {key, row};
    ++m_live;
    if (bMarked)
        runEnd->second = slot;
    else if (probes >= kLongRun)
        m_runEnds.emplace(key, slot);
}

void LookupIndex::Remove(quint64 hash, quint32 row) {
    if (m_slots.empty())
        return;
    const quint32 key = Normalise(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = key & mask; m_slots[slot].hash != kEmpty; slot = (slot + 1) & mask)
        if (m_slots[slot].hash == key && m_slots[slot].row == row) {
            m_slots[slot].hash = kRemoved;
            --m_live;
            return;
        }
}

void LookupIndex::Clear() {
    m_slots.clear();
    m_runEnds.clear();
    m_used = m_live = 0;
}

// Grows (or just sweeps out removed entries) to at most half full.
void LookupIndex::Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    size_t size = 16;
    while (size < (m_live + 1) * 2)
        size *= 2;
    m_slots.assign(size, Slot{kEmpty, 0});
    m_runEnds.clear();
    m_used = m_live = 0;
    for (const Slot& slot : old)
        if (slot.hash != kEmpty && slot.hash != kRemoved)
            Place(slot.hash, slot.row);
}
