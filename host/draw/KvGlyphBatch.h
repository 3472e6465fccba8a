// Glyph stamps gathered in drawing order and handed to the window in runs of one glyph and
// one colour, so that a view of a million glyphs looks its glyph picture up once a run
// rather than once a glyph. The pixels are those of stamping the glyphs one by one.
#pragma once

#include "host/draw/KvDrawTypes.h"
#include "host/pool/KvColor.h"

#include <vector>

class KvWindow;

class KvGlyphBatch {
public:
    explicit KvGlyphBatch(KvWindow& window) : window_(window) { centres_.reserve(kRun); }
    KvGlyphBatch(const KvGlyphBatch&) = delete;
    KvGlyphBatch& operator=(const KvGlyphBatch&) = delete;

    // Adds a glyph after those added before; a glyph or colour unlike the last one's first
    // stamps what was gathered.
    void Add(KvGlyph glyph, KvColor color, int x, int y) {
        if (!centres_.empty() &&
            (!(glyph == glyph_) || !(color == color_) || centres_.size() == kRun)) {
            Flush();
        }
        glyph_ = glyph;
        color_ = color;
        centres_.push_back(KvPoint{x, y});
    }
    // Stamps what was gathered. Call it before anything else is drawn over the glyphs.
    void Flush();

private:
    static constexpr std::size_t kRun = 4096;

    KvWindow& window_;
    KvGlyph glyph_;
    KvColor color_;
    std::vector<KvPoint> centres_;
};
