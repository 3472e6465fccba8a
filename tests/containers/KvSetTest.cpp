/*
 * Tests KvSet and KvSetIterator, which walks the keys in order with a zero-based index. While any
 * iterator lives, Delete and Clear only mark nodes: iterators skip them, NodeCount still counts
 * them, and the last iterator to go removes them. Inserting a marked key revives it and sets the
 * shared KvSetBase::undeleted.
 */
#include "containers/KvSet.h"

#include "containers/KvMap.h"
#include "containers/KvMapIterator.h"
#include "containers/KvSetIterator.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

template <typename T>
std::vector<T> keysOf(const KvSet<T>& set) {
    std::vector<T> keys;
    KvSetIterator<T> it(set);
    while (it.Next()) {
        keys.push_back(it.Key());
    }
    return keys;
}

TEST(KvSet, InsertAnswersOneForANewKeyAndZeroForAPresentOne) {
    KvSet<int> set;
    // Set to a stray value first to show that Insert itself clears it when nothing was revived.
    KvSetBase::undeleted = 99;
    EXPECT_EQ(set.Insert(5), 1);
    EXPECT_EQ(KvSetBase::undeleted, 0);
    EXPECT_EQ(set.CurrentNode()->key, 5);
    EXPECT_EQ(set.Insert(5), 0);
    EXPECT_EQ(KvSetBase::undeleted, 0);
    EXPECT_EQ(set.Count(), 1);
}

TEST(KvSet, InsertMakesTheFoundOrAddedNodeCurrent) {
    KvSet<int> set;
    set.Insert(1);
    set.Insert(9);
    EXPECT_EQ(set.CurrentNode()->key, 9);
    set.Insert(1);
    EXPECT_EQ(set.CurrentNode()->key, 1);
}

TEST(KvSet, IteratesInKeyOrderAndCountsWithTheIndex) {
    KvSet<int> set;
    for (int k : {5, -3, 12, 0, 7}) {
        set.Insert(k);
    }
    KvSetIterator<int> it(set);
    // Before the first Next the index is -1, and after the end it stays on the last one.
    EXPECT_EQ(it.Index(), -1);
    std::vector<int> keys;
    std::vector<int> indexes;
    while (it.Next()) {
        keys.push_back(it.Key());
        indexes.push_back(it.Index());
    }
    EXPECT_EQ(keys, (std::vector<int>{-3, 0, 5, 7, 12}));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Index(), 4);
}

TEST(KvSet, AnIteratorOverAnEmptyOrNullSetYieldsNothing) {
    KvSet<int> set;
    KvSetIterator<int> it(set);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Index(), -1);
    KvSetIterator<int> none(static_cast<const KvSet<int>*>(nullptr));
    EXPECT_EQ(none.Next(), nullptr);
    EXPECT_EQ(none.Index(), -1);
}

TEST(KvSet, WithoutIteratorsADeletionIsImmediate) {
    KvSet<int> set;
    set.Insert(1);
    set.Insert(2);
    EXPECT_TRUE(set.Delete(1));
    EXPECT_FALSE(set.Delete(1));
    // No iterator exists, so the node goes at once and NodeCount drops.
    EXPECT_EQ(set.NodeCount(), 1);
    EXPECT_EQ(set.Insert(1), 1) << "the key was gone, so it is new again";
}

TEST(KvSet, ADeletedKeyInsertedWhileAnIteratorLivesIsRevived) {
    KvMap<int, int> map(-1);
    map[4] = 40;
    map[8] = 80;
    {
        KvMapIterator<int, int> it(map);
        EXPECT_TRUE(map.Delete(4));
        EXPECT_FALSE(map.Contains(4));
        // The iterator keeps the pair as a marked node, so NodeCount stays 2 though the key no
        // longer counts as present.
        EXPECT_EQ(map.NodeCount(), 2);
        EXPECT_NE(map.Insert(4), 0);
        EXPECT_NE(KvSetBase::undeleted, 0);
        // Marked again, so the index operator below revives it.
        map.Delete(4);
        EXPECT_EQ(map[4], -1) << "a revived pair holds the default, not its old value";
    }
    EXPECT_EQ(map[8], 80);
}

TEST(KvSet, NodesDeletedBehindAnIteratorAreSkippedAndKept) {
    KvSet<int> set;
    for (int k = 0; k < 10; ++k) {
        set.Insert(k);
    }
    KvSetIterator<int> it(set);
    std::vector<int> seen;
    while (it.Next()) {
        seen.push_back(it.Key());
        if (it.Key() == 3) {
            set.Delete(2); // passed
            set.Delete(4); // the next one
            // 2 lies behind the iterator, while 4 and 7 lie ahead and are skipped; all three stay
            // as nodes while the iterator lives.
            set.Delete(7);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 5, 6, 8, 9}));
    EXPECT_EQ(set.Count(), 7);
    EXPECT_EQ(set.NodeCount(), 10);
}

