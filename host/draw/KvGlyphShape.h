// The glyph shapes by style number, drawn with a canvas' own operations. Every glyph of
// radius r stands in the box (x - r, y - r, 2r, 2r) around its centre (x, y); radius 0 (or
// less) is the single pixel (x, y). A needle (KvGlyph::IsNeedle) is its line, whatever the
// style.
#pragma once

#include "host/draw/KvDrawTypes.h"

class KvCanvas;

class KvGlyphShape {
public:
    enum Shape : int {
        FilledCircle,
        FilledSquare,
        FilledTriangle,
        FilledDiamond,
        Cross,
        Plus,
        FilledInvertedTriangle,
        FilledStar,
        HollowCircle,
        HollowSquare,
    };
    static constexpr int kShapeCount = HollowSquare + 1;

    // The shape a style number draws: styles repeat after the last shape, and negative
    // styles count the same way as their absolute value.
    static Shape ShapeOf(int style) noexcept;

    // Draws the glyph in the canvas' current colour.
    static void Draw(KvCanvas& canvas, KvGlyph glyph, int x, int y);
};
