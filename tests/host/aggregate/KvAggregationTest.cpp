/*
 * Checks KvAggregation, which groups a table's cases by the values of a field. It checks counts
 * and weighted sums over many cases against a plain serial walk. It checks that the quick and the
 * hashed numbering agree for integers, dates and texts. It also checks the ascending category
 * order with the missing category first, display orders by data, name and size, and binning of
 * integers and reals. Each test gives the aggregation its group field, then calls
 * ComputeAggregations, then any ThisOrder that reads the computed groups.
 */
#include "host/aggregate/KvAggregation.h"

#include "host/base/KvError.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"
#include "tests/host/pool/LoadedColumns.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCases = 50021; // above the threading threshold, no multiple of T+1

// A fixed seed makes each run the same. About one category in 13 is missing (INT_MIN), and the
// rest spread over -7 to 32. Weight is 0 for w 0 and missing (-DBL_MAX) for w 1; otherwise it is w
// % 5 - 1.5, so w 7 gives 0.5.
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
    // Sums and counts per category value: index 0 takes every counted case with a high value of at
    // least 1, index 1 only those whose high value is 2 or more.
    std::map<int, double> sum[2];
    std::map<int, long long> items[2];
};

Reference reference(const KvTable& table, bool showMissing) {
    Reference r;
    const auto categories = table.FindField("category")->ISpan();
    const auto weights = table.FindField("weight")->FSpan();
    const auto high = table.HighSpan();
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // A case counts only if its high value is nonzero and its weight is not missing, and its
        // category is not missing unless missing values are shown.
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
        // A different seed for each pass, so each setting of showMissing sees its own table.
        KvTable table(randomTable(showMissing ? 7u : 3u));
        KvModifyTable modify(table);
        // Every third case is selected: rows 0, 3, 6 and so on.
        for (int i = 0; i < kCases; i += 3) {
            modify.Select(i);
        }
        KvAggregation<int> aggregation(table);
        aggregation.ChangeGroupData({table.FindField("category")});
        aggregation.ChangeWeightData({table.FindField("weight")});
        aggregation.SetShowMissing(showMissing);
        // false asks for categories, not bins; BinsSpanTheValues passes true.
        aggregation.ComputeAggregations(false);
        const Reference r = reference(table, showMissing);
        // The aggregation must find exactly the categories the walk found, and each value must
        // lead through IndexOf to a group with the same count and sum.
        ASSERT_EQ(aggregation.Categories(), static_cast<int>(r.items[0].size()));
        for (const auto& [value, items] : r.items[0]) {
            const int k = aggregation.IndexOf(value);
            ASSERT_GE(k, 0);
            const KvAGroup& group = aggregation.Group(k);
            EXPECT_EQ(group.Items(0, false), items);
            EXPECT_DOUBLE_EQ(group.Sum(0, false), r.sum[0].at(value));
            // A category may hold no case with high value 2 or more, so a value absent from the
            // walk's second map means 0.
            EXPECT_EQ(group.Items(0, true), r.items[1].count(value) ? r.items[1].at(value) : 0);
        }
        const auto categories = table.FindField("category")->ISpan();
        for (int i = 0; i < kCases; ++i) {
            const int v = categories[static_cast<std::size_t>(i)];
            // Each case's code is its category's index, or -1 for a missing category when missing
            // values are hidden.
            EXPECT_EQ(aggregation.Codes(0)[static_cast<std::size_t>(i)],
                      v == INT_MIN && !showMissing ? -1 : aggregation.IndexOf(v));
        }
    }
}

// Integers over a narrow and over a wide range, dates and texts, each with missing values.
KvLoadedTable categoriesTable() {
    KvLoadedTable t;
    t.name = "kinds";
    t.rows = 8;
    t.columns.push_back(integers("narrow", {5, -2, INT_MIN, 5, 9, -2, 0, 9}));
    t.columns.push_back(integers("wide", {5, -2000000000, INT_MIN, 5, 2000000000, 0, 0, 5}));
    t.columns.push_back(dates("day", {19000, 18000, INT_MIN, 19000, 18500, 18000, 19000, 18500}));
    // pear and Pear differ in case, so they make two categories.
    t.columns.push_back(
        texts("name", {"pear", "apple", std::nullopt, "fig", "apple", "Pear", "fig", "pear"}));
    return t;
}

// Builds the same aggregation twice, the second with HashEveryValue(true), and requires the same
// category count, case codes, data-order display and labels.
template <typename T>
void expectSameCategories(const KvTable& table, const char* field, bool showMissing) {
    KvAggregation<T> quick(table);
    KvAggregation<T> hashed(table);
    hashed.HashEveryValue(true);
    for (KvAggregation<T>* a : {&quick, &hashed}) {
        a->ChangeGroupData({table.FindField(field)});
        a->SetShowMissing(showMissing);
        a->ComputeAggregations(false);
        // In data order DisplayOrder depends only on where each category first appears, so both
        // numberings must agree on it as well.
        a->ThisOrder(KvAggregationBase::kInDataOrder, KvAggregationBase::kByName, false);
    }
    SCOPED_TRACE(std::string(field) + (showMissing ? ", missing shown" : ""));
    ASSERT_EQ(quick.Categories(), hashed.Categories());
    EXPECT_EQ(quick.Codes(0), hashed.Codes(0));
    EXPECT_EQ(quick.DisplayOrder(), hashed.DisplayOrder());
    for (int k = 0; k < quick.Categories(); ++k) {
        EXPECT_EQ(quick.Group(k).Label(), hashed.Group(k).Label()) << k;
    }
}

