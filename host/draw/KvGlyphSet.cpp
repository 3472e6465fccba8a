/*
 * Draws glyphs through a canvas and maps a size field's values onto base sizes by area.
 */
#include "host/draw/KvGlyphSet.h"

#include "host/draw/KvCanvas.h"

#include <algorithm>
#include <cmath>

void KvGlyphSet::Draw(KvCanvas& canvas, int style, int x, int y, int radius, KvColor color) {
    canvas.Stamp(KvGlyph{style, radius}, x, y, color);
}

void KvGlyphSet::SizeRange(double min, double max) {
    if (std::isnan(min) || std::isnan(max) || min > max) {
        ResetSizeMapping();
        return;
    }
    low_ = min;
    high_ = max;
    // Halved first, so that the widest range of doubles has a finite span.
    const double halfSpan = max / 2 - min / 2;
    // Gives 1 / (max - min) without overflow, e.g. min 2, max 6: halfSpan 2, scale 0.25; a single
    // value gives scale 0, which GlyphSize reads as the midpoint.
    scale_ = halfSpan > 0 ? 0.5 / halfSpan : 0.0;
}

void KvGlyphSet::ResetSizeMapping() {
    low_ = 0.0;
    high_ = 0.0;
    scale_ = 1.0;
}

double KvGlyphSet::GlyphSize(double value) const {
    double t = 0.5;
    if (scale_ != 0.0) {
        t = (value - low_) * scale_;
        // A NaN value (missing) gives t 0, the smallest size; values outside the range clamp to
        // its ends.
        t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    }
    double smallest = SmallestSize();
    double largest = LargestSize();
    // Overridden sizes that are not finite fall back to the default 1 and 3.
    if (!std::isfinite(smallest) || !std::isfinite(largest)) {
        smallest = 1.0;
        largest = 3.0;
    }
    smallest = std::max(smallest, 0.0);
    largest = std::max(largest, 0.0);
    // Interpolates the squared radius, so area grows linearly: t 0.5 with sizes 1 and 3 gives
    // sqrt(1 + 0.5 * 8), about 2.24.
    return std::sqrt(smallest * smallest + t * (largest * largest - smallest * smallest));
}
