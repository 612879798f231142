#pragma once

// A hash multimap from a key hash to row numbers, open addressing in two flat arrays, so an
// index costs about 17 bytes per row. Hash collisions are possible: callers compare the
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
        hash = Normalise(hash);
        const size_t mask = m_hashes.size() - 1;
        for (size_t slot = hash & mask; m_hashes[slot] != kEmpty; slot = (slot + 1) & mask)
            if (m_hashes[slot] == hash && !visit(m_rows[slot]))
                return;
    }
    void Clear();
    size_t MemoryBytes() const { return m_hashes.capacity() * 8 + m_rows.capacity() * 4; }

private:
    static constexpr quint64 kEmpty = 0;
    static constexpr quint64 kRemoved = 1;
    static quint64 Normalise(quint64 hash) { return hash < 2 ? hash + 2 : hash; }
    void Grow();

    std::vector<quint64> m_hashes;
    std::vector<quint32> m_rows;
    size_t m_used = 0; // live entries plus removed markers
    size_t m_live = 0;
};
