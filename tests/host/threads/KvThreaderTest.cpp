// Splitting a job over the worker threads, as the aggregation does.
#include "host/threads/KvThreader.h"

#include "host/base/KvError.h"
#include "host/pool/KvSort.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// Sums a range of the input into its own slot.
class SumFunctor : public KvFunctor {
public:
    // The functor keeps a reference to the input, which must outlive run().
    SumFunctor(const std::vector<int>& in, int begin, int end)
        : in_(in), begin_(begin), end_(end) {}
    void run() override {
        for (int i = begin_; i < end_; ++i) {
            sum += in_[static_cast<std::size_t>(i)];
        }
    }
    // Each part sums into its own field, so workers never write shared memory.
    long long sum = 0;

private:
    const std::vector<int>& in_;
    int begin_;
    int end_;
};

class Throwing : public KvFunctor {
public:
    void run() override { throw std::runtime_error("worker failed"); }
};

long long splitSum(KvThreader& threader, const std::vector<int>& in) {
    const int n = static_cast<int>(in.size());
    const int t = threader.Enable(n);
    // The job is cut into t+1 chunks of n/(t+1). Workers take the first t, and the caller runs the
    // last, which also takes the remainder. For n = 1000003 and t = 3: chunk = 250000, workers
    // cover 0 to 750000, the caller 750000 to 1000003.
    const int chunk = n / (t + 1);
    std::vector<SumFunctor> parts;
    // Reserving t+1 slots keeps emplace_back from reallocating, so the pointers given to
    // SetFunctor stay valid.
    parts.reserve(static_cast<std::size_t>(t + 1));
    for (int k = 0; k < t; ++k) {
        parts.emplace_back(in, k * chunk, (k + 1) * chunk);
        threader.SetFunctor(k, &parts.back());
    }
    parts.emplace_back(in, t * chunk, n);
    parts.back().run();
    // The per-part sums are read only after Finish returns.
    threader.Finish();
    long long total = 0;
    for (const SumFunctor& p : parts) {
        total += p.sum;
    }
    return total;
}

TEST(KvThreader, HasAtLeastOneWorker) {
    const KvThreader threader;
    EXPECT_GE(threader.Workers(), 1);
}

TEST(KvThreader, SplitJobsGiveTheSameResultAsOneThread) {
    KvThreader threader(3);
    for (int n : {0, 10, KvThreader::kMinimumItems, 1000003}) {
        std::vector<int> in(static_cast<std::size_t>(n));
        std::iota(in.begin(), in.end(), 1);
        // The input is 1..n, so the total is n(n+1)/2; for n = 10 that is 55.
        const long long expected = static_cast<long long>(n) * (n + 1) / 2;
        EXPECT_EQ(splitSum(threader, in), expected) << n;
        // Jobs below kMinimumItems get no threads; larger ones use all three.
        EXPECT_EQ(threader.Threads(), n < KvThreader::kMinimumItems ? 0 : 3);
    }
}

TEST(KvThreader, AWorkersExceptionReachesTheCaller) {
    KvThreader threader(2);
    threader.Enable(KvThreader::kMinimumItems);
    Throwing bad;
    threader.SetFunctor(1, &bad);
    // The exception thrown in worker 1 is rethrown from Finish in the calling thread.
    EXPECT_THROW(threader.Finish(), std::runtime_error);
    std::vector<int> in(KvThreader::kMinimumItems, 1);
    // The same threader must then split a fresh job of ones correctly.
    EXPECT_EQ(splitSum(threader, in), KvThreader::kMinimumItems) << "usable after a failure";
}

TEST(KvThreader, SplitHandsEveryItemToExactlyOneRange) {
    for (int n : {0, 1, KvThreader::kMinimumItems - 1, KvThreader::kMinimumItems, 100003}) {
        // Atomic counters let ranges run at the same time; a count of exactly one per item rules
        // out both gaps and overlaps.
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(n));
        KvThreader::Split(n, [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                seen[static_cast<std::size_t>(i)].fetch_add(1);
            }
        });
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const auto& c) { return c == 1; }))
            << n;
    }
    // An exception thrown by the range starting at 0 must reach the caller of Split.
    EXPECT_THROW(KvThreader::Split(100000,
                                   [](int from, int) {
                                       if (from == 0) {
                                           throw std::runtime_error("first range");
                                       }
                                   }),
                 std::runtime_error);
}

TEST(KvThreader, RefusesAWorkerOutsideTheJob) {
    KvThreader threader(2);
    threader.Enable(5);
    SumFunctor f({}, 0, 0);
    // SetFunctor checks the worker index against the job set by Enable and throws KvError instead
    // of accepting it.
    EXPECT_THROW(threader.SetFunctor(0, &f), KvError);
}

TEST(Qsortf, SortsByAThreeWayComparison) {
    std::vector<int> index = {0, 1, 2, 3, 4};
    const std::vector<double> keys = {3.0, 1.0, 4.0, 1.5, 9.0};
    qsortf(index.data(), index.size(), [&](int a, int b) {
        const double ka = keys[static_cast<std::size_t>(a)];
        const double kb = keys[static_cast<std::size_t>(b)];
        // The comparator returns -1, 0 or 1. Sorting by key gives 1.0 (index 1), 1.5 (3), 3.0 (0),
        // 4.0 (2), 9.0 (4).
        return ka < kb ? -1 : kb < ka ? 1 : 0;
    });
    EXPECT_EQ(index, (std::vector<int>{1, 3, 0, 2, 4}));
}

} // namespace
