/*
 * Renders a drawing callback into an in-memory image or into a PNG, SVG or PDF file. Every path
 * checks the size, makes a cairo surface and runs DrawOn. DrawOn paints the window's background,
 * then runs the callback with the window drawing on a canvas for that surface. Render copies the
 * surface's rows into a KvImage. The file writers stream cairo's bytes into a KvAtomicFile, which
 * is committed only after the writing returns without throwing. Failures throw KvError.
 */
#include "host/draw/KvPicture.h"

#include "host/base/KvError.h"
#include "host/draw/KvCairoCanvas.h"
#include "host/draw/KvWindow.h"
#include "host/files/KvAtomicFile.h"
#include "host/files/KvInputFile.h"
#include "host/text/KvLowerExtension.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <cstring>
#include <memory>

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void CheckSize(int width, int height) {
    // Zero or negative sizes and sizes above kMaxSize are refused before any surface is made.
    if (width <= 0 || height <= 0 || width > KvPicture::kMaxSize || height > KvPicture::kMaxSize) {
        throw KvError::FromResource(8625, "?A picture of %1% x %2% pixels cannot be made", "Pict",
                                    {std::int64_t{width}, std::int64_t{height}});
    }
}

// Runs `draw` on `surface` through a canvas, with the window's background under it.
void DrawOn(cairo_surface_t* surface, KvWindow& window, int width, int height,
            const KvPicture::DrawFunction& draw) {
    ContextPtr cr(cairo_create(surface), &cairo_destroy);
    {
        KvCairoCanvas canvas(cr.get(), width, height);
        // Pen and alpha are saved before the session so that, after the background is filled with
        // BackColor, the callback starts with the caller's colour.
        const KvColor pen = window.ForeColor();
        const double alpha = window.ForeAlpha();
        const KvWindow::DrawingOn session(window, canvas);
        window.ForeColor(window.BackColor());
        window.FillRect(0, 0, width, height);
        window.ForeColor(pen, alpha);
        draw(window);
    }
    cairo_surface_flush(surface);
    // Cairo errors on a context are sticky, so one check after all drawing catches any that
    // occurred during it.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw KvError::FromResource(8626, "?The picture could not be drawn: %1%", "Pict",
                                    {std::string(cairo_status_to_string(cairo_status(cr.get())))});
    }
}

SurfacePtr ImageSurface(int width, int height) {
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                      &cairo_surface_destroy);
}

void CheckSurface(cairo_surface_t* surface, const std::string& path) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        throw KvError::FromResource(
            8627, "?Cannot write the picture %1%: %2%", "Pict",
            {path, std::string(cairo_status_to_string(cairo_surface_status(surface)))});
    }
}

// cairo's writer of a picture's bytes, into the file being written.
cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<KvAtomicFile*>(closure);
    // A failed write returns a write error, which stops cairo writing and comes back as the stream
    // call's status or the surface's status.
    return file->Write({reinterpret_cast<const char*>(data), length}) ? CAIRO_STATUS_SUCCESS
                                                                      : CAIRO_STATUS_WRITE_ERROR;
}

// Writes the picture through a file beside `path` and moves it there once it is complete.
void WriteVia(const std::string& path, const std::function<void(KvAtomicFile&)>& write) {
    KvAtomicFile file(path);
    write(file);
    // Commit reports failure through a non-zero error_code, which is thrown with the path.
    if (const std::error_code error = file.Commit()) {
        throw KvError::FromResource(8627, "?Cannot write the picture %1%: %2%", "Pict",
                                    {path, error.message()});
    }
}

void WritePngOf(cairo_surface_t* surface, const std::string& path) {
    // A throw inside this callback leaves WriteVia before Commit is called.
    WriteVia(path, [&](KvAtomicFile& file) {
        const cairo_status_t status = cairo_surface_write_to_png_stream(surface, WriteChunk, &file);
        if (status != CAIRO_STATUS_SUCCESS) {
            throw KvError::FromResource(8627, "?Cannot write the picture %1%: %2%", "Pict",
                                        {path, std::string(cairo_status_to_string(status))});
        }
    });
}

} // namespace

