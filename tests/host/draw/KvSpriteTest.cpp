/*
 * Tests sprite stamping on KvCairoCanvas. There, KvSprite::For supplies a prepared picture of a
 * glyph for a given style, radius and colour, which is put into the image's pixels instead of
 * being drawn as a cairo path. Each test compares the full bytes of two TestImages: one stamped by
 * sprites, and one painted by cairo or drawn with Stamping::Paths. The backgrounds carry every
 * alpha, clips are set, and glyph positions run partly or wholly outside the image. Single stamps,
 * runs, mixed lists, needles, images and directly written rectangles and lines must all match
 * cairo byte for byte, with one level of allowance only where strokes of the cross overlap.
 */
#include "host/draw/KvSprite.h"

#include "host/draw/KvGlyphShape.h"
#include "tests/host/draw/DrawTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A background with every alpha, so alpha-over is tried against all kinds of pixels.
void PaintBackground(cairo_t* cr, int width, int height) {
    // Column x gets red (x%7)/6, green (x%3)/2, blue 0.3 and alpha (x%11)/10, so every alpha from
    // 0 to 1 in tenths appears within 11 columns.
    for (int x = 0; x < width; ++x) {
        cairo_set_source_rgba(cr, (x % 7) / 6.0, (x % 3) / 2.0, 0.3, (x % 11) / 10.0);
        cairo_rectangle(cr, x, 0, 1, height);
        cairo_fill(cr);
    }
}

std::vector<unsigned char> Bytes(cairo_surface_t* surface) {
    // Pending cairo drawing is flushed first. Then stride*height bytes are copied, row padding
    // included, so the padding is compared too.
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    return {data, data + cairo_image_surface_get_stride(surface) *
                             cairo_image_surface_get_height(surface)};
}

struct Place {
    int x;
    int y;
};

// Inside, on each edge, at the corners, and partly or wholly outside the picture.
const std::vector<Place> kPlaces = {{20, 15}, {0, 0},   {1, 7},   {39, 29}, {40, 30},
                                    {-2, 10}, {41, 12}, {25, -3}, {10, 31}, {-30, -30}};

// The reference paints the sprite's own surface with the default OVER operator, its top-left
// corner at the centre minus Origin(). Each stamp must give exactly that paint, cut at the image's
// edges, for every shape and for radii 0, 1, 3 and 6.
TEST(KvSprite, AStampGivesTheBytesCairoPaintOfTheSpriteGives) {
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    for (int style = 0; style < KvGlyphShape::kShapeCount; ++style) {
        for (int radius : {0, 1, 3, 6}) {
            SCOPED_TRACE(testing::Message() << "style " << style << " radius " << radius);
            const KvGlyph glyph{style, radius};
            const KvColor color(200, 30, 90);
            TestImage stamped(kWidth, kHeight);
            TestImage painted(kWidth, kHeight);
            PaintBackground(stamped.Cairo(), kWidth, kHeight);
            PaintBackground(painted.Cairo(), kWidth, kHeight);
            // The default TestImage canvas must stamp by sprites, or the test would compare cairo
            // against cairo.
            ASSERT_TRUE(stamped.Canvas().StampsBySprites());
            const KvSprite& sprite = KvSprite::For(glyph, color);
            cairo_surface_t* picture = sprite.MakeSurface();
            for (const Place& p : kPlaces) {
                stamped.Canvas().Stamp(glyph, p.x, p.y, color);
                cairo_set_source_surface(painted.Cairo(), picture, p.x - sprite.Origin(),
                                         p.y - sprite.Origin());
                cairo_paint(painted.Cairo());
            }
            // The surface from MakeSurface is destroyed here, after all ten places have been
            // painted.
            cairo_surface_destroy(picture);
            stamped.Finish();
            painted.Finish();
            EXPECT_EQ(Bytes(stamped.Surface()), Bytes(painted.Surface()));
        }
    }
}

// The 10x12 clip at (8,6) covers x 8..17 and y 6..17. The radius-5 glyph at (10,10) reaches x
// 5..14, so the clip trims its left and top, giving ink from (8,6) to (14,14). The glyph at
// (30,10) adds nothing. Sprites and paths must give the same box.
TEST(KvSprite, AStampKeepsToTheClip) {
    const KvGlyph glyph{0, 5};
    const KvColor color(10, 200, 10);
    TestImage stamped(40, 30);
    TestImage painted(40, 30, KvCairoCanvas::Stamping::Paths);
    for (TestImage* image : {&stamped, &painted}) {
        image->Canvas().SetClip(8, 6, 10, 12);
        image->Canvas().Stamp(glyph, 10, 10, color);
        image->Canvas().Stamp(glyph, 30, 10, color); // wholly outside the clip
    }
    EXPECT_TRUE(stamped.Canvas().StampsBySprites());
    EXPECT_FALSE(painted.Canvas().StampsBySprites());
    const auto box = stamped.InkBox();
    EXPECT_EQ(box, (std::array<int, 4>{8, 6, 14, 14}));
    EXPECT_EQ(painted.InkBox(), box);
}

