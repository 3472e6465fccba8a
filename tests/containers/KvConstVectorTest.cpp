/*
 * Tests KvConstVector, which reads one constant at every index, in range or not, and ignores
 * writes.
 */
#include "containers/KvConstVector.h"

#include <gtest/gtest.h>

namespace {

TEST(KvConstVector, EveryIndexReadsTheConstantAndWritesDoNotChangeIt) {
    KvConstVector<double> v(2.5, 10);
    for (int i : {0, 9, 1000, -3}) {
        EXPECT_EQ(std::as_const(v)[i], 2.5);
    }
    v[3] = 7.0;
    EXPECT_EQ(v[3], 2.5);
    EXPECT_EQ(std::as_const(v)[3], 2.5);
}

TEST(KvConstVector, CountAndSizeBothSetCapacityAndCount) {
    KvConstVector<double> v(1.0);
    EXPECT_EQ(v.Count(12), 12);
    EXPECT_EQ(v.capacity, 12);
    EXPECT_EQ(v.count, 12);
    // Size answers the new value, 4 rather than the old 12.
    EXPECT_EQ(v.Size(4), 4);
    EXPECT_EQ(v.count, 4);
    EXPECT_EQ(v.Bytes(), 32);
}

} // namespace
