#pragma once

// A hash multimap from a key hash to row numbers, open addressing in two flat arrays of 32-bit
// values, so an index costs 11 to 16 bytes per row. Hash collisions are possible: callers compare the
// candidate rows' values.

#include <QtGlobal>
#include <vector>

class LookupIndex {
public:
    void Insert(quint64 hash, quint32 row);
    void Remove(quint64 hash, quint32 row);
    // Calls visit(row) for every row stored under hash; visit returns false to stop.
    template <typename Visit> void ForEach(quint64 hash, Visit visit) const {
        if (m_hashes.empty())
            return;
        const quint32 key = Normalise(hash);
        const size_t mask = m_hashes.size() - 1;
        for (size_t slot = key & mask; m_hashes[slot] != kEmpty; slot = (slot + 1) & mask)
            if (m_hashes[slot] == key && !visit(m_rows[slot]))
                return;
    }
    void Clear();
    size_t MemoryBytes() const { return (m_hashes.capacity() + m_rows.capacity()) * 4; }

private:
    static constexpr quint32 kEmpty = 0;
    static constexpr quint32 kRemoved = 1;
    static quint32 Normalise(quint64 hash) {
        const quint32 folded = quint32(hash ^ (hash >> 32));
        return folded < 2 ? folded + 2 : folded;
    }
    void Grow();
    void Place(quint32 key, quint32 row);

    std::vector<quint32> m_hashes;
    std::vector<quint32> m_rows;
    size_t m_used = 0; // live entries plus removed markers
    size_t m_live = 0;
};
