#include "host/draw/KvCanvas.h"

#include "host/draw/KvGlyphShape.h"

void KvCanvas::Stamp(KvGlyph glyph, int x, int y, KvColor color) {
    const KvColor previousColor = currentColor_;
    const double previousAlpha = currentAlpha_;
    SetColor(color);
    KvGlyphShape::Draw(*this, glyph, x, y);
    SetColor(previousColor, previousAlpha);
}
