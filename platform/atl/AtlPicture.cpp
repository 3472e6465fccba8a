/*
 * Renders a picture into a PNG memory stream. AtlRenderPngStream checks the size and makes an
 * ARGB32 cairo image. DrawOn then paints the image white and runs the caller's drawing through a
 * device context over it. Finally cairo encodes the image, with AppendBytes collecting the bytes.
 * The image and the cairo context are freed by their smart pointers on every path, failures
 * included.
 */
#include "platform/atl/AtlPicture.h"

#include "platform/com/MemoryStream.h"
#include "platform/com/OleErrors.h"
#include "platform/win/Paint.h"

#include <cairo.h>
#include <memory>
#include <new>
#include <vector>

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<BYTE>*>(closure);
    // The bad_alloc becomes cairo's no-memory status so that no exception passes back through
    // cairo's C code; cairo then fails the whole write.
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// Runs `draw` over the whole image through a device context of its own.
HRESULT DrawOn(cairo_surface_t* image, const RECT& bounds,
               const std::function<HRESULT(HDC, const RECT&)>& draw) {
    ContextPtr cr(cairo_create(image), &cairo_destroy);
    // Painting white first gives the drawing its ground, since a new image surface starts out
    // transparent.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    HDC dc = CreateCairoDC(cr.get());
    if (dc == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = draw(dc, bounds);
    DeleteDC(dc);
    // Flushed after the device context is deleted, so every pending drawing is in the pixels
    // before they are encoded.
    cairo_surface_flush(image);
    return hr;
}

} // namespace

CLIPFORMAT AtlPngClipboardFormat() {
    // Registered on the first call only; later calls return the same number.
    static const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormat("PNG"));
    return format;
}

HRESULT AtlRenderPngStream(LONG width, LONG height,
                           const std::function<HRESULT(HDC dc, const RECT& bounds)>& draw,
                           IStream** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    // These checks run after *out is cleared, so each failure from here on leaves the caller a
    // null stream.
    if (width <= 0 || height <= 0) {
        return OLE_E_BLANK;
    }
    if (width > kAtlMaxPictureSize || height > kAtlMaxPictureSize) {
        return E_OUTOFMEMORY;
    }
    SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                     &cairo_surface_destroy);
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        return E_OUTOFMEMORY;
    }
    // A failure from draw is returned unchanged and no stream is made.
    HRESULT hr = DrawOn(image.get(), RECT{0, 0, width, height}, draw);
    if (FAILED(hr)) {
        return hr;
    }
    std::vector<BYTE> png;
    if (cairo_surface_write_to_png_stream(image.get(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        return E_OUTOFMEMORY;
    }
    // The result of making the stream is what the caller sees.
    return MemoryStream::Create(std::move(png), out);
}
