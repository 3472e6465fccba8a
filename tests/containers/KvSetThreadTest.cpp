#include "containers/KvSet.h"
#include "containers/KvSetIterator.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// One thread keeps reviving keys (undeleted non-zero), the other keeps adding new ones
// (undeleted zero); each must only ever read the flag of its own last insertion.
TEST(KvSetThreads, UndeletedBelongsToTheInsertingThread) {
    std::atomic<int> wrong{0};
    auto reviver = [&] {
        KvSet<int> set;
        set.Insert(1);
        KvSetIterator<int> keepsNodes(set);
        for (int i = 0; i < 200000; ++i) {
            set.Delete(1);
            set.Insert(1);
            if (KvSetBase::undeleted == 0) {
                ++wrong;
            }
        }
    };
    auto adder = [&] {
        KvSet<int> set;
        for (int i = 0; i < 200000; ++i) {
            set.Insert(i);
            if (KvSetBase::undeleted != 0) {
                ++wrong;
            }
        }
    };
    KvSetBase::undeleted = 7;
    std::thread a(reviver);
    std::thread b(adder);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(KvSetBase::undeleted, 7) << "other threads never touch this thread's value";
}

} // namespace
