/*
 * Draws through the KvCanvas interface of a cairo-backed canvas onto a TestImage, then checks the
 * result by reading back single pixels, the inclusive ink box and the count of inked pixels. A
 * table of shape cases sets exact pixel coverage rules. The other tests cover solid fills, sizes
 * that draw nothing, alpha blending, clip replacement, text measuring and placement, and that the
 * caller's cairo context is left as it was. A second group checks that KvPangoText cuts an
 * overlong string to KvPangoText::kMaxCharacters characters plus an ellipsis, both when laying it
 * out and when measuring it.
 */
#include "host/draw/KvCairoCanvas.h"

#include "host/draw/KvFont.h"
#include "host/draw/KvPangoText.h"
#include "tests/host/draw/DrawTestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const KvColor kRed(255, 0, 0);
const KvColor kBlue(0, 0, 255);

using Box = std::array<int, 4>; // left, top, right, bottom, inclusive

// One table row holds a label for SCOPED_TRACE, a function that draws the shape on the canvas it
// is given, and the expected ink box.
struct ShapeCase {
    const char* name;
    void (*draw)(KvCanvas&);
    Box ink;
};

// Where each shape's pixels fall, exact to the pixel.
const ShapeCase kShapes[] = {
    {"fill rect covers x .. x+w-1",
     [](KvCanvas& c) { c.FillRect(10, 20, 5, 3); },
     {10, 20, 14, 22}},
    {"rect outline covers x .. x+w",
     [](KvCanvas& c) { c.DrawRect(10, 20, 5, 3); },
     {10, 20, 15, 23}},
    {"pixel", [](KvCanvas& c) { c.SetPixel(7, 9); }, {7, 9, 7, 9}},
    {"horizontal line covers both ends",
     [](KvCanvas& c) { c.DrawLine(3, 4, 12, 4); },
     {3, 4, 12, 4}},
    {"vertical line covers both ends", [](KvCanvas& c) { c.DrawLine(6, 12, 6, 2); }, {6, 2, 6, 12}},
    {"zero-length line marks its pixel", [](KvCanvas& c) { c.DrawLine(5, 5, 5, 5); }, {5, 5, 5, 5}},
    {"polyline",
     [](KvCanvas& c) {
         const std::vector<KvPoint> p{{2, 2}, {20, 2}, {20, 9}};
         c.DrawPolyline(p);
     },
     {2, 2, 20, 9}},
    {"filled polygon takes pixel corners",
     [](KvCanvas& c) {
         // The vertices are pixel corners, so the square from (10,10) to (20,15) fills pixels
         // 10..19 by 10..14, one short of its far corners.
         const std::vector<KvPoint> p{{10, 10}, {20, 10}, {20, 15}, {10, 15}};
         c.FillPolygon(p);
     },
     {10, 10, 19, 14}},
    {"filled ellipse stays in its box",
     [](KvCanvas& c) { c.FillEllipse(30, 10, 20, 10); },
     {30, 10, 49, 19}},
    {"ellipse outline stays in its box",
     [](KvCanvas& c) { c.DrawEllipse(30, 10, 20, 10); },
     {30, 10, 49, 19}},
    {"circle of radius 4 in its box",
     [](KvCanvas& c) { c.FillCircle(40, 30, 4); },
     {36, 26, 43, 33}},
};

// Each case gets a fresh 64x48 image so no earlier shape's ink widens the box. For the radius-4
// circle at (40,30), the box runs from 40-4=36 to 40+4-1=43, the same x..x+w-1 rule as a filled
// rectangle of width 8.
TEST(KvCairoCanvas, ShapesCoverExactlyTheirPixels) {
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        TestImage image(64, 48);
        image.Canvas().SetColor(kRed);
        shape.draw(image.Canvas());
        EXPECT_EQ(image.InkBox(), shape.ink);
    }
}

// A 10x4 rectangle at (5,6) must be solid blue over x 5..14 and y 6..9. An Inked() count of
// exactly 40 = 10*4 shows that no pixel outside it, such as an antialiased edge, carries any ink.
TEST(KvCairoCanvas, ARectangleIsFilledSolidToItsEdges) {
    TestImage image(40, 30);
    image.Canvas().SetColor(kBlue);
    image.Canvas().FillRect(5, 6, 10, 4);
    for (int y = 6; y < 10; ++y) {
        for (int x = 5; x < 15; ++x) {
            ASSERT_EQ(image.Pixel(x, y), kBluePixel) << x << "," << y;
        }
    }
    EXPECT_EQ(image.Inked(), 40);
}

