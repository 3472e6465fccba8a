// A picture a view keeps between paints: premultiplied ARGB32 pixels the size of its
// window, drawn through the window's own drawing operations and copied onto its canvas.
// Views keep their drawn data in layers, so that what moves over the data (a rubber band, a
// brush outline, a hover detail, the focus mark) costs a copy of the picture, not a redraw.
#pragma once

#include "host/draw/KvImage.h"

#include <functional>

using cairo_surface_t = struct _cairo_surface;
class KvWindow;

class KvLayer {
public:
    KvLayer() = default;
    KvLayer(const KvLayer&) = delete;
    KvLayer& operator=(const KvLayer&) = delete;
    ~KvLayer();

    // Makes the layer width x height pixels, its content undefined; false when no picture
    // of that size can be made (the layer is then empty).
    bool Resize(int width, int height);
    bool Fits(int width, int height) const noexcept {
        return surface_ != nullptr && image_.width == width && image_.height == height;
    }
    bool Empty() const noexcept { return surface_ == nullptr; }

    // Runs `draw` with `window` drawing on the layer (its Width and Height are the layer's
    // meanwhile); the window's canvas of before comes back at the end.
    void Draw(KvWindow& window, const std::function<void()>& draw);
    // Takes over the pixels of a layer of the same size.
    void CopyFrom(const KvLayer& other);
    // Makes every pixel transparent.
    void Clear();

    const KvImage& Image() const noexcept { return image_; }

private:
    void release() noexcept;

    KvImage image_;
    cairo_surface_t* surface_ = nullptr;
};
