/*
 * Tests KvManualVector, which sets aside exactly the elements asked for and reallocates only on
 * Count or Size, and which can view an array the caller keeps until a resize gives it its own
 * copy.
 */
#include "containers/KvManualVector.h"

#include "host/base/KvCharString.h"

#include <gtest/gtest.h>

namespace {

TEST(KvManualVector, ConstructionAllocatesExactlyN) {
    const KvManualVector<int> v(10);
    EXPECT_EQ(v.capacity, 10);
    EXPECT_EQ(v.count, 0);
    EXPECT_TRUE(v.Owned());
    EXPECT_EQ(v.Bytes(), 10 * 4 + 20);
    const KvManualVector<int> none;
    EXPECT_EQ(none.capacity, 0);
    EXPECT_EQ(none.Bytes(), 20);
}

TEST(KvManualVector, WritingRaisesTheCountWithinTheCapacity) {
    KvManualVector<int> v(8);
    v[5] = 3;
    // A write inside the capacity raises the count to the index plus one; a lower write leaves it
    // at 6.
    EXPECT_EQ(v.count, 6);
    v[2] = 1;
    EXPECT_EQ(v.count, 6);
    EXPECT_EQ(v.capacity, 8);
}

TEST(KvManualVector, CountBeyondTheCapacityReallocatesToExactlyThatSize) {
    KvManualVector<int> v(4);
    v[0] = 10;
    v[1] = 11;
    // Count answers the old count 2 and reallocates to exactly 10 places, copying the two elements
    // in use.
    EXPECT_EQ(v.Count(10), 2);
    EXPECT_EQ(v.capacity, 10);
    EXPECT_EQ(v.count, 10);
    EXPECT_EQ(std::as_const(v)[0], 10);
    EXPECT_EQ(std::as_const(v)[1], 11);
}

TEST(KvManualVector, SizeCopiesTheElementsInUseAndCutsTheCount) {
    KvManualVector<KvCharString> v(5);
    for (int i = 0; i < 5; ++i) {
        v[i] = KvCharString(std::to_string(i));
    }
    const KvCharString* before = &v[0];
    EXPECT_EQ(v.Size(5), 5);
    EXPECT_EQ(&v[0], before) << "same size: nothing happens";
    // Size answers the old capacity, 5, and cuts capacity and count together to 3.
    EXPECT_EQ(v.Size(3), 5);
    EXPECT_EQ(v.count, 3);
    EXPECT_EQ(v.capacity, 3);
    EXPECT_STREQ(std::as_const(v)[2].Text(), "2");
    EXPECT_EQ(v.Size(0), 3);
    EXPECT_EQ(v.count, 0);
}

TEST(KvManualVector, AnExternalArrayIsNeitherFreedNorChangedByResizing) {
    int column[3] = {7, 8, 9};
    {
        KvManualVector<int> v(column, 3);
        EXPECT_FALSE(v.Owned());
        EXPECT_EQ(v.count, 3);
        EXPECT_EQ(std::as_const(v)[2], 9);
        // Resizing copies the three viewed elements into storage the vector owns, so the later
        // write leaves the caller's array alone.
        v.Size(6);
        EXPECT_TRUE(v.Owned());
        v[0] = 70;
        EXPECT_EQ(std::as_const(v)[2], 9);
    }
    EXPECT_EQ(column[0], 7);
}

TEST(KvManualVector, CopiesAreDeep) {
    KvManualVector<double> v(3);
    v[0] = 1.0;
    KvManualVector<double> copy = v;
    copy[0] = 2.0;
    EXPECT_EQ(std::as_const(v)[0], 1.0);
    EXPECT_EQ(copy.count, 1);
}

} // namespace
