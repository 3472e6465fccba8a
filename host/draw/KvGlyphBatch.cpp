/*
 * Gives each glyph and colour pair a small kind index, and passes the gathered placements to the
 * window in batches.
 */
#include "host/draw/KvGlyphBatch.h"

#include "host/draw/KvWindow.h"

std::size_t KvGlyphBatch::kindOf(KvGlyph glyph, KvColor color) {
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        if (kinds_[k].glyph == glyph && kinds_[k].color == color) {
            return k;
        }
    }
    // Flushing before clearing keeps every gathered glyph pointing at the kind list it was indexed
    // against.
    if (kinds_.size() == kMaxKinds) {
        Flush();
        kinds_.clear();
    }
    kinds_.push_back(KvGlyphKind{glyph, color});
    return kinds_.size() - 1;
}

void KvGlyphBatch::Flush() {
    if (!glyphs_.empty()) {
        window_.StampGlyphList(kinds_, glyphs_);
        glyphs_.clear();
    }
}
