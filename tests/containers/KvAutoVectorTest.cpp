/*
 * Tests KvAutoVector, which keeps its elements in 64-element blocks. The non-const index operator
 * grows it on writes past the end, const reads only check bounds, and Size and Count resize in
 * whole blocks and answer the old capacity or count. The last tests check that sizes near INT_MAX
 * raise VectorIndex without changing the vector.
 */
#include "containers/KvAutoVector.h"

#include "containers/KvManualVector.h"
#include "host/base/KvCharString.h"
#include "host/base/KvTextSource.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(KvAutoVector, ConstructionRoundsTheCapacityUpToWholeBlocks) {
    struct Case {
        int n;
        int capacity;
    };
    // Zero still sets aside one block, and anything past a block boundary takes the next whole
    // one, so 65 gives 128 and 200 gives 256.
    for (const Case c : {Case{0, 64}, Case{1, 64}, Case{64, 64}, Case{65, 128}, Case{200, 256}}) {
        const KvAutoVector<int> v(c.n);
        EXPECT_EQ(v.capacity, c.capacity) << c.n;
        EXPECT_EQ(v.count, 0);
    }
}

TEST(KvAutoVector, WritingPastTheEndGrowsByAQuarterOfTheCountRoundedToBlocks) {
    struct Case {
        int filled; // elements written before, 0 .. filled-1
        int index;  // element then written
        int capacity;
        int count;
    };
    // The new count plus a quarter of the old count is rounded up to whole blocks: with 256
    // filled, writing index 256 gives 64 + 257 = 321, which rounds to 384.
    const Case cases[] = {
        {0, 100, 128, 101}, // 0 + 101 -> 128
        {64, 64, 128, 65},  // 16 + 65 = 81 -> 128
        {0, 63, 64, 64},    // fits the first block
        {256, 256, 384, 257}, {0, 0, 64, 1},
    };
    for (const Case& c : cases) {
        KvAutoVector<int> v;
        for (int i = 0; i < c.filled; ++i) {
            v[i] = i;
        }
        v[c.index] = -7;
        EXPECT_EQ(v.capacity, c.capacity) << c.filled << " then " << c.index;
        EXPECT_EQ(v.count, c.count) << c.filled << " then " << c.index;
        EXPECT_EQ(std::as_const(v)[c.index], -7);
    }
}

TEST(KvAutoVector, ElementsNeverMoveWhenTheVectorGrows) {
    KvAutoVector<double> v;
    v[0] = 1.5;
    // Appending 100000 doubles spans many blocks, yet the address of element 0 must stay valid
    // throughout, which a single reallocated buffer would not allow.
    const double* first = &v[0];
    for (int i = 1; i < 100000; ++i) {
        v.Append(i);
    }
    EXPECT_EQ(first, &v[0]);
    EXPECT_EQ(*first, 1.5);
    EXPECT_EQ(std::as_const(v)[99999], 99999.0);
}

TEST(KvAutoVector, ConstReadOutsideTheElementsRaisesVectorIndex) {
    KvAutoVector<int> v;
    v[2] = 1;
    // Writing index 2 makes the count 3, so 3 and 64 are refused even though they lie within the
    // first block's capacity; the message gives the count, then the index.
    for (int bad : {3, 64, -1}) {
        try {
            (void)std::as_const(v)[bad];
            FAIL() << "no error for " << bad;
        } catch (const KvError& e) {
            EXPECT_EQ(e.Code(), "VectorIndex");
            EXPECT_EQ(e.Message(),
                      "?Const KvAutoVector index out of range: 3, " + std::to_string(bad));
        }
    }
}

// Text lookup installed into KvTextSource: answers the format for one id and false for any other,
// which leaves the default message in place.
bool resourceTexts(int id, std::string& out) {
    if (id == 8077) {
        out = "Index %d outside %d";
        return true;
    }
    return false;
}

TEST(KvAutoVector, TheIndexErrorTakesTheResourceTextWhenThereIsOne) {
    KvTextSource::Install(resourceTexts);
    KvAutoVector<int> v;
    std::string message;
    try {
        (void)std::as_const(v)[0];
    } catch (const KvError& e) {
        message = e.Message();
    }
    // Uninstalled before checking so later tests get the built-in message again; the format was
    // filled with the index, then the count, both 0 here.
    KvTextSource::Install(nullptr);
    EXPECT_EQ(message, "Index 0 outside 0");
}

TEST(KvAutoVector, WritingANegativeIndexIsRefused) {
    KvAutoVector<int> v;
    EXPECT_THROW(v[-1] = 3, KvError);
    EXPECT_EQ(v.count, 0);
}

