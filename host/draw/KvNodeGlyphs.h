// The glyph set of a view: drawn on the view's window, with its smallest and largest base
// sizes kept in two doubles of the view (read each time, so the view may change them).
#pragma once

#include "host/draw/KvGlyphSet.h"

class KvWindow;

class KvNodeGlyphs : public KvGlyphSet {
public:
    // `largest` and `smallest` (not owned) must live as long as the glyph set.
    KvNodeGlyphs(KvWindow& window, double& largest, double& smallest);

    using KvGlyphSet::Draw;
    // Draws glyph `style` of `radius` centred on (x, y) on the window.
    void Draw(int style, int x, int y, int radius, KvColor color);

    double SmallestSize() const override { return smallest_; }
    double LargestSize() const override { return largest_; }

private:
    KvWindow& window_;
    double& largest_;
    double& smallest_;
};
