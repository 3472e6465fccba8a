// Glyph stamps gathered in drawing order and handed to the window as lists of a few kinds
// (glyph and colour), so that a view of a million glyphs looks its glyph pictures up once a
// list rather than once a glyph, even where the kinds alternate. The pixels are those of
// stamping the glyphs one by one.
#pragma once

#include "host/draw/KvCanvas.h"
#include "host/draw/KvDrawTypes.h"
#include "host/pool/KvColor.h"

#include <vector>

class KvWindow;

class KvGlyphBatch {
public:
    explicit KvGlyphBatch(KvWindow& window) : window_(window) { glyphs_.reserve(kRun); }
    KvGlyphBatch(const KvGlyphBatch&) = delete;
    KvGlyphBatch& operator=(const KvGlyphBatch&) = delete;

    // Adds a glyph after those added before.
    void Add(KvGlyph glyph, KvColor color, int x, int y) {
        if (kinds_.empty() || !(glyph == kinds_[last_].glyph) || !(color == kinds_[last_].color)) {
            last_ = kindOf(glyph, color);
        }
        glyphs_.push_back(KvPlacedGlyph{x, y, static_cast<int>(last_)});
        if (glyphs_.size() == kRun) {
            Flush();
        }
    }
    // Stamps what was gathered. Call it before anything else is drawn over the glyphs.
    void Flush();

private:
    static constexpr std::size_t kRun = 4096;
    static constexpr std::size_t kMaxKinds = 64;

    // The index of a kind, added when new (after stamping what was gathered when the kinds
    // are full).
    std::size_t kindOf(KvGlyph glyph, KvColor color);

    KvWindow& window_;
    std::vector<KvGlyphKind> kinds_;
    std::vector<KvPlacedGlyph> glyphs_;
    std::size_t last_ = 0;
};
