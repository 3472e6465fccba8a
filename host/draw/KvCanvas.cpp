/*
 * Provides the default stamping for canvases with no faster way: the run and list forms call Stamp
 * once per glyph in order, and Stamp draws the shape in the glyph's colour, then puts back the
 * previous colour and alpha.
 */
#include "host/draw/KvCanvas.h"

#include "host/draw/KvGlyphShape.h"

void KvCanvas::StampRun(KvGlyph glyph, KvColor color, std::span<const KvPoint> centres) {
    for (const KvPoint& p : centres) {
        Stamp(glyph, p.x, p.y, color);
    }
}

void KvCanvas::StampList(std::span<const KvGlyphKind> kinds,
                         std::span<const KvPlacedGlyph> glyphs) {
    for (const KvPlacedGlyph& g : glyphs) {
        const KvGlyphKind& kind = kinds[static_cast<std::size_t>(g.kind)];
        Stamp(kind.glyph, g.x, g.y, kind.color);
    }
}

void KvCanvas::Stamp(KvGlyph glyph, int x, int y, KvColor color) {
    const KvColor previousColor = currentColor_;
    const double previousAlpha = currentAlpha_;
    SetColor(color);
    KvGlyphShape::Draw(*this, glyph, x, y);
    SetColor(previousColor, previousAlpha);
}
