#include "host/draw/KvSprite.h"

#include "host/draw/KvCairoCanvas.h"
#include "host/draw/KvGlyphShape.h"

#include <algorithm>
#include <array>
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
      pixels_(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_), 0) {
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
    findInk();
    if (std::count_if(pixels_.begin(), pixels_.end(), drawn) == 1) {
        const auto at = std::find_if(pixels_.begin(), pixels_.end(), drawn);
        const int index = static_cast<int>(at - pixels_.begin());
        onePixel_ = *at >= 0xFF000000u;
        onePixelOffset_ = KvPoint{index % size_ - origin_, index / size_ - origin_};
    }
}

namespace {

// The pictures of a thread, bounded: a drawing with thousands of colours starts afresh.
struct SpriteCache {
    static constexpr std::size_t kMaxSprites = 4096;
    // Runs of glyphs alternate between a few kinds (the selected and the unselected colour,
    // a few sizes): the last few are kept at hand.
    static constexpr std::size_t kRecent = 8;

    std::map<SpriteKey, KvSprite> sprites;
    std::array<SpriteKey, kRecent> recentKeys{};
    std::array<const KvSprite*, kRecent> recent{};
    std::size_t next = 0;

    void Clear() {
        sprites.clear();
        recent.fill(nullptr);
    }
    const KvSprite& Find(KvGlyph glyph, KvColor color) {
        const SpriteKey key = keyOf(glyph, color);
        for (std::size_t i = 0; i < kRecent; ++i) {
            if (recent[i] != nullptr && recentKeys[i] == key) {
                return *recent[i];
            }
        }
        auto it = sprites.find(key);
        if (it == sprites.end()) {
            it = sprites.try_emplace(key, glyph, color).first;
        }
        recentKeys[next] = key;
        recent[next] = &it->second;
        next = (next + 1) % kRecent;
        return it->second;
    }
};

SpriteCache& cache() {
    thread_local SpriteCache sprites;
    return sprites;
}

} // namespace

const KvSprite& KvSprite::For(KvGlyph glyph, KvColor color) {
    SpriteCache& sprites = cache();
    if (sprites.sprites.size() >= SpriteCache::kMaxSprites) {
        sprites.Clear();
    }
    return sprites.Find(glyph, color);
}

std::vector<const KvSprite*> KvSprite::ForAll(std::span<const KvGlyphKind> kinds) {
    SpriteCache& sprites = cache();
    // Room for all of them first: none goes while the others are found.
    if (sprites.sprites.size() + kinds.size() > SpriteCache::kMaxSprites) {
        sprites.Clear();
    }
    std::vector<const KvSprite*> found;
    found.reserve(kinds.size());
    for (const KvGlyphKind& kind : kinds) {
        found.push_back(&sprites.Find(kind.glyph, kind.color));
    }
    return found;
}

void KvSprite::findInk() {
    for (int row = 0; row < size_; ++row) {
        for (int column = 0; column < size_; ++column) {
            const std::uint32_t p = pixels_[static_cast<std::size_t>(row * size_ + column)];
            if (p != 0) {
                ink_.push_back(Ink{column, row, p});
            }
        }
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
    // Only the drawn pixels: thin glyphs (needles, crosses, small shapes) leave most of the
    // picture empty.
    const int left = x - origin_;
    const int top = y - origin_;
    for (const Ink& ink : ink_) {
        const int row = top + ink.row;
        const int column = left + ink.column;
        if (row < clip.top || row >= clip.bottom || column < clip.left || column >= clip.right) {
            continue;
        }
        auto* target =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride) +
            column;
        *target = ink.pixel >= 0xFF000000u ? ink.pixel : Over(ink.pixel, *target);
    }
}