TEST(KvSprite, StampsAndCairoDrawingInterleaveInOrder) {
    TestImage image(20, 20);
    KvCairoCanvas& canvas = image.Canvas();
    canvas.SetColor(KvColor(0, 0, 255));
    canvas.FillRect(0, 0, 20, 20);
    // The square reaches x-r..x+r-1 = 6..13, so (14,14) stays blue. (10,10) turns blue again only
    // if the stamp lands after the first fill and before the second.
    canvas.Stamp({1, 4}, 10, 10, KvColor(255, 0, 0)); // a filled square over the blue
    canvas.FillRect(10, 10, 2, 2);                    // blue again over part of the square
    EXPECT_EQ(canvas.StampsBySprites(), true);
    EXPECT_EQ(canvas.Width(), 20);
    EXPECT_EQ(image.Pixel(6, 6), kRedPixel);
    EXPECT_EQ(image.Pixel(9, 9), kRedPixel);
    EXPECT_EQ(image.Pixel(10, 10), kBluePixel);
    EXPECT_EQ(image.Pixel(14, 14), kBluePixel);
}

// A scaled context turns sprites off, so the stamp is drawn as a path and its centre (10,10) lands
// at (20,20). A radius past kMaxRadius on a plain context must still draw, with red at its centre.
TEST(KvSprite, TurnedOrScaledContextsAndLargeGlyphsDrawPaths) {
    TestImage image(100, 100);
    cairo_scale(image.Cairo(), 2, 2);
    KvCairoCanvas scaled(image.Cairo(), 50, 50);
    EXPECT_FALSE(scaled.StampsBySprites());
    scaled.Stamp({0, 3}, 10, 10, KvColor(255, 0, 0));
    cairo_identity_matrix(image.Cairo());
    KvCairoCanvas plain(image.Cairo(), 100, 100);
    plain.Stamp({0, KvSprite::kMaxRadius + 10}, 50, 50, KvColor(255, 0, 0));
    EXPECT_EQ(image.Pixel(20, 20), kRedPixel); // (10, 10) scaled twice
    EXPECT_EQ(image.Pixel(50, 50), kRedPixel);
}

// The largest difference of one byte between two pictures.
int LargestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // Unequal sizes start at 256, above any one-byte difference, so they always fail a limit of 0
    // or 1.
    int largest = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
    }
    return largest;
}

// On a plain background a stamp gives the pixels of the same glyph drawn as a path, also
// on a canvas moved by whole pixels (a child window's). Where two strokes of one glyph
// cross (the cross), the picture blends them before the background does, which may round
// one level differently.
TEST(KvSprite, AStampDrawsTheGlyphsPathPixels) {
    for (int style = 0; style < KvGlyphShape::kShapeCount; ++style) {
        for (const KvColor color :
             {KvColor(0, 0, 0), KvColor(228, 26, 28), KvColor(55, 126, 184)}) {
            SCOPED_TRACE(testing::Message() << "style " << style << " colour " << color.ToString());
            TestImage stamped(40, 30);
            TestImage drawn(40, 30, KvCairoCanvas::Stamping::Paths);
            for (TestImage* image : {&stamped, &drawn}) {
                // Both contexts are moved by whole pixels, (7,5), before the 20x20 canvas is made
                // on them, and the stamps must still land where the path-drawn glyphs do.
                cairo_translate(image->Cairo(), 7, 5);
                KvCairoCanvas moved(image->Cairo(), 20, 20,
                                    image == &stamped ? KvCairoCanvas::Stamping::Sprites
                                                      : KvCairoCanvas::Stamping::Paths);
                moved.Stamp({style, 4}, 3, 3, color);
                moved.Stamp({style, 2}, 12, 10, color);
            }
            stamped.Finish();
            drawn.Finish();
            EXPECT_LE(LargestDifference(Bytes(stamped.Surface()), Bytes(drawn.Surface())),
                      style == KvGlyphShape::Cross ? 1 : 0);
            EXPECT_NE(stamped.Inked(), 0);
        }
    }
}

} // namespace

