// Glyphs of a view: the shapes by style number (KvGlyphShape) and the mapping of a size
// field's values to base sizes. The mapping is by area: a glyph's area grows linearly
// with its value over the field's range, from the smallest base size (radius) at the
// lowest value to the largest at the highest.
#pragma once

#include "host/draw/KvGlyphShape.h"
#include "host/pool/KvColor.h"

class KvCanvas;

class KvGlyphSet {
public:
    static constexpr int kStyleCount = KvGlyphShape::kShapeCount;

    KvGlyphSet() = default;
    virtual ~KvGlyphSet() = default;
    KvGlyphSet(const KvGlyphSet&) = delete;
    KvGlyphSet& operator=(const KvGlyphSet&) = delete;

    // Draws glyph `style` (repeating after the last shape) of `radius` centred on (x, y).
    static void Draw(KvCanvas& canvas, int style, int x, int y, int radius, KvColor color);

    // The range of the size field's values. No values (min above max, as a field without
    // values gives: DBL_MAX, -DBL_MAX) resets the mapping; one value (min = max) gives every
    // glyph the size halfway (by area) between the smallest and the largest.
    void SizeRange(double min, double max);
    // The mapping without a size field: low 0, high 0, scale 1.0 (values 0 .. 1 span sizes).
    void ResetSizeMapping();
    // The base size of a value, between SmallestSize and LargestSize; a missing or
    // non-number value gets the smallest.
    double GlyphSize(double value) const;

    // The three mapping values: the value of the smallest size, of the largest, and the
    // scale (1 / (high - low); 0 for a single value).
    double SizeLow() const noexcept { return low_; }
    double SizeHigh() const noexcept { return high_; }
    double SizeScale() const noexcept { return scale_; }

    // The base sizes the values map to.
    virtual double SmallestSize() const { return 1.0; }
    virtual double LargestSize() const { return 3.0; }

private:
    double low_ = 0.0;
    double high_ = 0.0;
    double scale_ = 1.0;
};
