// Axis transforms, zoom and pan, and tick marks.
#include "host/pool/CKvDataPoolClient.h"
#include "host/view/KvTicks.h"
#include "host/view/KvTiming.h"
#include "host/view/KvTransform.h"
#include "host/view/KvZoomable.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(KvTransform, RoundTripsEveryValueOfItsDomain) {
    for (int transform : {KvTransform::Linear, KvTransform::Root, KvTransform::Log}) {
        for (double v : {1e-300, 0.001, 0.5, 1.0, 2.0, 1234.5678, 9e15}) {
            const double back = KvTransform::untr(KvTransform::tr(v, transform), transform);
            // The tolerance is relative, 1e-12 of the value, so both 1e-300 and 9e15 are held to
            // the same precision.
            EXPECT_NEAR(back, v, std::abs(v) * 1e-12) << transform << " " << v;
        }
    }
    // Negatives and zero round-trip through Root and Linear only; Log is left out because they lie
    // outside its domain.
    for (double v : {-7.25, -1.0, 0.0}) {
        EXPECT_DOUBLE_EQ(
            KvTransform::untr(KvTransform::tr(v, KvTransform::Root), KvTransform::Root), v);
        EXPECT_EQ(KvTransform::untr(KvTransform::tr(v, KvTransform::Linear), KvTransform::Linear),
                  v);
    }
}

TEST(KvTransform, ValuesOutsideTheDomainBecomeMissing) {
    // -DBL_MAX is the missing marker: zero and negatives under Log, and NaN under any transform,
    // become missing.
    EXPECT_EQ(KvTransform::tr(0.0, KvTransform::Log), -DBL_MAX);
    EXPECT_EQ(KvTransform::tr(-3.0, KvTransform::Log), -DBL_MAX);
    EXPECT_EQ(KvTransform::tr(std::nan(""), KvTransform::Linear), -DBL_MAX);
    EXPECT_EQ(KvTransform::tr(-4.0, KvTransform::Root), -2.0) << "the root keeps the sign";
    // Missing stays missing through both tr and untr for every transform code from 0 to 2.
    for (int transform : {0, 1, 2}) {
        EXPECT_EQ(KvTransform::tr(-DBL_MAX, transform), -DBL_MAX);
        EXPECT_EQ(KvTransform::untr(-DBL_MAX, transform), -DBL_MAX);
    }
    // The log is base ten: 100 maps to 2.
    EXPECT_EQ(KvTransform::tr(100.0, KvTransform::Log), 2.0);
    EXPECT_EQ(KvTransform::tr(7.0, 9), 7.0) << "an unknown transform is linear";
}

TEST(KvZoomable, MapsTheExtremesToThePlotEdges) {
    KvZoomable across;
    across.SetScaleExtremes(10.0, 20.0);
    across.Layout(50, 450, false);
    EXPECT_DOUBLE_EQ(across.ToPixel(10.0), 50.0);
    EXPECT_DOUBLE_EQ(across.ToPixel(20.0), 450.0);
    // With 400 pixels for 10 units the scale is 40, and (15 + offset) * 40 = 250 gives an offset
    // of -8.75. Then 10 maps to (10 - 8.75) * 40 = 50.
    EXPECT_DOUBLE_EQ((15.0 + across.Offset()) * across.Scale(), 250.0);

    KvZoomable down;
    down.SetScaleExtremes(0.0, 1.0);
    // A vertical axis is flipped: 0 sits at the bottom pixel 320 and 1 at the top pixel 20.
    down.Layout(20, 320, true);
    EXPECT_DOUBLE_EQ(down.ToPixel(0.0), 320.0);
    EXPECT_DOUBLE_EQ(down.ToPixel(1.0), 20.0);
    EXPECT_DOUBLE_EQ((down.Offset() - 0.5) * down.Scale(), 170.0);
    // Reading back, (320 - 95) / 300 = 0.75.
    EXPECT_DOUBLE_EQ(down.FromPixel(95.0), 0.75);
}

