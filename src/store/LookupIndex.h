#pragma once

// A hash multimap from a key hash to row numbers. Each distinct key takes one slot of a flat
// open-addressing array; the rows that share it are chained through per-row links. So an
// event of 100,000 rows is one slot and a list, and adding or removing one of its rows costs
// the same as for an event of ten. Hash collisions are possible: callers compare the
// candidate rows' values.

#include <QtGlobal>
#include <vector>

class LookupIndex {
public:
    static constexpr quint32 kNoRow = 0xFFFFFFFFu;

    void Insert(quint64 hash, quint32 row);
    // The hash must be the one the row was inserted under.
    void Remove(quint64 hash, quint32 row);
    // Calls visit(row) for every row stored under hash; visit returns false to stop.
    template <typename Visit> void ForEach(quint64 hash, Visit visit) const {
        const Slot* slot = Find(KeyOf(hash));
        for (quint32 row = slot ? slot->head : kNoRow; row != kNoRow; row = m_links[row].next)
            if (!visit(row))
                return;
    }
    // For a reader that will look hash up soon: asks for its slot now, then (once that has
    // come) reads which row the list starts at, so the waits for memory overlap.
    void PrefetchSlot(quint64 hash) const {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[KeyOf(hash) & (m_slots.size() - 1)]);
    }
    // The first row of hash's list; a row number past every row when there is none.
    quint32 FirstRow(quint64 hash) const {
        const Slot* slot = Find(KeyOf(hash));
        return slot ? slot->head : kNoRow;
    }
    // The 32 bits a hash is kept under: hashes that share them share a list. Slots are chosen
    // by the low bits, so every bit of the hash is stirred into them first; otherwise keys that
    // differ only in their high bits pile up in long runs of neighbouring slots.
    static quint32 KeyOf(quint64 hash) {
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 33;
        hash *= 0xC4CEB9FE1A85EC53ULL;
        hash ^= hash >> 33;
        const quint32 folded = quint32(hash);
        return folded < 2 ? folded + 2 : folded;
    }

    void Clear();
    // Room for rows numbered below `rows`, made at once.
    void ReserveRows(quint32 rows) {
        if (m_links.size() < rows)
            m_links.resize(rows);
    }
    size_t MemoryBytes() const {
        return m_slots.capacity() * sizeof(Slot) + m_links.capacity() * sizeof(Link);
    }

private:
    static constexpr quint32 kEmpty = 0;
    static constexpr quint32 kRemoved = 1;
    struct Slot {
        quint32 hash;
        quint32 head; // the first row of the key's list
    };
    struct Link {
        quint32 prev = kNoRow;
        quint32 next = kNoRow;
    };

    const Slot* Find(quint32 key) const;
    Slot* Find(quint32 key) { return const_cast<Slot*>(static_cast<const LookupIndex*>(this)->Find(key)); }
    void Grow();
    void PlaceKey(quint32 key, quint32 head);

    std::vector<Slot> m_slots;
    std::vector<Link> m_links; // by row
    size_t m_used = 0;         // keys plus removed markers
    size_t m_keys = 0;
};
