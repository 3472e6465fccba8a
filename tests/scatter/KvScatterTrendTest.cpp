// Trend curves and axis ranges of the scatter plot, on plain numbers.
#include "scatter/KvScatterTrend.h"

#include "containers/KvAutoVector.h"
#include "host/view/KvTransform.h"
#include "scatter/KvScatterRange.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Copies the first count entries of a KvAutoVector into a std::vector, so whole curves can be
// compared with EXPECT_EQ and printed when a check fails.
std::vector<double> values(const KvAutoVector<double>& v) {
    std::vector<double> out;
    for (int i = 0; i < v.count; ++i) {
        out.push_back(v[i]);
    }
    return out;
}

TEST(ScatterTrend, TheLinearTrendOfPointsOnALineIsThatLine) {
    const std::vector<double> tx = {1, 2, 3, 4, 5};
    const std::vector<double> ty = {3, 5, 7, 9, 11}; // y = 2x + 1
    KvAutoVector<double> cx;
    KvAutoVector<double> cy;
    // The line is evaluated at the ends of the asked range, 0 and 10, not at the data's 1 and 5:
    // 2*0+1 = 1 and 2*10+1 = 21.
    ASSERT_TRUE(KvScatterTrend::LinearFit(tx, ty, 0, 10, cx, cy));
    EXPECT_EQ(values(cx), (std::vector<double>{0, 10}));
    EXPECT_DOUBLE_EQ(cy[0], 1);
    EXPECT_DOUBLE_EQ(cy[1], 21);

    KvAutoVector<double> vx;
    KvAutoVector<double> vy;
    // With every X equal the fit returns false and leaves the output vectors with count 0.
    EXPECT_FALSE(KvScatterTrend::LinearFit(std::vector<double>{2, 2, 2}, ty, 0, 10, vx, vy))
        << "X without spread has no line";
    EXPECT_EQ(vx.count, 0);
}

TEST(ScatterTrend, TheLocalTrendVisitingOnlyTheKernelsRowsEqualsTheFullScan) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.3);
    std::uniform_real_distribution<double> where(0, 10);
    std::vector<double> tx;
    std::vector<double> ty;
    for (int i = 0; i < 3000; ++i) {
        // Clumps and gaps, repeated X values and a far outlier.
        const double x = i % 5 == 0 ? std::round(where(random)) : where(random) * 0.4;
        tx.push_back(x);
        ty.push_back(std::sin(x) + noise(random));
    }
    // A lone point at 9.99 with y 40 sits far from the sine near the end of the range.
    tx.push_back(9.99);
    ty.push_back(40);
    const KvScatterTrend::SortedPoints sorted = KvScatterTrend::SortByX(tx, ty);
    // The bandwidths run from 0.02, below the unit gaps between the rounded X values above 4, to
    // 25, wider than the whole range. At each one, LocalFit on the sorted points must give the
    // same X positions as LocalFitByScan on the raw rows, and Y values that agree with them.
    for (double h : {0.02, 0.3, 1.0, 25.0}) {
        KvAutoVector<double> fastX;
        KvAutoVector<double> fastY;
        KvAutoVector<double> scanX;
        KvAutoVector<double> scanY;
        KvScatterTrend::LocalFit(sorted, h, -0.1, 10.1, fastX, fastY);
        KvScatterTrend::LocalFitByScan(tx, ty, h, -0.1, 10.1, scanX, scanY);
        ASSERT_EQ(fastX.count, scanX.count) << "h " << h;
        ASSERT_GT(fastX.count, 0);
        for (int i = 0; i < fastX.count; ++i) {
            EXPECT_EQ(fastX[i], scanX[i]);
            // The tolerance grows with the value, 1e-9 * (1 + |y|), so near the outlier's y of 40
            // it is about 4.1e-8.
            EXPECT_NEAR(fastY[i], scanY[i], 1e-9 * (1 + std::abs(scanY[i]))) << "h " << h;
        }
    }
    KvAutoVector<double> cx;
    KvAutoVector<double> cy;
    // Above 4 every X is a whole number, so no row lies within 0.02 of 4.5 to 4.6.
    KvScatterTrend::LocalFit(sorted, 0.02, 4.5, 4.6, cx, cy);
    EXPECT_LT(cx.count, KvScatterTrend::kLocalPoints) << "points without rows add nothing";
    // Zero and negative bandwidths are both called; only the count after the negative one is
    // checked.
    KvScatterTrend::LocalFit(sorted, 0.0, 0, 10, cx, cy);
    KvScatterTrend::LocalFit(sorted, -1.0, 0, 10, cx, cy);
    EXPECT_LT(cx.count, KvScatterTrend::kLocalPoints) << "no kernel, no points";
}

