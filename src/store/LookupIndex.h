#pragma once

// A hash multimap from a key hash to row numbers: open addressing in one flat array of
// (32-bit hash, row) slots, so an index costs 11 to 16 bytes per row and a probe one cache line. Hash
// collisions are possible: callers compare the candidate rows' values.

#include <QtGlobal>
#include <unordered_map>
#include <vector>

class LookupIndex {
public:
    void Insert(quint64 hash, quint32 row);
    void Remove(quint64 hash, quint32 row);
    // Calls visit(row) for every row stored under hash; visit returns false to stop.
    template <typename Visit> void ForEach(quint64 hash, Visit visit) const {
        if (m_slots.empty())
            return;
        const quint32 key = Normalise(hash);
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = key & mask; m_slots[slot].hash != kEmpty; slot = (slot + 1) & mask)
            if (m_slots[slot].hash == key && !visit(m_slots[slot].row))
                return;
    }
    void Clear();
    size_t MemoryBytes() const { return m_slots.capacity() * sizeof(Slot); }

private:
    static constexpr quint32 kEmpty = 0;
    static constexpr quint32 kRemoved = 1;
    static quint32 Normalise(quint64 hash) {
        const quint32 folded = quint32(hash ^ (hash >> 32));
        return folded < 2 ? folded + 2 : folded;
    }
    void Grow();
    void Place(quint32 key, quint32 row);

    struct Slot {
        quint32 hash;
        quint32 row;
    };
    std::vector<Slot> m_slots;
    // Where the last entry of a key went once its run grew long: the next entry of that key is
    // placed after it. A key that thousands of rows share (an event's identifier) is then added
    // without walking its whole run. Every slot before the mark is taken, so look-ups still
    // find the run whole; a rebuild forgets the marks.
    std::unordered_map<quint32, size_t> m_runEnds;
    size_t m_used = 0; // live entries plus removed markers
    size_t m_live = 0;
};