TEST(KvSet, TheLastIteratorToGoRemovesTheMarkedNodes) {
    KvSet<int> set;
    for (int k = 0; k < 6; ++k) {
        set.Insert(k);
    }
    auto first = std::make_unique<KvSetIterator<int>>(set);
    auto second = std::make_unique<KvSetIterator<int>>(set);
    set.Delete(1);
    set.Delete(3);
    EXPECT_EQ(set.count(), 2);
    first.reset();
    EXPECT_EQ(set.NodeCount(), 6) << "one iterator is still standing";
    second.reset();
    // The two marked nodes are removed, leaving four, and key 3 is then fully gone, so inserting
    // it answers 1.
    EXPECT_EQ(set.NodeCount(), 4);
    EXPECT_EQ(keysOf(set), (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(set.Insert(3), 1);
}

TEST(KvSet, ClearMarksEverythingWhileIteratorsLive) {
    KvSet<int> set;
    set.Insert(1);
    set.Insert(2);
    {
        KvSetIterator<int> it(set);
        // With an iterator alive Clear only marks the nodes, so the set reads as empty; once the
        // iterator goes they are freed, and a Clear without iterators frees them at once.
        set.Clear();
        EXPECT_TRUE(set.IsEmpty());
        EXPECT_EQ(it.Next(), nullptr);
    }
    EXPECT_EQ(set.NodeCount(), 0);
    set.Insert(3);
    set.Clear();
    EXPECT_EQ(set.NodeCount(), 0);
}

TEST(KvSet, AnIteratorOutlivingItsSetIsHarmless) {
    auto set = std::make_unique<KvSet<int>>();
    set->Insert(1);
    KvSetIterator<int> it(*set);
    set->Delete(1);
    set.reset();
    // Destroying the set, with a marked node and a live iterator, leaves the iterator with no
    // registry.
    EXPECT_EQ(it.registry(), nullptr);
}

TEST(KvSet, CopiesHoldTheLiveKeysOnly) {
    KvSet<int> set;
    for (int k : {3, 1, 2}) {
        set.Insert(k);
    }
    KvSet<int> copy;
    {
        KvSetIterator<int> it(set);
        set.Delete(2);
        // Copied while 2 is marked: the copy takes only the live keys, so it has two nodes and no
        // marks.
        copy = set;
    }
    EXPECT_EQ(keysOf(copy), (std::vector<int>{1, 3}));
    EXPECT_EQ(copy.NodeCount(), 2);
    copy.Insert(0);
    EXPECT_EQ(keysOf(set), (std::vector<int>{1, 3}));
}

TEST(KvSetKeyOrder, StringsDatesAndRealsFollowTheHostOrders) {
    KvSet<KvCharString> strings;
    for (const char* s : {"b", "a", "\xC3\xA9", ""}) {
        strings.Insert(KvCharString(s));
    }
    // A default string without text is a key distinct from the empty string and sorts before it;
    // the two-byte string sorts after "b".
    strings.Insert(KvCharString());
    const auto stringKeys = keysOf(strings);
    ASSERT_EQ(stringKeys.size(), 5u);
    EXPECT_FALSE(stringKeys[0].HasText());
    EXPECT_STREQ(stringKeys[1].Text(), "");
    EXPECT_STREQ(stringKeys[2].Text(), "a");
    EXPECT_STREQ(stringKeys[3].Text(), "b");
    EXPECT_STREQ(stringKeys[4].Text(), "\xC3\xA9");

    KvSet<KvCharStar> handles;
    const std::string texts[] = {"pear", "apple"};
    handles.Insert(texts[0].c_str());
    handles.Insert(texts[1].c_str());
    const std::string sameText = "apple";
    EXPECT_EQ(handles.Insert(sameText.c_str()), 0) << "handles compare by text, not by address";

    KvSet<KvDate> dates;
    dates.Insert(KvDate::FromYMD(2020, 5, 1));
    dates.Insert(KvDate::FromYMD(1999, 1, 1));
    // A missing date sorts first.
    dates.Insert(KvDate());
    const auto dateKeys = keysOf(dates);
    EXPECT_TRUE(dateKeys[0].IsMissing());
    EXPECT_EQ(dateKeys[1].ToIso(), "1999-01-01");

    KvSet<double> reals;
    for (double d : {0.5, -0.0, 0.0, -1e300}) {
        reals.Insert(d);
    }
    // -0.0 and 0.0 count as one key, so four insertions leave three.
    EXPECT_EQ(keysOf(reals), (std::vector<double>{-1e300, 0.0, 0.5}));
}

} // namespace
