/*
 * Tests the glyph styles and the value-to-size mapping of KvGlyphSet, and KvNodeGlyphs, which
 * reads its largest and smallest sizes from the variables given at construction, so later changes
 * to them take effect. Styles are compared by drawing each one alone into a 24x24 image and
 * keeping the whole pixel grid, so two styles count as equal only if every pixel matches.
 * SizeRange sets low, high and scale, and GlyphSize maps a value so that a glyph's area, not its
 * radius, grows linearly, holding out-of-range, missing and NaN values at the limits.
 */
#include "host/draw/KvGlyphSet.h"

#include "host/draw/KvNodeGlyphs.h"
#include "host/draw/KvRecordingCanvas.h"
#include "host/draw/KvWindow.h"
#include "tests/host/draw/DrawTestSupport.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <vector>

namespace {

// The pixels of one glyph drawn alone, as a set of their positions and values.
std::vector<std::uint32_t> GlyphPixels(int style, int radius) {
    // The centre (12,12) keeps a radius-6 glyph inside the 24x24 image.
    TestImage image(24, 24);
    KvGlyphSet::Draw(image.Canvas(), style, 12, 12, radius, KvColor(0, 0, 0));
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            pixels.push_back(image.Pixel(x, y));
        }
    }
    return pixels;
}

TEST(KvGlyphSet, EveryStyleDrawsSomethingOfItsOwn) {
    std::set<std::vector<std::uint32_t>> seen;
    for (int style = 0; style < KvGlyphSet::kStyleCount; ++style) {
        const auto pixels = GlyphPixels(style, 6);
        const auto inked = std::count_if(pixels.begin(), pixels.end(),
                                         [](std::uint32_t p) { return p != kWhitePixel; });
        EXPECT_GT(inked, 6) << "style " << style;
        // insert's second member is false when an earlier style already gave the same grid.
        EXPECT_TRUE(seen.insert(pixels).second) << "style " << style << " repeats another";
    }
}

TEST(KvGlyphSet, StylesRepeatAfterTheLastAndRadiusZeroIsAPixel) {
    // Style numbers wrap past kStyleCount, and the negative style -3 draws like style 3.
    EXPECT_EQ(GlyphPixels(KvGlyphSet::kStyleCount + 2, 5), GlyphPixels(2, 5));
    EXPECT_EQ(GlyphPixels(-3, 5), GlyphPixels(3, 5));
    // INT_MIN must map to 2147483648 % kShapeCount, its magnitude taken in a wider type because
    // the magnitude does not fit in int.
    EXPECT_EQ(KvGlyphShape::ShapeOf(std::numeric_limits<int>::min()),
              KvGlyphShape::ShapeOf(static_cast<int>(2147483648LL % KvGlyphShape::kShapeCount)));
    for (int style = 0; style < KvGlyphSet::kStyleCount; ++style) {
        KvRecordingCanvas canvas(10, 10);
        canvas.SetColor(KvColor(1, 2, 3));
        // With radius 0, every style records as a single pixel at the centre.
        KvGlyphShape::Draw(canvas, {style, 0}, 4, 5);
        EXPECT_EQ(canvas.Text(), "pixel 4 5 #010203\n");
    }
}

// Sizes run from 1 to 3. The value 15 is halfway through 10..20, so the area is (1*1 + 3*3)/2 = 5
// and the size is sqrt(5). -DBL_MAX stands for a missing value and maps to the smallest size.
TEST(KvGlyphSet, SizesFollowTheValueByArea) {
    KvGlyphSet glyphs; // sizes 1 .. 3
    glyphs.SizeRange(10.0, 20.0);
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(10.0), 1.0);
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(20.0), 3.0);
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(15.0), std::sqrt(5.0)); // halfway in area: (1 + 9) / 2
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(-5.0), 1.0);            // outside: held to the limits
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(1e300), 3.0);
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(-DBL_MAX), 1.0); // the missing number
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(std::nan("")), 1.0);
}

struct RangeCase {
    const char* name;
    double min;
    double max;
    double low, high, scale; // the mapping values after SizeRange
};

// An empty range (DBL_MAX above -DBL_MAX) and a NaN both fall back to low 0, high 0 and scale 1. A
// single value gives scale 0. The range 0..4 gives 1/4. For the widest range, 1/(2*DBL_MAX) would
// overflow the span, so the expected scale is 0.5/DBL_MAX. Every size must stay finite and within
// 1..3.
TEST(KvGlyphSet, SizeRangesGiveFiniteMappings) {
    const RangeCase cases[] = {
        {"no values", DBL_MAX, -DBL_MAX, 0.0, 0.0, 1.0},
        {"not numbers", std::nan(""), 1.0, 0.0, 0.0, 1.0},
        {"one value", 7.0, 7.0, 7.0, 7.0, 0.0},
        {"plain", 0.0, 4.0, 0.0, 4.0, 0.25},
        {"widest", -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, 0.5 / DBL_MAX},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        KvGlyphSet glyphs;
        glyphs.SizeRange(c.min, c.max);
        EXPECT_EQ(glyphs.SizeLow(), c.low);
        EXPECT_EQ(glyphs.SizeHigh(), c.high);
        EXPECT_DOUBLE_EQ(glyphs.SizeScale(), c.scale);
        for (double v : {-DBL_MAX, -1.0, 0.0, 0.5, 7.0, 1e10, DBL_MAX}) {
            const double size = glyphs.GlyphSize(v);
            EXPECT_TRUE(std::isfinite(size)) << v;
            EXPECT_GE(size, 1.0) << v;
            EXPECT_LE(size, 3.0) << v;
        }
    }
    KvGlyphSet single;
    single.SizeRange(7.0, 7.0);
    // With scale 0, the single value maps to the middle area, sqrt(5), as 15 does in 10..20.
    EXPECT_DOUBLE_EQ(single.GlyphSize(7.0), std::sqrt(5.0));
}

TEST(KvGlyphSet, ResetMapsZeroToOneOverTheSizes) {
    KvGlyphSet glyphs;
    glyphs.SizeRange(100.0, 200.0);
    glyphs.ResetSizeMapping();
    EXPECT_EQ(glyphs.SizeLow(), 0.0);
    EXPECT_EQ(glyphs.SizeHigh(), 0.0);
    EXPECT_EQ(glyphs.SizeScale(), 1.0);
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(0.0), 1.0);
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(1.0), 3.0);
}

// The sizes change after construction without a new SizeRange call, and GlyphSize follows them at
// once. An infinite largest size must still give a finite result. Draw needs the window to be
// between BeginDraw and EndDraw, and records style 4 after the position and radius.
TEST(KvNodeGlyphs, ReadsItsSizesFromTheViewAndDrawsOnItsWindow) {
    double largest = 3.0;
    double smallest = 1.0;
    KvWindow window;
    KvNodeGlyphs glyphs(window, largest, smallest);
    glyphs.SizeRange(0.0, 1.0);
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(1.0), 3.0);
    largest = 6.0;
    smallest = 2.0;
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(1.0), 6.0);
    EXPECT_DOUBLE_EQ(glyphs.GlyphSize(0.0), 2.0);
    largest = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isfinite(glyphs.GlyphSize(1.0)));

    KvRecordingCanvas canvas(50, 50);
    window.BeginDraw(canvas);
    glyphs.Draw(4, 10, 11, 3, KvColor(9, 9, 9));
    window.EndDraw();
    EXPECT_EQ(canvas.Text(), "stamp 10 11 3 4 #090909\n");
}

} // namespace