std::optional<KvPicture::Format> KvPicture::FormatOf(const std::string& path) {
    const std::string extension = KvLowerExtension(path);
    if (extension == ".png") {
        return Format::Png;
    }
    if (extension == ".svg") {
        return Format::Svg;
    }
    if (extension == ".pdf") {
        return Format::Pdf;
    }
    return std::nullopt;
}

KvImage KvPicture::Render(KvWindow& window, int width, int height, const DrawFunction& draw) {
    CheckSize(width, height);
    SurfacePtr surface = ImageSurface(width, height);
    // "(memory)" stands in for the path in the error message, since nothing is written.
    CheckSurface(surface.get(), "(memory)");
    DrawOn(surface.get(), window, width, height, draw);
    KvImage image{width, height, {}};
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Cairo's stride may exceed width * 4, so rows are copied one at a time into the unpadded
    // image; width 3 copies 12 bytes per row.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        std::memcpy(
            image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
            data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width) * 4);
    }
    return image;
}

KvImage KvPicture::Render(int width, int height, const DrawFunction& draw) {
    // A default window for callers that have none of their own.
    KvWindow window;
    return Render(window, width, height, draw);
}

void KvPicture::WriteFile(const std::string& path, KvWindow& window, int width, int height,
                          const DrawFunction& draw) {
    // The path is checked before its format or the size.
    KvInputFile::CheckPath(path, "picture");
    const std::optional<Format> format = FormatOf(path);
    if (!format) {
        throw KvError::FromResource(
            8628, "?Cannot tell the picture format of %1% (use .png, .svg or .pdf)", "Pict",
            {path});
    }
    CheckSize(width, height);
    // A PNG is drawn in full and then encoded, while SVG and PDF surfaces stream as they draw and
    // so are made inside WriteVia while the file is open.
    if (*format == Format::Png) {
        SurfacePtr surface = ImageSurface(width, height);
        CheckSurface(surface.get(), path);
        DrawOn(surface.get(), window, width, height, draw);
        WritePngOf(surface.get(), path);
        return;
    }
    WriteVia(path, [&](KvAtomicFile& file) {
        // One pixel is one point, so the page has the picture's size in pixels.
        SurfacePtr surface(
            *format == Format::Svg
                ? cairo_svg_surface_create_for_stream(WriteChunk, &file, width, height)
                : cairo_pdf_surface_create_for_stream(WriteChunk, &file, width, height),
            &cairo_surface_destroy);
        CheckSurface(surface.get(), path);
        DrawOn(surface.get(), window, width, height, draw);
        // Finishing writes out the rest of the document while the file is still open; the second
        // check catches stream write errors raised during finish.
        cairo_surface_finish(surface.get());
        CheckSurface(surface.get(), path);
    });
}

void KvPicture::WriteFile(const std::string& path, int width, int height,
                          const DrawFunction& draw) {
    KvWindow window;
    WriteFile(path, window, width, height, draw);
}

void KvPicture::WritePng(const KvImage& image, const std::string& path) {
    KvInputFile::CheckPath(path, "picture");
    CheckSize(image.width, image.height);
    // A pixel count other than width * height is refused.
    if (image.pixels.size() !=
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        throw KvError::FromResource(8600, "?The picture is empty", "Pict");
    }
    // cairo only reads the pixels while writing.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data()));
    // Cairo rejects a stride it does not accept by returning an error surface, which CheckSurface
    // turns into a KvError.
    SurfacePtr surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.width,
                                                           image.height, image.width * 4),
                       &cairo_surface_destroy);
    CheckSurface(surface.get(), path);
    WritePngOf(surface.get(), path);
}