TEST(ScatterTrend, TheLocalTrendFollowsALineAndEvaluatesAtAHundredPoints) {
    std::vector<double> tx;
    std::vector<double> ty;
    for (int i = 0; i <= 200; ++i) {
        tx.push_back(i * 0.05);
        ty.push_back(3 * i * 0.05 - 2);
    }
    KvAutoVector<double> cx;
    KvAutoVector<double> cy;
    // The input is 201 points on y = 3x - 2, spaced 0.05 apart from 0 to 10.
    KvScatterTrend::LocalFit(KvScatterTrend::SortByX(tx, ty), 1.0, 0, 10, cx, cy);
    ASSERT_EQ(cx.count, 100);
    // The last of the 100 points lies at 9.9, a hundredth short of the range's end at 10.
    EXPECT_DOUBLE_EQ(cx[99], 9.9) << "the last point at 99% of the range";
    for (int i = 0; i < cx.count; ++i) {
        EXPECT_NEAR(cy[i], 3 * cx[i] - 2, 1e-9);
    }
}

TEST(ScatterTrend, SpreadAndBandwidth) {
    std::vector<double> sample;
    for (int i = 0; i < 22; ++i) {
        // The sample is 21 down to 0, given in falling order.
        sample.push_back(21 - i);
    }
    // Sorted, the sample is 0 to 21, so the value at index 16 is 16 and the value at index 5 is 5:
    // 16 - 5 = 11.
    EXPECT_EQ(KvScatterTrend::LocalSpread(sample, 0, 21), 11.0) << "sample 16 - sample 5";
    // An eighth of the range 0 to 800 is 100, which is more than the sample's 11.
    EXPECT_EQ(KvScatterTrend::LocalSpread(sample, 0, 800), 100.0) << "at least an eighth";
    // An empty sample over 0 to 8 gives 1, which is an eighth of that range.
    EXPECT_EQ(KvScatterTrend::LocalSpread({}, 0, 8), 1.0);
    EXPECT_DOUBLE_EQ(KvScatterTrend::Bandwidth(2.0, 3.0, 32), 3.0);
    // With a count of 0, the first argument comes back unchanged.
    EXPECT_EQ(KvScatterTrend::Bandwidth(2.0, 3.0, 0), 2.0);
}

