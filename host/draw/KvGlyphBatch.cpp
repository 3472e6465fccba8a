#include "host/draw/KvGlyphBatch.h"

#include "host/draw/KvWindow.h"

void KvGlyphBatch::Flush() {
    if (!centres_.empty()) {
        window_.StampGlyphs(glyph_, color_, centres_);
        centres_.clear();
    }
}
