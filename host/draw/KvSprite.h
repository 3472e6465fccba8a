// A glyph drawn once into a small premultiplied ARGB32 picture, and copied from there onto
// image surfaces with the same alpha-over arithmetic cairo (pixman) uses, so a stamp gives
// the pixels cairo_paint of the picture would give. Pictures are kept per thread, per
// glyph, radius and colour.
#pragma once

#include "host/draw/KvCanvas.h"
#include "host/draw/KvDrawTypes.h"
#include "host/pool/KvColor.h"

#include <cstdint>
#include <span>
#include <vector>

using cairo_surface_t = struct _cairo_surface;

// A rectangle of device pixels: left and top inside, right and bottom outside.
struct KvPixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class KvSprite {
public:
    // The largest reach kept as a picture; larger glyphs are drawn as paths.
    static constexpr int kMaxRadius = 64;

    // The picture of `glyph` in `color` (radius 0 .. kMaxRadius), made on first use; valid
    // until the thread's next call (a full cache starts afresh).
    static const KvSprite& For(KvGlyph glyph, KvColor color);
    // The pictures of several kinds at once, all valid until the thread's next call.
    static std::vector<const KvSprite*> ForAll(std::span<const KvGlyphKind> kinds);

    int Size() const noexcept { return size_; }
    // Where the glyph's centre lies in the picture (the same in x and y).
    int Origin() const noexcept { return origin_; }
    const std::vector<std::uint32_t>& Pixels() const noexcept { return pixels_; }
    // Whether the picture is one opaque pixel (a glyph of radius 0): then `offset` is where
    // it lies from the centre, and stamping it is writing that pixel.
    bool IsOnePixel() const noexcept { return onePixel_; }
    KvPoint OnePixelOffset() const noexcept { return onePixelOffset_; }

    // Lays the picture over ARGB32 `data` (rows of `stride` bytes) with the glyph centred on
    // device pixel corner (x, y), touching only pixels inside `clip`.
    void BlitOver(unsigned char* data, int stride, const KvPixelBox& clip, int x, int y) const;

    // The picture as a cairo image surface over its pixels (for comparisons with cairo).
    cairo_surface_t* MakeSurface() const;

    KvSprite(KvGlyph glyph, KvColor color);

private:
    void findInk();

    // A drawn pixel of the picture.
    struct Ink {
        int column;
        int row;
        std::uint32_t pixel;
    };

    int size_;
    int origin_;
    std::vector<std::uint32_t> pixels_;
    std::vector<Ink> ink_;
    bool onePixel_ = false;
    KvPoint onePixelOffset_{0, 0};
};
