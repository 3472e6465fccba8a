// The clustering of an axis: the plain algorithm's merges on small hand-made profiles, and the
// fast one making the very same merges, passes and order on random profiles, on ties of every
// kind and on values that are not numbers.
#include "tessera/KvClusterOrder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Merge = KvClusterOrder::Merge;

// Pairs what an algorithm returned with every progress call it made, as (pass, n) in call order.
// This lets the tests compare passes as well as results.
struct Clustering {
    KvClusterOrder::Outcome outcome;
    std::vector<std::pair<int, int>> passes;
};

using Algorithm = KvClusterOrder::Outcome (*)(int, int, std::span<const double>,
                                              const std::atomic<int>*,
                                              const KvClusterOrder::Progress&);

// Runs either algorithm through the same signature and records each progress call. A null cancel
// means the run is never asked to stop.
Clustering Cluster(Algorithm algorithm, int items, int dimensions,
                   const std::vector<double>& profiles, const std::atomic<int>* cancel = nullptr) {
    Clustering run;
    run.outcome = algorithm(items, dimensions, profiles, cancel,
                            [&](int pass, int n) { run.passes.emplace_back(pass, n); });
    return run;
}

// Turns merges into text such as "(0,2)(0,1)". A mismatch between the two algorithms then prints
// as readable strings rather than as opaque vectors.
std::string Describe(const std::vector<Merge>& merges) {
    std::string text;
    for (const Merge& merge : merges) {
        text += "(" + std::to_string(merge.first) + "," + std::to_string(merge.second) + ")";
    }
    return text;
}

// Requires both algorithms to finish and to agree on merges, order and progress calls. It then
// checks the plain result itself: one merge fewer than there are items, and an order that is a
// permutation of 0 to items - 1.
void ExpectSameClustering(int items, int dimensions, const std::vector<double>& profiles,
                          const std::string& label) {
    SCOPED_TRACE(label + ": " + std::to_string(items) + " x " + std::to_string(dimensions));
    const Clustering plain = Cluster(&KvClusterOrder::Plain, items, dimensions, profiles);
    const Clustering fast = Cluster(&KvClusterOrder::Order, items, dimensions, profiles);
    ASSERT_TRUE(plain.outcome.finished);
    ASSERT_TRUE(fast.outcome.finished);
    EXPECT_EQ(Describe(fast.outcome.merges), Describe(plain.outcome.merges));
    EXPECT_EQ(fast.outcome.order, plain.outcome.order);
    EXPECT_EQ(fast.passes, plain.passes);
    // The max keeps zero items at zero expected merges instead of -1.
    ASSERT_EQ(plain.outcome.merges.size(), static_cast<std::size_t>(std::max(items - 1, 0)));
    std::vector<int> sorted = plain.outcome.order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> every(static_cast<std::size_t>(items));
    std::iota(every.begin(), every.end(), 0);
    EXPECT_EQ(sorted, every) << "every item once";
}

// Row-major profiles, items rows of dimensions values each, uniform in [0, 100). A fixed seed
// makes every run of a test see the same numbers.
std::vector<double> RandomProfiles(int items, int dimensions, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    std::vector<double> profiles(static_cast<std::size_t>(items * dimensions));
    for (double& v : profiles) {
        v = value(random);
    }
    return profiles;
}

// Integer counts with many zeros, whole zero rows and repeated rows: equal distances
// everywhere, so every tie rule shows.
std::vector<double> TiedProfiles(int items, int dimensions, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> count(0, 2);
    std::uniform_int_distribution<int> kind(0, 3);
    std::vector<double> profiles;
    for (int i = 0; i < items; ++i) {
        // Each row is, one time in four, all zeros and, one time in four, a copy of the previous
        // row. Otherwise it holds counts 0 to 2. Row 0 cannot copy, so kind 1 falls through to
        // counts there.
        const int what = kind(random);
        for (int j = 0; j < dimensions; ++j) {
            if (what == 0) {
                profiles.push_back(0.0);
            } else if (what == 1 && i > 0) {
                // Row-major index of the same column one row up, for example row 2 column 1 of
                // width 4: (2 - 1) * 4 + 1 = 5.
                profiles.push_back(profiles[static_cast<std::size_t>((i - 1) * dimensions + j)]);
            } else {
                profiles.push_back(count(random));
            }
        }
    }
    return profiles;
}