TEST(KvZoomable, ZoomsAboutTheMiddlePansByPixelsAndResets) {
    KvZoomable z;
    z.SetScaleExtremes(0.0, 100.0);
    z.Layout(0, 200, false);
    // Zoom 2 halves the visible span of 100 about its middle 50, giving 25 to 75 and a scale of
    // 200 / 50 = 4 pixels a unit.
    z.SetZoom(2.0);
    EXPECT_DOUBLE_EQ(z.VisibleLow(), 25.0);
    EXPECT_DOUBLE_EQ(z.VisibleHigh(), 75.0);
    z.SetPan(40.0); // 40 pixels at 4 pixels a unit
    // The pan is read after Layout runs again. 40 pixels at 4 a unit is 10 units, moving the low
    // edge from 25 to 35.
    z.Layout(0, 200, false);
    EXPECT_DOUBLE_EQ(z.VisibleLow(), 35.0);
    z.ZoomTo(10.0, 30.0);
    EXPECT_NEAR(z.VisibleLow(), 10.0, 1e-9);
    EXPECT_NEAR(z.VisibleHigh(), 30.0, 1e-9);
    z.Reset();
    EXPECT_DOUBLE_EQ(z.VisibleLow(), 0.0);
    EXPECT_THROW(z.SetZoom(0.0), KvError);
    EXPECT_THROW(z.SetZoom(std::nan("")), KvError);
    // Both rejected zooms leave the zoom at the 1.0 set by Reset.
    EXPECT_EQ(z.Zoom(), 1.0);
}