// The circle has centre (20,20) and radius 6. (20,13) lies 7 above the centre. (26,20) is the
// first column past the x-r..x+r-1 reach.
TEST(KvCairoCanvas, ACircleColoursItsCentreAndNothingJustOutside) {
    TestImage image(40, 40);
    image.Canvas().SetColor(kRed);
    image.Canvas().FillCircle(20, 20, 6);
    EXPECT_EQ(image.Pixel(20, 20), kRedPixel);
    EXPECT_EQ(image.Pixel(19, 19), kRedPixel);
    EXPECT_EQ(image.Pixel(20, 13), kWhitePixel);
    EXPECT_EQ(image.Pixel(26, 20), kWhitePixel);
    EXPECT_EQ(image.Pixel(14, 14), kWhitePixel); // the box's corner lies outside the circle
}

// Each call has a zero or negative size, a zero radius, a two-point polygon or an empty polyline,
// and none of them may leave any ink.
TEST(KvCairoCanvas, EmptyAndNegativeSizesDrawNothing) {
    TestImage image(20, 20);
    image.Canvas().SetColor(kRed);
    image.Canvas().FillRect(5, 5, 0, 4);
    image.Canvas().FillRect(5, 5, -3, 4);
    image.Canvas().DrawRect(5, 5, -3, 4);
    image.Canvas().FillEllipse(5, 5, 0, 0);
    image.Canvas().FillCircle(5, 5, 0);
    const std::vector<KvPoint> two{{1, 1}, {5, 5}};
    image.Canvas().FillPolygon(two);
    image.Canvas().DrawPolyline({});
    EXPECT_EQ(image.Inked(), 0);
}

// Red at alpha 0.5 is drawn over white. The top 16 bits of the ARGB32 word (alpha and red) stay
// 0xFFFF, while green and blue each drop to about 0x80, within one level, and stay equal to each
// other.
TEST(KvCairoCanvas, HalfTransparentColourBlends) {
    TestImage image(10, 10);
    image.Canvas().SetColor(kRed, 0.5);
    image.Canvas().FillRect(0, 0, 2, 2);
    const std::uint32_t pixel = image.Pixel(0, 0);
    EXPECT_EQ(pixel >> 16, 0xFFFFu);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x80, 1);
    EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
}

// The 5x5 clip gives 25 pixels, the replacing 2x2 clip gives 4, and after ClearClip the pixel at
// (0,39) adds 1, for 30 in all. The check at (15,14) shows the clip's right edge is exclusive.
TEST(KvCairoCanvas, AClipKeepsDrawingInsideUntilCleared) {
    TestImage image(40, 40);
    KvCanvas& canvas = image.Canvas();
    canvas.SetColor(kRed);
    canvas.SetClip(10, 10, 5, 5);
    canvas.FillRect(0, 0, 40, 40);
    canvas.SetClip(30, 30, 2, 2); // replaces the first clip
    canvas.FillRect(0, 0, 40, 40);
    canvas.ClearClip();
    canvas.SetPixel(0, 39);
    EXPECT_EQ(image.Inked(), 25 + 4 + 1);
    EXPECT_EQ(image.Pixel(10, 10), kRedPixel);
    EXPECT_EQ(image.Pixel(14, 14), kRedPixel);
    EXPECT_EQ(image.Pixel(15, 14), kWhitePixel);
    EXPECT_EQ(image.Pixel(31, 31), kRedPixel);
    EXPECT_EQ(image.Pixel(0, 39), kRedPixel);
}

// With KVDRAW_RIGHT | KVDRAW_TOP, the point (100,30) is the top-right corner of the text, so its
// ink must lie within x 100-width..100 and y 30..30+height-1. An empty string must measure 0 wide,
// and a longer string must measure wider.
TEST(KvCairoCanvas, TextIsMeasuredAndDrawnWhereItsOptionsPutIt) {
    const KvFont font = KvFont::ViewFont();
    TestImage image(200, 60);
    KvCanvas& canvas = image.Canvas();
    const KvTextExtent extent = canvas.MeasureText("Height 42", font);
    EXPECT_GT(extent.width, 20);
    EXPECT_GT(extent.height, 5);
    EXPECT_GT(extent.ascent, 0);
    EXPECT_LT(extent.ascent, extent.height);
    EXPECT_EQ(canvas.MeasureText("", font).width, 0);
    EXPECT_GT(canvas.MeasureText("Height 42 and more", font).width, extent.width);

    canvas.SetColor(KvColor(0, 0, 0));
    canvas.DrawText(100, 30, "Height 42", font, KVDRAW_RIGHT | KVDRAW_TOP);
    const Box ink = image.InkBox();
    EXPECT_GT(image.Inked(), 20);
    EXPECT_LE(ink[2], 100); // ends at the point
    EXPECT_GE(ink[0], 100 - extent.width);
    EXPECT_GE(ink[1], 30); // hangs below it
    EXPECT_LT(ink[3], 30 + extent.height);
}