TEST(ClusterOrder, MergesTheFarthestPairFirst) {
    // D(0,2) = 1 beats D(0,1) = D(1,2) = 0.7222: the outer items join, the middle one follows.
    const std::vector<double> profiles = {1, 0, 1, 1, 0, 1};
    // The rows are (1,0), (1,1) and (0,1).
    const Clustering run = Cluster(&KvClusterOrder::Plain, 3, 2, profiles);
    EXPECT_EQ(Describe(run.outcome.merges), "(0,2)(0,1)");
    EXPECT_EQ(run.outcome.order, (std::vector<int>{0, 2, 1}));
    // Each progress call carries the pass number and the item count, 3 here. A pass is reported
    // for each of the two merges.
    EXPECT_EQ(run.passes, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_EQ(Cluster(&KvClusterOrder::Order, 3, 2, profiles).outcome.order, run.outcome.order);
}

TEST(ClusterOrder, ProfilesEqualUpToScaleAreAQuarterOfTheDimensionsApart) {
    const double a[] = {1, 2, 3, 4};
    const double b[] = {2, 4, 6, 8};
    // The totals 10 and 20 are the sums of a and b. Swapping both profiles and totals must give
    // the same 1.0.
    EXPECT_EQ(KvClusterOrder::PairDistance(a, b, 10, 20, 4), 0.25 * 4);
    EXPECT_EQ(KvClusterOrder::PairDistance(b, a, 20, 10, 4), 0.25 * 4);
}

TEST(ClusterOrder, TwoItemsTakeOnePassInTreeOrder) {
    // Two different profiles and two all-zero ones: with only one pair there is no choice to make,
    // so the distance does not matter.
    for (const std::vector<double>& profiles :
         {std::vector<double>{5, 1, 2, 8}, std::vector<double>{0, 0, 0, 0}}) {
        for (Algorithm algorithm : {&KvClusterOrder::Plain, &KvClusterOrder::Order}) {
            const Clustering run = Cluster(algorithm, 2, 2, profiles);
            EXPECT_TRUE(run.outcome.finished);
            EXPECT_EQ(Describe(run.outcome.merges), "(0,1)");
            EXPECT_EQ(run.outcome.order, (std::vector<int>{0, 1}));
            EXPECT_EQ(run.passes, (std::vector<std::pair<int, int>>{{1, 2}}));
        }
    }
}

TEST(ClusterOrder, NoItemOrOneNeedsNoPass) {
    for (Algorithm algorithm : {&KvClusterOrder::Plain, &KvClusterOrder::Order}) {
        // Zero items with three dimensions need no values at all.
        const Clustering none = Cluster(algorithm, 0, 3, {});
        EXPECT_TRUE(none.outcome.finished);
        EXPECT_TRUE(none.outcome.order.empty());
        const Clustering one = Cluster(algorithm, 1, 3, {1, 2, 3});
        EXPECT_TRUE(one.outcome.finished);
        EXPECT_EQ(one.outcome.order, std::vector<int>{0});
        EXPECT_TRUE(none.passes.empty());
        EXPECT_TRUE(one.passes.empty());
    }
}

TEST(ClusterOrder, ProfilesOfTheWrongSizeAreRefused) {
    for (Algorithm algorithm : {&KvClusterOrder::Plain, &KvClusterOrder::Order}) {
        // Three values cannot fill 3 by 2 profiles. Negative items or dimensions are refused
        // before any size check could wrap.
        EXPECT_THROW(Cluster(algorithm, 3, 2, {1, 2, 3}), std::invalid_argument);
        EXPECT_THROW(Cluster(algorithm, -1, 2, {}), std::invalid_argument);
        EXPECT_THROW(Cluster(algorithm, 2, -2, {}), std::invalid_argument);
    }
    // With zero dimensions the empty profiles have the right size. 30000 items still give 30000 *
    // 29999 / 2 = 449985000 pairs, and only Order throws for that.
    EXPECT_THROW(Cluster(&KvClusterOrder::Order, 30000, 0, {}), std::length_error)
        << "more distances than the fast order keeps";
}

TEST(ClusterOrder, FastOrderMatchesThePlainOneOnRandomProfiles) {
    // 260 items are enough pairs for the distances to be split over threads.
    const std::pair<int, int> sizes[] = {{3, 1},  {5, 4},    {17, 3}, {40, 1},
                                         {64, 8}, {150, 12}, {260, 5}};
    // The seed rises per size, so no two sizes share a stream of values.
    unsigned seed = 1;
    for (const auto& [items, dimensions] : sizes) {
        ExpectSameClustering(items, dimensions, RandomProfiles(items, dimensions, seed++),
                             "random");
    }
}

TEST(ClusterOrder, FastOrderBreaksTiesAsThePlainOneDoes) {
    const std::pair<int, int> sizes[] = {{6, 2}, {30, 3}, {90, 5}, {230, 4}};
    unsigned seed = 11;
    for (const auto& [items, dimensions] : sizes) {
        ExpectSameClustering(items, dimensions, TiedProfiles(items, dimensions, seed++), "ties");
    }

    // Duplicates of a few profiles.
    const std::vector<double> base = RandomProfiles(4, 6, 5);
    std::vector<double> duplicated;
    for (int i = 0; i < 40; ++i) {
        // Row i * 7 % 4 walks the base rows 0, 3, 2, 1 and repeats, so each of the four profiles
        // appears 10 times in 40 items.
        const auto row = base.begin() + (i * 7 % 4) * 6;
        duplicated.insert(duplicated.end(), row, row + 6);
    }
    ExpectSameClustering(40, 6, duplicated, "duplicates");

    // Multiples of one profile: every distance near a quarter of the dimensions.
    std::vector<double> scaled;
    for (int i = 1; i <= 50; ++i) {
        for (int j = 1; j <= 5; ++j) {
            // Row i is i times (1,2,3,4,5), so all 50 rows are multiples of one profile.
            scaled.push_back(i * j);
        }
    }
    ExpectSameClustering(50, 5, scaled, "scaled");

    // No counts at all: every distance is 0/0, none beats zero, the first two groups join.
    const std::vector<double> zeros(35 * 4, 0.0);
    ExpectSameClustering(35, 4, zeros, "zeros");
    // Beyond agreeing with the plain run, all-zero profiles must keep the identity order. Every
    // merge must be (0,1), as if the first two remaining groups are joined each time.
    const Clustering run = Cluster(&KvClusterOrder::Order, 35, 4, zeros);
    std::vector<int> identity(35);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(run.outcome.order, identity);
    EXPECT_TRUE(
        std::all_of(run.outcome.merges.begin(), run.outcome.merges.end(), [](const Merge& merge) {
            return merge == Merge{0, 1};
        }));

    // Twenty-five items with no dimensions at all must still cluster identically in both
    // algorithms.
    ExpectSameClustering(25, 0, {}, "no dimensions");
}

TEST(ClusterOrder, ValuesThatAreNotNumbersClusterAsInThePlainOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> profiles = RandomProfiles(45, 3, 21);
    // With 3 values per item, index 4 is item 1's second value, 30 and 31 are item 10's first two,
    // 77 is item 25's last, and 100 is item 33's second.
    profiles[4] = nan;
    profiles[30] = inf;
    profiles[31] = -inf;
    profiles[77] = inf;
    profiles[100] = -5.0;
    ExpectSameClustering(45, 3, profiles, "nan and inf");

    // All values are NaN but one, so almost every distance is NaN and the tie rules carry almost
    // everything.
    std::vector<double> allNaN(12 * 2, nan);
    allNaN[5] = 1.0;
    ExpectSameClustering(12, 2, allNaN, "mostly nan");
}

TEST(ClusterOrder, CancellingStopsTheWorkWithoutAnOrder) {
    const std::vector<double> profiles = RandomProfiles(30, 4, 3);
    for (Algorithm algorithm : {&KvClusterOrder::Plain, &KvClusterOrder::Order}) {
        std::atomic<int> cancel{0};
        std::vector<int> passes;
        const KvClusterOrder::Outcome outcome =
            algorithm(30, 4, profiles, &cancel, [&](int pass, int) {
                passes.push_back(pass);
                if (pass == 3) {
                    cancel = 1;
                }
            });
        EXPECT_FALSE(outcome.finished);
        EXPECT_TRUE(outcome.order.empty());
        EXPECT_EQ(passes, (std::vector<int>{1, 2, 3}));
        // Passes 1 and 2 merged, and pass 3 was reported but stopped before merging, so exactly
        // two merges remain and no order is built.
        EXPECT_EQ(outcome.merges.size(), 2u) << "the third pass stops before its merge";

        // Any nonzero flag, here 2, set before the call stops the run before the first progress
        // call.
        cancel = 2;
        const Clustering early = Cluster(algorithm, 30, 4, profiles, &cancel);
        EXPECT_FALSE(early.outcome.finished);
        EXPECT_TRUE(early.passes.empty());
        EXPECT_TRUE(early.outcome.order.empty());
    }
}

} // namespace
