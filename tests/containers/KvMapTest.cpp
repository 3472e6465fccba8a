/*
 * Tests KvMap, whose index operator adds a missing key holding the map's default value, and
 * KvMapIterator, which walks the pairs in key order and lets each value be set.
 */
#include "containers/KvMap.h"

#include "containers/KvMapIterator.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(KvMap, NewKeysHoldTheDefaultValue) {
    KvMap<KvCharString, bool> visible(true);
    EXPECT_TRUE(visible["A"]);
    visible["B"] = false;
    EXPECT_FALSE(visible["B"]);
    EXPECT_EQ(visible.Count(), 2);
    EXPECT_EQ(visible.FindPair("C"), nullptr);
    EXPECT_EQ(visible.Count(), 2) << "FindPair adds nothing";
}

TEST(KvMap, NumbersDistinctValuesInKeyOrder) {
    const std::vector<int> column = {30, 10, 30, 20, 10, 40};
    KvMap<int, int> numbers;
    for (int v : column) {
        numbers.Insert(v);
    }
    // Keys 10, 20, 30 and 40 get indexes 0 to 3, so each column value is replaced by its rank
    // among the distinct values.
    KvMapIterator<int, int> it(numbers);
    while (it.Next()) {
        it.Value() = it.Index();
    }
    std::vector<int> codes;
    for (int v : column) {
        codes.push_back(numbers[v]);
    }
    EXPECT_EQ(codes, (std::vector<int>{2, 0, 2, 1, 0, 3}));
}

TEST(KvMap, MapsOfMapsCopyTheirDefaultIntoEveryNewPair) {
    KvMap<KvCharString, int> defaultOrder;
    defaultOrder["first"] = 1;
    KvMap<KvCharString, KvMap<KvCharString, int>> saved(defaultOrder);
    saved["g1"]["second"] = 2;
    // The default itself holds "first", so g1 has it beside "second" and g2 has only it.
    EXPECT_EQ(saved["g1"].Count(), 2);
    EXPECT_EQ(saved["g2"].Count(), 1);
    EXPECT_EQ(saved["g2"]["first"], 1);
    EXPECT_EQ(defaultOrder.Count(), 1) << "the default itself is never changed";

    KvMap<KvCharString, KvMap<KvCharString, int>> copy = saved;
    copy["g1"]["second"] = 22;
    EXPECT_EQ(saved["g1"]["second"], 2);
    EXPECT_EQ(copy["g3"]["first"], 1);
}

TEST(KvMap, AssignmentReplacesKeysValuesAndDefault) {
    KvMap<int, int> a(5);
    a[1] = 10;
    KvMap<int, int> b(7);
    b[2] = 20;
    b = a;
    EXPECT_FALSE(b.Contains(2));
    EXPECT_EQ(b[1], 10);
    // Key 3 is new in b and takes a's default of 5, not b's old 7.
    EXPECT_EQ(b[3], 5);
}

} // namespace