namespace {

// StampRun over all ten centres, under a clip, must give the bytes of one Stamp per centre in the
// same order. This holds for styles 0 and 2, radii 0, 1 and 4, and two colours.
TEST(KvSprite, ARunOfStampsGivesTheBytesOfStampingOneByOne) {
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    std::vector<KvPoint> centres;
    for (const Place& p : kPlaces) {
        centres.push_back(KvPoint{p.x, p.y});
    }
    for (int style : {0, 2}) {
        for (int radius : {0, 1, 4}) {
            SCOPED_TRACE(testing::Message() << "style " << style << " radius " << radius);
            for (const KvColor color : {KvColor(200, 30, 90), KvColor(0, 0, 0)}) {
                const KvGlyph glyph{style, radius};
                TestImage run(kWidth, kHeight);
                TestImage single(kWidth, kHeight);
                for (TestImage* image : {&run, &single}) {
                    PaintBackground(image->Cairo(), kWidth, kHeight);
                    image->Canvas().SetClip(1, 2, 35, 25);
                }
                run.Canvas().StampRun(glyph, color, centres);
                for (const KvPoint& p : centres) {
                    single.Canvas().Stamp(glyph, p.x, p.y, color);
                }
                run.Finish();
                single.Finish();
                EXPECT_EQ(Bytes(run.Surface()), Bytes(single.Surface()));
            }
        }
    }
}

TEST(KvSprite, AListOfAlternatingKindsGivesTheBytesOfStampingOneByOne) {
    // Each KvPlacedGlyph gives a position and an index into kinds. The x shift by kind makes the
    // glyphs overlap, and (kind+i)%4 changes which kind comes first at each place, so the list
    // must keep its drawing order. The third kind carries the tip {1,-2}.
    const KvGlyphKind kinds[] = {{KvGlyph{0, 0}, KvColor(200, 30, 90)},
                                 {KvGlyph{0, 3}, KvColor(0, 0, 0)},
                                 {KvGlyph{0, 0, {1, -2}}, KvColor(55, 126, 184)},
                                 {KvGlyph{9, 2}, KvColor(200, 30, 90)}};
    std::vector<KvPlacedGlyph> glyphs;
    for (std::size_t i = 0; i < kPlaces.size(); ++i) {
        for (int kind = 0; kind < 4; ++kind) {
            glyphs.push_back(KvPlacedGlyph{kPlaces[i].x + kind, kPlaces[i].y, (kind + int(i)) % 4});
        }
    }
    TestImage listed(40, 30);
    TestImage single(40, 30);
    PaintBackground(listed.Cairo(), 40, 30);
    PaintBackground(single.Cairo(), 40, 30);
    KvCairoCanvas& list = listed.Canvas();
    KvCairoCanvas& one = single.Canvas();
    list.SetClip(1, 2, 35, 25);
    one.SetClip(1, 2, 35, 25);
    list.StampList(kinds, glyphs);
    for (const KvPlacedGlyph& g : glyphs) {
        const KvGlyphKind& kind = kinds[g.kind];
        one.Stamp(kind.glyph, g.x, g.y, kind.color);
    }
    EXPECT_TRUE(list.StampsBySprites());
    listed.Finish();
    single.Finish();
    EXPECT_EQ(Bytes(listed.Surface()), Bytes(single.Surface()));
}

TEST(KvSprite, ANeedleStampsItsLineThroughTheCentreWhateverItsStyleAndRadius) {
    // A glyph with a tip draws only the line from centre-tip to centre+tip, whatever its style (7
    // or 2) and radius (1 or 0), through both Stamp and StampRun, and the bytes must equal two
    // DrawLine calls.
    const KvPoint tips[] = {{0, -3}, {2, -2}, {3, 0}, {1, 3}, {-2, 1}, {0, 1}, {5, -1}};
    for (const KvPoint tip : tips) {
        SCOPED_TRACE(testing::Message() << "tip " << tip.x << ' ' << tip.y);
        const KvColor color(55, 126, 184);
        TestImage stamped(40, 30);
        TestImage drawn(40, 30, KvCairoCanvas::Stamping::Paths);
        stamped.Canvas().Stamp(KvGlyph{7, 1, tip}, 12, 10, color);
        stamped.Canvas().StampRun(KvGlyph{2, 0, tip}, color, std::vector<KvPoint>{{30, 20}});
        drawn.Canvas().SetColor(color);
        drawn.Canvas().DrawLine(12 - tip.x, 10 - tip.y, 12 + tip.x, 10 + tip.y);
        drawn.Canvas().DrawLine(30 - tip.x, 20 - tip.y, 30 + tip.x, 20 + tip.y);
        stamped.Finish();
        drawn.Finish();
        EXPECT_EQ(Bytes(stamped.Surface()), Bytes(drawn.Surface()));
        EXPECT_NE(stamped.Inked(), 0);
    }
    // Reach is 4 here, the tip's larger offset |-4|, not the radius 9.
    EXPECT_EQ((KvGlyph{0, 9, {-4, 2}}).Reach(), 4);
}

// On a sprite canvas, fills and one-pixel lines are written into the pixels directly and must
// equal cairo's bytes. The sequence crosses the clip, has a zero-length line, puts a stamp between
// two lines, fills at half alpha and ends with a width-3 line.
TEST(KvCairoCanvas, RectanglesAndStraightLinesWrittenIntoThePixelsAreCairosPixels) {
    for (const KvColor color : {KvColor(0, 0, 0), KvColor(228, 26, 28), KvColor(1, 254, 127)}) {
        SCOPED_TRACE(color.ToString());
        TestImage direct(40, 30);
        TestImage drawn(40, 30, KvCairoCanvas::Stamping::Paths);
        for (TestImage* image : {&direct, &drawn}) {
            PaintBackground(image->Cairo(), 40, 30);
        }
        KvCairoCanvas& a = direct.Canvas();
        KvCairoCanvas& b = drawn.Canvas();
        for (KvCairoCanvas* canvas : {&a, &b}) {
            canvas->SetClip(2, 1, 33, 26);
            canvas->SetColor(color);
            canvas->FillRect(0, 0, 5, 4);
            canvas->FillRect(30, 20, 20, 20);
            canvas->DrawLine(3, 10, 25, 10);
            canvas->DrawLine(20, 28, 20, 2);
            canvas->DrawLine(7, 7, 7, 7);
            canvas->Stamp(KvGlyph{0, 2}, 8, 9, KvColor(9, 9, 9));
            canvas->DrawLine(1, 9, 12, 9);
            canvas->SetColor(color, 0.5);
            canvas->FillRect(10, 12, 6, 6);
            canvas->SetLineWidth(3);
            canvas->SetColor(color);
            canvas->DrawLine(5, 20, 15, 20);
        }
        EXPECT_TRUE(a.StampsBySprites());
        direct.Finish();
        drawn.Finish();
        EXPECT_EQ(Bytes(direct.Surface()), Bytes(drawn.Surface()));
    }
}

TEST(KvSprite, AGlyphOfRadiusZeroIsOneOpaquePixelAtItsCentre) {
    // At radius 0 the sprite is a single pixel with offset {0,0}, while radius 2 is not.
    const KvSprite& sprite = KvSprite::For({3, 0}, KvColor(1, 2, 3));
    ASSERT_TRUE(sprite.IsOnePixel());
    EXPECT_EQ(sprite.OnePixelOffset(), (KvPoint{0, 0}));
    EXPECT_FALSE(KvSprite::For({0, 2}, KvColor(1, 2, 3)).IsOnePixel());
}

TEST(KvCairoCanvas, AnImageReplacesThePixelsUnderItInsideTheClip) {
    // A 3x2 image stored row by row: indices 0..2 form row 0 and 3..5 row 1.
    const KvImage image{
        3, 2, {0xFF102030u, 0x80402010u, 0x00000000u, 0xFF0000FFu, 0xFFFF0000u, 0x11111111u}};
    // With the clip ending at x=5, index 2 (at (5,4)) and index 5 are cut off. Half-alpha
    // 0x80402010 must be copied as it is, not blended, in both stamping modes.
    for (const auto stamping : {KvCairoCanvas::Stamping::Sprites, KvCairoCanvas::Stamping::Paths}) {
        SCOPED_TRACE(stamping == KvCairoCanvas::Stamping::Sprites ? "copied" : "painted by cairo");
        TestImage target(10, 10, stamping);
        target.Canvas().SetClip(0, 0, 5, 10);
        target.Canvas().DrawImage(image, 3, 4);
        EXPECT_EQ(target.Pixel(3, 4), image.pixels[0]);
        EXPECT_EQ(target.Pixel(4, 4), image.pixels[1]) << "replaced, not blended";
        EXPECT_EQ(target.Pixel(3, 5), image.pixels[3]);
        EXPECT_EQ(target.Pixel(4, 5), image.pixels[4]);
        EXPECT_EQ(target.Pixel(5, 4), kWhitePixel) << "outside the clip";
        EXPECT_EQ(target.Pixel(2, 4), kWhitePixel);
        EXPECT_EQ(target.Pixel(3, 6), kWhitePixel);
    }
}

} // namespace