// With only KVDRAW_LEFT given, the ink runs both above and below y=30, so the default vertical
// anchor is the text's middle.
TEST(KvCairoCanvas, TextIsCentredVerticallyByDefault) {
    TestImage image(200, 60);
    image.Canvas().SetColor(KvColor(0, 0, 0));
    image.Canvas().DrawText(10, 30, "HHHH", KvFont::ViewFont(), KVDRAW_LEFT);
    const Box ink = image.InkBox();
    EXPECT_LT(ink[1], 30);
    EXPECT_GT(ink[3], 30);
    EXPECT_GE(ink[0], 10);
}

// KVDRAW_ROTATE90 turns the text a quarter turn, so its ink must be more than three times taller
// than wide. KVDRAW_TOP puts the ink at or right of x=30, and KVDRAW_CENTER makes it span y=100.
TEST(KvCairoCanvas, TurnedTextIsTallerThanWide) {
    TestImage image(60, 200);
    image.Canvas().SetColor(KvColor(0, 0, 0));
    image.Canvas().DrawText(30, 100, "A rotated title", KvFont::ViewFont(),
                            KVDRAW_CENTER | KVDRAW_TOP | KVDRAW_ROTATE90);
    const Box ink = image.InkBox();
    const int width = ink[2] - ink[0] + 1;
    const int height = ink[3] - ink[1] + 1;
    EXPECT_GT(height, 3 * width);
    EXPECT_GE(ink[0], 30); // its top faces left and stands on x
    EXPECT_LT(ink[1], 100);
    EXPECT_GT(ink[3], 100); // centred on y
}

// 0xC3 opens a two-byte UTF-8 sequence that 0x28 does not continue, so the string is not valid
// UTF-8. It must still measure wider than zero and leave ink.
TEST(KvCairoCanvas, DamagedUtf8IsDrawnWithoutTrouble) {
    TestImage image(100, 30);
    image.Canvas().SetColor(KvColor(0, 0, 0));
    const char damaged[] = {'A', static_cast<char>(0xC3), static_cast<char>(0x28), 'B', 0};
    EXPECT_GT(image.Canvas().MeasureText(damaged, KvFont::ViewFont()).width, 0);
    image.Canvas().DrawText(5, 15, damaged, KvFont::ViewFont(), KVDRAW_LEFT);
    EXPECT_GT(image.Inked(), 0);
}

// The canvas changes the line width and the clip of the caller's cairo_t. Once it is gone, the
// earlier width of 3 and the full 20-pixel clip extent must be back.
TEST(KvCairoCanvas, TheCallersContextIsLeftAsItWas) {
    TestImage image(20, 20);
    cairo_set_line_width(image.Cairo(), 3);
    {
        // The inner scope ends the canvas's lifetime before the context is checked.
        KvCairoCanvas canvas(image.Cairo(), 20, 20);
        canvas.SetLineWidth(1);
        canvas.SetClip(0, 0, 2, 2);
        canvas.DrawLine(0, 0, 10, 0);
    }
    EXPECT_EQ(cairo_get_line_width(image.Cairo()), 3);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(image.Cairo(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x2, 20);
}

} // namespace

namespace {

// Bounded keeps a text of up to kMaxCharacters characters whole and appends U+2026 only when it
// cuts. Two-byte é characters are cut at 2*kMaxCharacters bytes, so the limit counts characters.
// Lone 0x80 bytes are kept up to 4*kMaxCharacters bytes, the most bytes that many UTF-8 characters
// can take.
TEST(KvPangoText, AnOverlongTextIsCutWithAnEllipsis) {
    const std::string ellipsis = "\u2026";
    const std::string thousand(KvPangoText::kMaxCharacters, 'a');
    struct Case {
        const char* name;
        std::string text;
        std::string laidOut;
    };
    // Builds kMaxCharacters+5 copies of é, five past the limit.
    const std::string accents = [] {
        std::string s;
        for (std::size_t i = 0; i < KvPangoText::kMaxCharacters + 5; ++i) {
            s += "\u00e9";
        }
        return s;
    }();
    const Case cases[] = {
        {"short", "Japan", "Japan"},
        {"exactly the most", thousand, thousand},
        {"one more", thousand + "b", thousand + ellipsis},
        {"a hundred megabytes", std::string(100u << 20, 'x'),
         std::string(KvPangoText::kMaxCharacters, 'x') + ellipsis},
        {"two-byte characters cut between characters", accents,
         accents.substr(0, 2 * KvPangoText::kMaxCharacters) + ellipsis},
        {"stray continuation bytes count by bytes", std::string(10000, '\x80'),
         std::string(4 * KvPangoText::kMaxCharacters, '\x80') + ellipsis},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KvPangoText::Bounded(c.text), c.laidOut) << c.name;
    }
    // A 50000-character text must measure exactly as wide as its bounded form, so Measure applies
    // the same cut before laying out.
    const KvFont font = KvFont::ViewFont();
    EXPECT_EQ(KvPangoText::Measure(std::string(50000, 'a'), font).width,
              KvPangoText::Measure(thousand + ellipsis, font).width);
}

} // namespace