TEST(ScatterTrend, DetailTrendsPerGroupOfEqualX) {
    const std::vector<double> x = {3, 1, 2, 1, 3, 3};
    const std::vector<double> y = {9, 4, 5, 2, 1, 5};
    const auto groups = KvScatterTrend::DetailGroups(x, y);
    // There is one group per distinct X, in ascending order: 1 holds {4, 2}, 2 holds {5} and 3
    // holds {9, 1, 5}.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].x, 1);
    EXPECT_EQ(groups[0].count, 2);
    EXPECT_EQ(groups[2].count, 3);
    EXPECT_EQ(groups[2].sum, 15);

    struct Case {
        int method;
        std::vector<double> cx;
        std::vector<double> cy;
    };
    const Case cases[] = {
        {KvScatterTrend::DetailMinimums, {1, 2, 3}, {2, 5, 1}},
        {KvScatterTrend::DetailAverages, {1, 2, 3}, {3, 5, 5}},
        {KvScatterTrend::DetailMaximums, {1, 2, 3}, {4, 5, 9}},
        // mid-ranges 3, 5, 5: each group entered from below, as the one before lies lower
        // or level.
        {KvScatterTrend::AllDetail, {1, 1, 2, 2, 3, 3}, {2, 4, 5, 5, 1, 9}},
    };
    for (const Case& c : cases) {
        KvAutoVector<double> cx;
        KvAutoVector<double> cy;
        // Linear transforms on both axes leave the curve's values as the raw group values.
        KvScatterTrend::DetailCurve(groups, c.method, KvTransform::Linear, KvTransform::Linear, cx,
                                    cy);
        EXPECT_EQ(values(cx), c.cx) << "method " << c.method;
        EXPECT_EQ(values(cy), c.cy) << "method " << c.method;
    }

    // A group lower than the one before is entered from its top.
    const auto falling = KvScatterTrend::DetailGroups(std::vector<double>{1, 1, 2, 2},
                                                      std::vector<double>{8, 10, 1, 3});
    KvAutoVector<double> cx;
    KvAutoVector<double> cy;
    // The groups are 1 with {8, 10} and 2 with {1, 3}. Y is drawn on a log axis, so 10 becomes 1
    // and 1 becomes 0. The first group runs from its minimum to its maximum, and the second runs
    // from 3 down to 1.
    KvScatterTrend::DetailCurve(falling, KvScatterTrend::AllDetail, 0, KvTransform::Log, cx, cy);
    EXPECT_EQ(values(cy), (std::vector<double>{std::log10(8.0), 1, std::log10(3.0), 0}));
}

TEST(ScatterRange, RangesOfAnAxis) {
    struct Case {
        double low, high;
        int transform;
        double wantLow, wantHigh;
    };
    const Case cases[] = {
        {2, 12, KvTransform::Linear, 1.9, 12.1},     // 1% of the span each side
        {10, 10, KvTransform::Linear, 4.9, 15.1},    // [0.5v, 1.5v], then 1%
        {0, 0, KvTransform::Linear, -0.01, 1.01},    // zero opens to [0, 1]
        {-4, -4, KvTransform::Linear, -6.04, -1.96}, // a negative value keeps its order
        {-4, -4, KvTransform::Root, -6.04, -1.96},   //
        {10, 100, KvTransform::Log, 9.1, 100.9},     // positive: as on a linear axis
        {4, 4, KvTransform::Log, 1.96, 6.04},        //
        {0, 0, KvTransform::Log, 0.91, 10.09},       // nothing positive: 1 to 10
    };
    for (const Case& c : cases) {
        double low = c.low;
        double high = c.high;
        // For example, 2 to 12 has a span of 10, and 1% of it, 0.1, is added on each side. -4
        // opens to -6 and -2, a span of 4, which gives -6.04 and -1.96.
        KvScatterRange::Settle(low, high, c.transform);
        EXPECT_NEAR(low, c.wantLow, 1e-9) << c.low << " " << c.high << " t" << c.transform;
        EXPECT_NEAR(high, c.wantHigh, 1e-9) << c.low << " " << c.high << " t" << c.transform;
        // In every case the settled range is strictly open: low stays below high.
        EXPECT_LT(low, high);
    }
}

TEST(ScatterRange, AlogRangeNeverReachesZero) {
    double low = 0.001;
    double high = 1000;
    KvScatterRange::Settle(low, high, KvTransform::Log);
    EXPECT_GT(low, 0) << "1% of the span would reach below zero; the room is given in decades";
    // From 10^-3 to 10^3 the span is 6 decades, and 1% of it is 0.06 decades, so the ends become
    // 10^-3.06 and 10^3.06.
    EXPECT_NEAR(std::log10(low), -3.06, 1e-9);
    EXPECT_NEAR(std::log10(high), 3.06, 1e-9);
}

} // namespace
