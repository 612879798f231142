#include "store/LookupIndex.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

// The index against a plain model of it, through inserts and removals in any order, with many
// rows under one key (an event's rows under its EventID) and keys whose hashes collide.
class TestLookupIndex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesAModelThroughChanges_data();
    void matchesAModelThroughChanges();
    void removingARowNotStoredChangesNothing();
};

namespace {
std::set<quint32> RowsOf(const LookupIndex& index, quint64 hash) {
    std::set<quint32> rows;
    index.ForEach(hash, [&rows](quint32 row) {
        rows.insert(row);
        return true;
    });
    return rows;
}

// Two hashes kept under the same 32 bits, found by trying (about 80,000 tries).
std::pair<quint64, quint64> CollidingHashes() {
    std::unordered_map<quint32, quint64> seen;
    for (quint64 n = 1;; ++n) {
        const quint64 hash = n * 0x9E3779B97F4A7C15ULL;
        const auto [at, added] = seen.emplace(LookupIndex::KeyOf(hash), hash);
        if (!added)
            return {at->second, hash};
    }
}
} // namespace

void TestLookupIndex::matchesAModelThroughChanges_data() {
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("rows");
    QTest::newRow("one key for every row") << 1 << 3000;
    QTest::newRow("a few keys") << 7 << 3000;
    QTest::newRow("nearly unique") << 2500 << 3000;
}

void TestLookupIndex::matchesAModelThroughChanges() {
    QFETCH(int, keys);
    QFETCH(int, rows);
    QRandomGenerator random(5);
    LookupIndex index;
    std::map<quint32, quint64> model; // row -> hash
    // Keys 0 and 1 are kept under the same 32 bits: the index returns both, the callers compare values.
    static const std::pair<quint64, quint64> colliding = CollidingHashes();
    const auto hashOf = [](int key) {
        return key == 0 ? colliding.first : key == 1 ? colliding.second : quint64(key) * 2654435761ULL;
    };
    const auto folded = [](quint64 hash) { return LookupIndex::KeyOf(hash); };
    for (int step = 0; step < rows * 4; ++step) {
        const quint32 row = quint32(random.bounded(rows));
        if (model.count(row)) {
            index.Remove(model[row], row);
            model.erase(row);
        } else {
            const quint64 hash = hashOf(random.bounded(keys));
            index.Insert(hash, row);
            model[row] = hash;
        }
    }
    for (int key = 0; key < keys; ++key) {
        std::set<quint32> expected;
        for (const auto& [row, hash] : model)
            if (folded(hash) == folded(hashOf(key)))
                expected.insert(row);
        QCOMPARE(RowsOf(index, hashOf(key)), expected);
    }
}

void TestLookupIndex::removingARowNotStoredChangesNothing() {
    LookupIndex index;
    index.Insert(42, 1);
    index.Insert(42, 2);
    index.Remove(42, 7);
    index.Remove(43, 2);
    index.Remove(42, 1000000);
    QCOMPARE(RowsOf(index, 42), (std::set<quint32>{1, 2}));
}

QTEST_GUILESS_MAIN(TestLookupIndex)
#include "tst_lookupindex.moc"