TEST(KvAggregationTest, EveryWayOfNumberingTheCategoriesAgrees) {
    const KvTable table(categoriesTable());
    for (bool showMissing : {false, true}) {
        expectSameCategories<int>(table, "narrow", showMissing);
        expectSameCategories<int>(table, "wide", showMissing);
        expectSameCategories<KvDate>(table, "day", showMissing);
        expectSameCategories<KvCharStar>(table, "name", showMissing);
    }
}

TEST(KvAggregationTest, CategoriesAscendAndTheMissingOneComesFirst) {
    const KvTable table(categoriesTable());
    KvAggregation<int> a(table);
    a.ChangeGroupData({table.FindField("narrow")});
    a.SetShowMissing(true);
    a.ComputeAggregations(false);
    ASSERT_EQ(a.Categories(), 5);
    // INT_MIN, the missing value, sorts first; the others ascend.
    EXPECT_EQ(a.CategoryValues(), (std::vector<int>{INT_MIN, -2, 0, 5, 9}));
    // The column 5, -2, missing, 5, 9, -2, 0, 9 maps to indices as 5 to 3, -2 to 1, missing to 0,
    // 9 to 4 and 0 to 2.
    EXPECT_EQ(a.Codes(0), (std::vector<int>{3, 1, 0, 3, 4, 1, 2, 4}));
    EXPECT_EQ(a.Group(3).Label(), "5");
    // In data order the categories come as their first cases do: 5, -2, missing, 9, 0.
    a.ThisOrder(KvAggregationBase::kInDataOrder, KvAggregationBase::kByName, false);
    EXPECT_EQ(a.DisplayOrder(), (std::vector<int>{3, 1, 0, 4, 2}));
    // With missing hidden and the groups recomputed, the missing case's code becomes
    // kDefaultIndex.
    a.SetShowMissing(false);
    a.ComputeAggregations(false);
    EXPECT_EQ(a.Codes(0)[2], KvAggregationBase::kDefaultIndex);
}

TEST(KvAggregationTest, OrdersByNameAndBySizeBreakTiesByTheSecondOrdering) {
    const KvTable table(categoriesTable());
    KvAggregation<KvCharStar> a(table);
    a.ChangeGroupData({table.FindField("name")});
    a.ComputeAggregations(false);
    std::vector<std::string> labels;
    const auto shown = [&a] {
        std::vector<std::string> out;
        for (int k : a.DisplayOrder()) {
            out.push_back(a.Group(k).Label());
        }
        return out;
    };
    // With name as both orderings, the labels must come out sorted.
    a.ThisOrder(KvAggregationBase::kByName, KvAggregationBase::kByName, false);
    const std::vector<std::string> byName = shown();
    EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end()));
    // apple, fig and pear hold two cases each, Pear one: the ties go by name.
    a.ThisOrder(KvAggregationBase::kBySize, KvAggregationBase::kByName, false);
    EXPECT_EQ(shown().back(), "Pear");
    // With true the size order runs the other way, and Pear comes first.
    a.ThisOrder(KvAggregationBase::kBySize, KvAggregationBase::kByName, true);
    EXPECT_EQ(shown().front(), "Pear");
    // An order that repeats index 0 is not a permutation of the four categories and throws
    // KvError.
    EXPECT_THROW(a.ThisOrder(std::vector<int>{0, 0, 1, 2}, false), KvError);
}

TEST(KvAggregationTest, BinsSpanTheValuesAndTheHighestFallsInTheLast) {
    KvLoadedTable t;
    t.name = "bins";
    t.rows = 5;
    t.columns.push_back(integers("v", {10, 13, 15, 20, INT_MIN}));
    t.columns.push_back(reals("x", {1.0, 1.5, 2.0, 3.0, -DBL_MAX}));
    const KvTable table(std::move(t));
    KvAggregation<int> ints(table);
    ints.ChangeGroupData({table.FindField("v")});
    // Two bins over 10 to 20 split at 15: 10 and 13 fall in the first, 15 and the top value 20 in
    // the second, and the missing case gets kDefaultIndex.
    ints.ComputeAggregations(true, 2);
    ASSERT_EQ(ints.Categories(), 2);
    EXPECT_EQ(ints.Codes(0), (std::vector<int>{0, 0, 1, 1, KvAggregationBase::kDefaultIndex}));
    EXPECT_EQ(ints.Group(0).Label(), "10:15");
    EXPECT_EQ(ints.Group(1).Label(), "15:20");
    KvAggregation<double> reals(table);
    reals.ChangeGroupData({table.FindField("x")});
    // A bin count of 0 gives one bin, labelled with the lowest and highest reals, 1 and 3; the
    // -DBL_MAX case does not widen it.
    reals.ComputeAggregations(true, 0);
    ASSERT_EQ(reals.Categories(), 1) << "fewer than one bin is one";
    EXPECT_EQ(reals.Group(0).Label(), "1:3");
}

} // namespace
