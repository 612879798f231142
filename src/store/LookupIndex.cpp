/*
 * Maps key hashes to rows with two arrays. m_slots is a linearly probed table of power-of-two size
 * that holds each key once, with the first row of its list. m_links, indexed by row, chains the
 * rest of each list both ways. Removing a list's last row leaves a removed marker in its slot,
 * which keeps probe runs unbroken until Grow sweeps it out.
 */
#include "store/LookupIndex.h"

#include <algorithm>

// Removed markers are stepped over, not stopped at; KeyOf never yields 0 or 1, so neither marker
// can equal a key.
const LookupIndex::Slot* LookupIndex::Find(quint32 key) const {
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = key & mask; m_slots[slot].hash != kEmpty; slot = (slot + 1) & mask)
        if (m_slots[slot].hash == key)
            return &m_slots[slot];
    return nullptr;
}

void LookupIndex::Insert(quint64 hash, quint32 row) {
    const quint32 key = KeyOf(hash);
    if (row >= m_links.size())
        m_links.resize(std::max<size_t>(row + 1, m_links.size() * 2));
    if (Slot* slot = Find(key)) {
        m_links[row] = {kNoRow, slot->head};
        m_links[slot->head].prev = row;
        slot->head = row;
        return;
    }
    // Removed markers count toward the load: with 16 slots, claiming the 12th triggers Grow, as
    // (11+1)*10 = 120 >= 112; an empty table grows to 16 first.
    if ((m_used + 1) * 10 >= m_slots.size() * 7)
        Grow();
    m_links[row] = Link();
    PlaceKey(key, row);
}

void LookupIndex::PlaceKey(quint32 key, quint32 head) {
    const size_t mask = m_slots.size() - 1;
    size_t slot = key & mask;
    while (m_slots[slot].hash != kEmpty && m_slots[slot].hash != kRemoved)
        slot = (slot + 1) & mask;
    if (m_slots[slot].hash == kEmpty)
        ++m_used;
    m_slots[slot] = {key, head};
    ++m_keys;
}

void LookupIndex::Remove(quint64 hash, quint32 row) {
    if (row >= m_links.size())
        return;
    Link& link = m_links[row];
    // Only a list's head has no previous row, so any other row is unlinked without touching its
    // slot.
    if (link.prev != kNoRow) {
        m_links[link.prev].next = link.next;
        if (link.next != kNoRow)
            m_links[link.next].prev = link.prev;
        link = Link();
        return;
    }
    Slot* slot = Find(KeyOf(hash));
    if (!slot || slot->head != row)
        return; // not in the index
    slot->head = link.next;
    if (link.next != kNoRow) {
        m_links[link.next].prev = kNoRow;
    } else {
        slot->hash = kRemoved;
        --m_keys;
    }
    link = Link();
}

void LookupIndex::Clear() {
    m_slots.clear();
    m_links.clear();
    m_used = m_keys = 0;
}

// Grows (or just sweeps out removed markers) to at most half full; the lists stay as they are.
void LookupIndex::Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    size_t size = 16;
    while (size < (m_keys + 1) * 2)
        size *= 2;
    m_slots.assign(size, Slot{kEmpty, 0});
    m_used = m_keys = 0;
    for (const Slot& slot : old)
        if (slot.hash != kEmpty && slot.hash != kRemoved)
            PlaceKey(slot.hash, slot.head);
}
