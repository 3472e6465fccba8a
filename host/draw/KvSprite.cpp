#include "host/draw/KvSprite.h"

#include "host/draw/KvCairoCanvas.h"
#include "host/draw/KvGlyphShape.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <map>
#include <tuple>

namespace {

// Two channels at once (bits 0-7 and 16-23): x * a / 255 rounded as pixman rounds it,
// plus y, saturated at 255.
inline std::uint32_t MulAddPair(std::uint32_t x, std::uint32_t a, std::uint32_t y) {
    std::uint32_t t = (x & 0x00FF00FFu) * a + 0x00800080u;
    t = ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    t += y & 0x00FF00FFu;
    t |= 0x01000100u - ((t >> 8) & 0x00FF00FFu);
    return t & 0x00FF00FFu;
}

// Premultiplied source over destination: dst * (255 - source alpha) / 255 + src.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t inverse = 255 - (src >> 24);
    return MulAddPair(dst, inverse, src) | (MulAddPair(dst >> 8, inverse, src >> 8) << 8);
}

// Shape (-1 for a needle), reach, colour and tip: equal glyphs share one picture.
using SpriteKey = std::tuple<int, int, std::uint32_t, int, int>;

// How far the picture reaches from the centre: the square ends of a slanted needle stand
// out past its end pixels by part of a pixel, and the picture must hold them.
int pictureReach(KvGlyph glyph) {
    return std::max(glyph.Reach(), 0) + (glyph.IsNeedle() ? 1 : 0);
}

SpriteKey keyOf(KvGlyph glyph, KvColor color) {
    if (glyph.IsNeedle()) {
        return {-1, glyph.Reach(), color.Rgb(), glyph.tip.x, glyph.tip.y};
    }
    return {KvGlyphShape::ShapeOf(glyph.style), glyph.radius, color.Rgb(), 0, 0};
}

} // namespace

KvSprite::KvSprite(KvGlyph glyph, KvColor color)
    : size_(2 * pictureReach(glyph) + 2), origin_(pictureReach(glyph) + 1),
      pixels_(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_), 0),
      rowFrom_(static_cast<std::size_t>(size_), 0), rowTo_(static_cast<std::size_t>(size_), 0) {
    cairo_surface_t* surface = MakeSurface();
    cairo_t* cr = cairo_create(surface);
    {
        KvCairoCanvas canvas(cr, size_, size_, KvCairoCanvas::Stamping::Paths);
        canvas.SetColor(color);
        KvGlyphShape::Draw(canvas, glyph, origin_, origin_);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    const auto drawn = [](std::uint32_t p) { return p != 0; };
    findRowSpans();
    if (std::count_if(pixels_.begin(), pixels_.end(), drawn) == 1) {
        const auto at = std::find_if(pixels_.begin(), pixels_.end(), drawn);
        const int index = static_cast<int>(at - pixels_.begin());
        onePixel_ = *at >= 0xFF000000u;
        onePixelOffset_ = KvPoint{index % size_ - origin_, index / size_ - origin_};
    }
}

const KvSprite& KvSprite::For(KvGlyph glyph, KvColor color) {
    // Bounded: a drawing with thousands of colours starts the cache afresh.
    constexpr std::size_t kMaxSprites = 4096;
    thread_local std::map<SpriteKey, KvSprite> sprites;
    // Runs of glyphs of one kind are common (one colour, one size): the last one is kept.
    thread_local SpriteKey lastKey{-2, -1, 0, 0, 0};
    thread_local const KvSprite* last = nullptr;
    const SpriteKey key = keyOf(glyph, color);
    if (last != nullptr && key == lastKey) {
        return *last;
    }
    if (auto it = sprites.find(key); it != sprites.end()) {
        last = &it->second;
    } else {
        if (sprites.size() >= kMaxSprites) {
            sprites.clear();
        }
        last = &sprites.try_emplace(key, glyph, color).first->second;
    }
    lastKey = key;
    return *last;
}

void KvSprite::findRowSpans() {
    for (int row = 0; row < size_; ++row) {
        const std::uint32_t* line = pixels_.data() + static_cast<std::ptrdiff_t>(row) * size_;
        int from = 0;
        int to = size_;
        while (from < to && line[from] == 0) {
            ++from;
        }
        while (to > from && line[to - 1] == 0) {
            --to;
        }
        rowFrom_[static_cast<std::size_t>(row)] = from;
        rowTo_[static_cast<std::size_t>(row)] = to;
    }
}

cairo_surface_t* KvSprite::MakeSurface() const {
    // The pixels are only read through the surface by comparisons and written by the
    // constructor; the cast lets cairo wrap them.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels_.data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, size_, size_, size_ * 4);
}

void KvSprite::BlitOver(unsigned char* data, int stride, const KvPixelBox& clip, int x,
                        int y) const {
    const int left = x - origin_;
    const int top = y - origin_;
    const int fromY = std::max(top, clip.top);
    const int toY = std::min(top + size_, clip.bottom);
    for (int row = fromY; row < toY; ++row) {
        auto* target =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        const auto line = static_cast<std::size_t>(row - top);
        const std::uint32_t* source = pixels_.data() + static_cast<std::ptrdiff_t>(line) * size_;
        // Only the drawn part of the row: thin glyphs (needles, crosses) leave most of it empty.
        const int fromX = std::max(left + rowFrom_[line], clip.left);
        const int toX = std::min(left + rowTo_[line], clip.right);
        for (int column = fromX; column < toX; ++column) {
            const std::uint32_t s = source[column - left];
            if (s >= 0xFF000000u) {
                target[column] = s;
            } else if (s != 0) {
                target[column] = Over(s, target[column]);
            }
        }
    }
}
