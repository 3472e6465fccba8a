/*
 * Keeps an unpadded ARGB32 pixel buffer and a cairo image surface that draws straight into it.
 * Resize rebuilds both, or leaves the layer empty on any failure. Draw points the window at a
 * cairo canvas on the surface for the length of the callback. Clear and CopyFrom write the buffer
 * directly, flushing cairo before and marking the surface dirty after.
 */
#include "host/draw/KvLayer.h"

#include "host/draw/KvCairoCanvas.h"
#include "host/draw/KvWindow.h"

#include <algorithm>
#include <cairo.h>
#include <memory>
#include <new>

KvLayer::~KvLayer() {
    release();
}

void KvLayer::release() noexcept {
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    // Resetting the image too keeps Empty, Fits and Image in agreement once the surface is gone.
    image_ = KvImage{};
}

bool KvLayer::Resize(int width, int height) {
    // The same size keeps both the surface and its pixels.
    if (Fits(width, height)) {
        return true;
    }
    release();
    // The surface is made with stride width * 4 to match the unpadded vector, so a size for which
    // cairo wants another stride is refused.
    if (width <= 0 || height <= 0 ||
        cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != width * 4) {
        return false;
    }
    try {
        // Running out of memory leaves an empty layer and returns false instead of throwing.
        image_.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    image_.width = width;
    image_.height = height;
    // The surface draws straight into the image's pixels: no copy between the two.
    surface_ =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image_.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, width, height, width * 4);
    // A failed create returns an error surface rather than null; release destroys it.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        release();
        return false;
    }
    return true;
}

void KvLayer::Draw(KvWindow& window, const std::function<void()>& draw) {
    if (surface_ == nullptr) {
        return;
    }
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface_),
                                                                &cairo_destroy);
    {
        // The canvas and session end at the closing brace, so the window has its previous canvas
        // back before the surface is flushed.
        KvCairoCanvas canvas(cr.get(), image_.width, image_.height);
        const KvWindow::DrawingOn session(window, canvas);
        draw();
    }
    // Flushing makes cairo's pending drawing reach image_.pixels before anyone reads Image.
    cairo_surface_flush(surface_);
}

void KvLayer::Clear() {
    if (surface_ == nullptr) {
        return;
    }
    cairo_surface_flush(surface_);
    std::fill(image_.pixels.begin(), image_.pixels.end(), 0u);
    // Marks the surface dirty so cairo drops anything it cached about the old pixels.
    cairo_surface_mark_dirty(surface_);
}

void KvLayer::CopyFrom(const KvLayer& other) {
    // Does nothing when this layer is empty or the sizes differ.
    if (surface_ == nullptr || !Fits(other.image_.width, other.image_.height)) {
        return;
    }
    cairo_surface_flush(surface_);
    std::copy(other.image_.pixels.begin(), other.image_.pixels.end(), image_.pixels.begin());
    cairo_surface_mark_dirty(surface_);
}