TEST(KvTicks, RoundValuesAreOneTwoOrFiveTimesAPowerOfTen) {
    // For 0 to 10 and about five ticks the step is 2, giving six values including both ends.
    EXPECT_EQ(KvTicks::Round(0.0, 10.0, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(KvTicks::Round(-0.35, 0.35, 4), (std::vector<double>{-0.2, 0, 0.2}));
    // Ten ticks are asked for, but the integer flag keeps the step at 1.
    EXPECT_EQ(KvTicks::Round(1.0, 4.0, 10, true), (std::vector<double>{1, 2, 3, 4}))
        << "integer axes never tick between whole numbers";
    // A low end above the high end gives no ticks.
    EXPECT_TRUE(KvTicks::Round(5.0, 1.0, 4).empty());
    // Two steps of 20 would leave 42.7 short; a step of 50 ticks nothing in the span: the
    // step becomes finer until at least two values show.
    EXPECT_EQ(KvTicks::Round(6.43, 49.17, 2), (std::vector<double>{20, 40}));
    // For -0.6 to 0.6 a step of 0.5 gives three values, more than the two asked for.
    EXPECT_EQ(KvTicks::Round(-0.6, 0.6, 2), (std::vector<double>{-0.5, 0, 0.5}));
    // The label's digits follow the step, and very large values switch to exponent form.
    EXPECT_EQ(KvTicks::RealLabel(0.2, 0.1), "0.2");
    EXPECT_EQ(KvTicks::RealLabel(1500.0, 500.0), "1500");
    EXPECT_EQ(KvTicks::RealLabel(2.5e9, 5e8), "2.5e+09");
}

class Ticks : public testing::Test {
protected:
    static KvLoadedColumn column(std::string name, KvDatatype type) {
        KvLoadedColumn c;
        c.name = std::move(name);
        c.type = type;
        return c;
    }
    // make builds a three-row table with real, integer, date, date-time and text columns and hands
    // it to the pool, which returns the table pointer.
    KvTable* make() {
        KvLoadedTable t;
        t.name = "t";
        t.rows = 3;
        auto real = column("real", KvDatatypeReal);
        real.reals = {1, 2, 3};
        auto whole = column("int", KvDatatypeInteger);
        whole.integers = {1, 2, 3};
        auto date = column("date", KvDatatypeDate);
        date.days = {0, 1, 2};
        auto stamp = column("stamp", KvDatatypeReal);
        stamp.isDateTime = true;
        stamp.reals = {0, 1, 2};
        auto text = column("text", KvDatatypeString);
        for (const char* s : {"b", "c", "a"}) {
            // Each offset is taken before its string is appended, so "b", "c" and "a" start at 0,
            // 2 and 4, each ending in a null.
            text.textOffsets.push_back(static_cast<std::int64_t>(text.text.size()));
            text.text += std::string(s) + '\0';
        }
        for (auto* c : {&real, &whole, &date, &stamp, &text}) {
            t.columns.push_back(std::move(*c));
        }
        return pool.Adopt(std::move(t));
    }
    static std::vector<std::string> labels(const std::vector<KvTick>& ticks) {
        std::vector<std::string> out;
        for (const KvTick& t : ticks) {
            out.push_back(t.label);
        }
        return out;
    }
    CKvDataPoolClient pool;
    // The table is built during construction from pool, which works only because pool is declared
    // first.
    KvTable* table = make();
};

TEST_F(Ticks, RealAndIntegerAxes) {
    const auto ticks = KvTicks::Make(*table->FindField("real"), 5, 0.0, 1.0, KvTransform::Linear);
    EXPECT_EQ(labels(ticks), (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
    // Integer axes are labelled with whole numbers only; 0.5 to 3.5 gives 1, 2 and 3.
    const auto whole = KvTicks::Make(*table->FindField("int"), 8, 0.5, 3.5, KvTransform::Linear);
    EXPECT_EQ(labels(whole), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(Ticks, LogAxesTickAtPowersOfTenAndRootAxesAtRoundData) {
    // The range 0 to 3 is in log units. Ticks fall on data values 1 to 1000, and 100 sits at
    // position 2.
    const auto log = KvTicks::Make(*table->FindField("real"), 5, 0.0, 3.0, KvTransform::Log);
    EXPECT_EQ(labels(log), (std::vector<std::string>{"1", "10", "100", "1000"}));
    EXPECT_DOUBLE_EQ(log[2].position, 2.0);
    const auto root = KvTicks::Make(*table->FindField("real"), 4, 0.0, 10.0, KvTransform::Root);
    ASSERT_FALSE(root.empty());
    for (const KvTick& t : root) {
        // Root axes pick round data values and place each at its square root. The last one is 100,
        // at position 10, the top of the range.
        EXPECT_DOUBLE_EQ(t.position, std::sqrt(t.value));
        EXPECT_LE(t.position, 10.0);
    }
    EXPECT_EQ(root.back().value, 100.0);
}

TEST_F(Ticks, DateAxesTickAtCalendarDates) {
    const double jan1 = KvDate::FromYMD(2020, 1, 1).DayNumber();
    const double dec31 = KvDate::FromYMD(2020, 12, 31).DayNumber();
    const auto months =
        KvTicks::Make(*table->FindField("date"), 4, jan1, dec31, KvTransform::Linear);
    EXPECT_EQ(labels(months),
              (std::vector<std::string>{"2020-01", "2020-04", "2020-07", "2020-10"}));
    const auto days =
        KvTicks::Make(*table->FindField("date"), 4, jan1, jan1 + 3, KvTransform::Linear);
    EXPECT_EQ(labels(days).front(), "2020-01-01");
    const auto years =
        KvTicks::Make(*table->FindField("date"), 5, KvDate::FromYMD(1990, 6, 1).DayNumber(),
                      KvDate::FromYMD(2031, 1, 1).DayNumber(), KvTransform::Linear);
    EXPECT_EQ(labels(years), (std::vector<std::string>{"2000", "2010", "2020", "2030"}));
    // The date-time column is in seconds, so day numbers are scaled by 86400. Over six hours the
    // first tick shows the date and the rest show times.
    const auto hours = KvTicks::Make(*table->FindField("stamp"), 4, jan1 * 86400,
                                     jan1 * 86400 + 6 * 3600, KvTransform::Linear);
    EXPECT_EQ(labels(hours), (std::vector<std::string>{"2020-01-01", "02:00", "04:00", "06:00"}));
}

// A duration of 1e308 days reaches past every calendar: ticks stand only where there are
// dates, and nothing overflows on the way.
TEST_F(Ticks, DateAxesBeyondTheCalendarTickOnlyWithinIt) {
    const struct {
        const char* field;
        double low;
        double high;
    } cases[] = {{"date", -2.5e306, 1.025e308},
                 {"date", 1e300, 1e301},
                 {"stamp", -1e308, 1e308},
                 {"date", -1e308, -1e307}};
    for (const auto& c : cases) {
        for (int count : {2, 23, 500}) {
            const auto ticks = KvTicks::Make(*table->FindField(c.field), count, c.low, c.high,
                                             KvTransform::Linear);
            // Every tick must lie inside the range, and the count stays at most 1000 whatever
            // count is asked for.
            EXPECT_LE(ticks.size(), 1000u) << c.field << " " << c.low << " " << count;
            for (const KvTick& t : ticks) {
                EXPECT_GE(t.value, c.low);
                EXPECT_LE(t.value, c.high);
            }
        }
    }
}

TEST_F(Ticks, CategoryAxesTickEachCategoryInItsCurrentOrder) {
    KvVariable& text = *table->FindField("text");
    // Categories sit at 0, 1 and 2, so -0.5 to 2.5 covers all three. Ticks follow the text index's
    // current order: first a, b, c, then c, a, b after OrderIs.
    EXPECT_EQ(labels(KvTicks::Make(text, 5, -0.5, 2.5, KvTransform::Linear)),
              (std::vector<std::string>{"a", "b", "c"}));
    text.StringIndex()->OrderIs({2, 0, 1});
    EXPECT_EQ(labels(KvTicks::Make(text, 5, -0.5, 2.5, KvTransform::Linear)),
              (std::vector<std::string>{"c", "a", "b"}));
    // A missing low end gives no category ticks.
    EXPECT_TRUE(KvTicks::Make(text, 5, -DBL_MAX, 2.5, KvTransform::Linear).empty());
}

} // namespace

namespace {

TEST(KvTiming, DrawsMoreEachPassUntilEveryRowIsDrawn) {
    double clock = 0.0;
    // The clock is injected, so the test decides how long each pass takes: m rows cost m / 10000
    // of clock time.
    KvTiming timing(200, [&] { return clock; });
    const int n = 10'000'000;
    std::vector<int> passes;
    while (true) {
        const int m = timing.NumberToDraw(n);
        passes.push_back(m);
        clock += m / 10000.0; // this machine draws 10000 rows a millisecond
        timing.CompletedDraw();
        if (!timing.NeedsAnotherPass()) {
            break;
        }
        // The cap of 100 passes stops the loop if the timing never finishes.
        ASSERT_LT(passes.size(), 100u);
    }
    EXPECT_EQ(passes.back(), n);
    for (std::size_t i = 1; i < passes.size(); ++i) {
        EXPECT_GT(passes[i], passes[i - 1]);
    }
    // Each pass must draw more than the one before, the last must draw all rows, and more than two
    // passes are needed.
    EXPECT_NEAR(timing.Rate(), 10000.0, 2000.0) << "the rate follows what was measured";
    EXPECT_GT(passes.size(), 2u);
}

TEST(KvTiming, SmallTablesAndPicturesDrawEverythingAtOnce) {
    double clock = 0.0;
    KvTiming timing(200, [&] { return clock; });
    // A thousand rows are drawn in a single pass, and zero rows give zero.
    EXPECT_EQ(timing.NumberToDraw(1000), 1000);
    timing.CompletedDraw();
    EXPECT_FALSE(timing.NeedsAnotherPass());
    EXPECT_EQ(timing.NumberToDraw(0), 0);

    // With progressive drawing off, even fifty million rows are drawn at once after Restart.
    timing.SetProgressive(false);
    timing.Restart();
    EXPECT_EQ(timing.NumberToDraw(50'000'000), 50'000'000);
    timing.CompletedDraw();
    EXPECT_FALSE(timing.NeedsAnotherPass());
}

} // namespace
