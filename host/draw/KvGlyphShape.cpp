/*
 * Maps a style number to one of ten shapes and draws it with the canvas' fill, line, circle and
 * pixel operations. Needles and non-positive radii are handled before the shape is chosen.
 * Line-drawn shapes end at r - 1 so they cover the same 2r pixels as the filled ones.
 */
#include "host/draw/KvGlyphShape.h"

#include "host/draw/KvCanvas.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Five outer and five inner points, the first pointing up; inner radius 0.45 of the outer.
std::array<KvPoint, 10> StarPoints(int x, int y, int r) {
    std::array<KvPoint, 10> points;
    for (int i = 0; i < 10; ++i) {
        const double reach = (i % 2 == 0) ? r : 0.45 * r;
        // Steps of pi/5 (36 degrees) starting at -pi/2; with y growing downward the sine is -1
        // there, so point 0 is straight up.
        const double angle = std::numbers::pi * (i / 5.0 - 0.5);
        points[static_cast<std::size_t>(i)] = {
            x + static_cast<int>(std::lround(reach * std::cos(angle))),
            y + static_cast<int>(std::lround(reach * std::sin(angle)))};
    }
    return points;
}

} // namespace

KvGlyphShape::Shape KvGlyphShape::ShapeOf(int style) noexcept {
    // Widened first so that the most negative style has an absolute value.
    const long long magnitude = std::llabs(static_cast<long long>(style));
    // Style 12 gives 2 (FilledTriangle); style -3 gives 3 (FilledDiamond).
    return static_cast<Shape>(magnitude % kShapeCount);
}

void KvGlyphShape::Draw(KvCanvas& canvas, KvGlyph glyph, int x, int y) {
    if (glyph.IsNeedle()) {
        // Drawn symmetrically through the centre, from centre minus tip to centre plus tip.
        canvas.DrawLine(x - glyph.tip.x, y - glyph.tip.y, x + glyph.tip.x, y + glyph.tip.y);
        return;
    }
    const int r = glyph.radius;
    if (r <= 0) {
        canvas.SetPixel(x, y);
        return;
    }
    // The last pixel inside the box, for shapes drawn with lines through pixel centres.
    const int far = r - 1;
    switch (ShapeOf(glyph.style)) {
    case FilledCircle:
        canvas.FillCircle(x, y, r);
        break;
    case FilledSquare:
        // Width 2r covers x - r through x + r - 1.
        canvas.FillRect(x - r, y - r, 2 * r, 2 * r);
        break;
    case FilledTriangle: {
        // Base along the bottom edge, apex at the top centre.
        const std::array<KvPoint, 3> points{{{x - r, y + r}, {x + r, y + r}, {x, y - r}}};
        canvas.FillPolygon(points);
        break;
    }
    case FilledDiamond: {
        const std::array<KvPoint, 4> points{{{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}};
        canvas.FillPolygon(points);
        break;
    }
    case Cross:
        canvas.DrawLine(x - r, y - r, x + far, y + far);
        canvas.DrawLine(x - r, y + far, x + far, y - r);
        break;
    case Plus:
        canvas.DrawLine(x - r, y, x + far, y);
        canvas.DrawLine(x, y - r, x, y + far);
        break;
    case FilledInvertedTriangle: {
        // The mirror of FilledTriangle: base along the top edge, apex at the bottom.
        const std::array<KvPoint, 3> points{{{x - r, y - r}, {x + r, y - r}, {x, y + r}}};
        canvas.FillPolygon(points);
        break;
    }
    case FilledStar:
        canvas.FillPolygon(StarPoints(x, y, r));
        break;
    case HollowCircle:
        canvas.DrawCircle(x, y, r);
        break;
    case HollowSquare:
        canvas.DrawRect(x - r, y - r, 2 * r - 1, 2 * r - 1);
        break;
    }
}