TEST(KvAutoVector, SizeGrowsAndShrinksInWholeBlocks) {
    KvAutoVector<int> v;
    for (int i = 0; i < 150; ++i) {
        v[i] = i;
    }
    // 150 writes grew the vector to three blocks; Size answers that old capacity of 192, keeps one
    // block and drops the count to 0.
    EXPECT_EQ(v.Size(0), 192);
    EXPECT_EQ(v.capacity, 64);
    EXPECT_EQ(v.count, 0);

    KvAutoVector<int> w;
    EXPECT_EQ(w.Size(300), 64);
    EXPECT_EQ(w.capacity, 320);
    EXPECT_EQ(w.count, 0);
}

TEST(KvAutoVector, ShrinkingIntoTheElementsKeepsTheFirstN) {
    KvAutoVector<KvCharString> v;
    for (int i = 0; i < 150; ++i) {
        v[i] = KvCharString(std::to_string(i));
    }
    EXPECT_EQ(v.Size(70), 192);
    EXPECT_EQ(v.capacity, 128);
    EXPECT_EQ(v.count, 70);
    EXPECT_STREQ(std::as_const(v)[69].Text(), "69");
    // Places past the cut hold fresh elements again, not the old ones.
    v.Count(71);
    EXPECT_FALSE(std::as_const(v)[70].HasText());
}

TEST(KvAutoVector, CountGrowsThroughSizeAndAnswersTheOldCount) {
    KvAutoVector<int> v;
    v[4] = 1;
    // Count answers the old count of 5 and grows through Size to three blocks for 130; lowering it
    // afterwards keeps the capacity.
    EXPECT_EQ(v.Count(130), 5);
    EXPECT_EQ(v.capacity, 192);
    EXPECT_EQ(v.count, 130);
    EXPECT_EQ(v.Count(2), 130);
    EXPECT_EQ(v.capacity, 192);
}

TEST(KvAutoVector, BytesCountsTheObjectPointersAndElements) {
    const KvAutoVector<int> small;
    EXPECT_EQ(small.Bytes(), (64 + 0) * 4 + 20);
    const KvAutoVector<int> large(640);
    EXPECT_EQ(large.Bytes(), (640 + 9) * 4 + 20);
}

TEST(KvAutoVector, CopiesAreDeepAndMovesLeaveAnEmptyVector) {
    KvAutoVector<int> v;
    for (int i = 0; i < 100; ++i) {
        v[i] = i;
    }
    KvAutoVector<int> copy = v;
    copy[5] = -5;
    EXPECT_EQ(std::as_const(v)[5], 5);
    EXPECT_EQ(copy.count, 100);

    KvAutoVector<int> moved = std::move(v);
    EXPECT_EQ(std::as_const(moved)[99], 99);
    EXPECT_EQ(v.count, 0); // NOLINT(bugprone-use-after-move): a moved-from vector is empty
    v[0] = 1;
    EXPECT_EQ(v.count, 1);
}

TEST(KvAutoVector, WorksThroughTheAbstractBase) {
    KvAutoVector<double> concrete;
    KvVector<double>& v = concrete;
    v.Append(1.0).Append(2.0);
    v[5] = 6.0;
    EXPECT_EQ(v.count, 6);
    EXPECT_EQ(std::as_const(v)[1], 2.0);
}

} // namespace

namespace {

TEST(KvAutoVector, IndexesAndSizesNearTheLargestIntAreRefusedNotWrapped) {
    const auto refusesAsVectorIndex = [](const char* what, auto&& action) {
        try {
            action();
            ADD_FAILURE() << what << ": accepted";
        } catch (const KvError& e) {
            EXPECT_EQ(e.Code(), "VectorIndex") << what;
        }
    };
    KvAutoVector<int> v;
    refusesAsVectorIndex("write at INT_MAX", [&] { v[INT_MAX] = 1; });
    refusesAsVectorIndex("write past the last block",
                         [&] { v[KvAutoVector<int>::kMaxCapacity] = 1; });
    refusesAsVectorIndex("size INT_MAX", [&] { v.Size(INT_MAX); });
    refusesAsVectorIndex("count INT_MAX", [&] { v.Count(INT_MAX); });
    refusesAsVectorIndex("a vector of INT_MAX", [] { KvAutoVector<char> huge(INT_MAX); });
    EXPECT_EQ(v.capacity, KvAutoVector<int>::kBlock) << "nothing was set aside";
    EXPECT_EQ(v.count, 0);
}

TEST(KvManualVector, BytesOfAVectorBeyondWhatAnIntCountsAreRefused) {
    double first = 0;
    // Views of elements the caller keeps: nothing is allocated for them.
    const KvManualVector<double> largest(&first, (1 << 28) - 3);
    // Each double takes 8 bytes, so (2^28 - 3) of them plus the fixed 20 make 2^31 - 4, that is
    // INT_MAX - 3; 2^28 of them would need 2^31 + 20, which an int cannot hold.
    EXPECT_EQ(largest.Bytes(), INT_MAX - 3);
    const KvManualVector<double> larger(&first, 1 << 28);
    EXPECT_THROW(larger.Bytes(), KvError);
}

} // namespace
