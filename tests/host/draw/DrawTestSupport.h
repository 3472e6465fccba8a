// Helpers of the drawing tests: an image to draw on through a KvCairoCanvas, and pixel reads.
#pragma once

#include "host/draw/KvCairoCanvas.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cstdint>
#include <memory>

constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
constexpr std::uint32_t kRedPixel = 0xFFFF0000u;
constexpr std::uint32_t kBluePixel = 0xFF0000FFu;

// A white ARGB32 image with a canvas over it.
class TestImage {
public:
    TestImage(int width, int height,
              KvCairoCanvas::Stamping stamping = KvCairoCanvas::Stamping::Sprites)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr_(cairo_create(surface_)) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        canvas_ = std::make_unique<KvCairoCanvas>(cr_, width, height, stamping);
    }
    ~TestImage() {
        canvas_.reset();
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    KvCairoCanvas& Canvas() { return *canvas_; }
    cairo_t* Cairo() { return cr_; }
    cairo_surface_t* Surface() { return surface_; }

    // Ends the canvas (its direct writes are handed back to cairo) and reads a pixel.
    std::uint32_t Pixel(int x, int y) {
        Finish();
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    }
    // The number of pixels that are not white.
    int Inked() {
        Finish();
        int count = 0;
        for (int y = 0; y < cairo_image_surface_get_height(surface_); ++y) {
            for (int x = 0; x < cairo_image_surface_get_width(surface_); ++x) {
                count += Pixel(x, y) != kWhitePixel ? 1 : 0;
            }
        }
        return count;
    }
    // The smallest box holding every non-white pixel: {left, top, right, bottom} inclusive.
    std::array<int, 4> InkBox() {
        std::array<int, 4> box{1 << 20, 1 << 20, -1, -1};
        for (int y = 0; y < cairo_image_surface_get_height(surface_); ++y) {
            for (int x = 0; x < cairo_image_surface_get_width(surface_); ++x) {
                if (Pixel(x, y) != kWhitePixel) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                           std::max(box[3], y)};
                }
            }
        }
        return box;
    }
    void Finish() {
        if (canvas_) {
            canvas_.reset();
        }
        cairo_surface_flush(surface_);
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::unique_ptr<KvCairoCanvas> canvas_;
};
