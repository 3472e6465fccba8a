#include "host/aggregate/KvAggregation.h"

#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"
#include "tests/host/pool/LoadedColumns.h"

#include <cfloat>
#include <climits>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

constexpr int kCases = 50021; // above the threading threshold, no multiple of T+1

KvLoadedTable randomTable(unsigned seed) {
    std::mt19937 random(seed);
    auto draw = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::vector<int> category(kCases);
    std::vector<double> weight(kCases);
    std::vector<int> average(kCases);
    for (int i = 0; i < kCases; ++i) {
        category[static_cast<std::size_t>(i)] =
            draw(13) == 0 ? INT_MIN : static_cast<int>(draw(40)) - 7;
        const unsigned w = draw(10);
        weight[static_cast<std::size_t>(i)] =
            w == 0 ? 0.0 : (w == 1 ? -DBL_MAX : static_cast<double>(w % 5) - 1.5);
        average[static_cast<std::size_t>(i)] = draw(9) == 0 ? INT_MIN : static_cast<int>(w);
    }
    KvLoadedTable t;
    t.name = "random";
    t.rows = kCases;
    t.columns.push_back(integers("category", category));
    t.columns.push_back(reals("weight", weight));
    t.columns.push_back(integers("average", average));
    return t;
}

// The statistics as a plain serial walk over the cases with a look-up per case.
struct Reference {
    std::map<int, double> sum[2];
    std::map<int, long long> items[2];
};

Reference reference(const KvTable& table, bool showMissing) {
    Reference r;
    const auto categories = table.FindField("category")->ISpan();
    const auto weights = table.FindField("weight")->FSpan();
    const auto high = table.HighSpan();
    for (std::size_t i = 0; i < categories.size(); ++i) {
        if (high[i] == 0 || (categories[i] == INT_MIN && !showMissing) || weights[i] == -DBL_MAX) {
            continue;
        }
        for (int s = 0; s < (high[i] >= 2 ? 2 : 1); ++s) {
            r.sum[s][categories[i]] += weights[i];
            r.items[s][categories[i]] += 1;
        }
    }
    return r;
}

TEST(KvAggregationTest, ThreadedStatisticsMatchASerialWalk) {
    for (bool showMissing : {false, true}) {
        KvTable table(randomTable(showMissing ? 7u : 3u));
        KvModifyTable modify(table);
        for (int i = 0; i < kCases; i += 3) {
            modify.Select(i);
        }
        KvAggregation<int> aggregation(table);
        aggregation.ChangeGroupData({table.FindField("category")});
        aggregation.ChangeWeightData({table.FindField("weight")});
        aggregation.SetShowMissing(showMissing);
        aggregation.ComputeAggregations(false);
        const Reference r = reference(table, showMissing);
        ASSERT_EQ(aggregation.Categories(), static_cast<int>(r.items[0].size()));
        for (const auto& [value, items] : r.items[0]) {
            const int k = aggregation.IndexOf(value);
            ASSERT_GE(k, 0);
            const KvAGroup& group = aggregation.Group(k);
            EXPECT_EQ(group.Items(0, false), items);
            EXPECT_DOUBLE_EQ(group.Sum(0, false), r.sum[0].at(value));
            EXPECT_EQ(group.Items(0, true), r.items[1].count(value) ? r.items[1].at(value) : 0);
        }
        const auto categories = table.FindField("category")->ISpan();
        for (int i = 0; i < kCases; ++i) {
            const int v = categories[static_cast<std::size_t>(i)];
            EXPECT_EQ(aggregation.Codes(0)[static_cast<std::size_t>(i)],
                      v == INT_MIN && !showMissing ? -1 : aggregation.IndexOf(v));
        }
    }
}

} // namespace
