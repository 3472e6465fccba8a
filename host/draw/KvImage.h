// A picture in memory: premultiplied ARGB32 pixels (0xAARRGGBB), row after row, no padding.
#pragma once

#include <cstdint>
#include <vector>

struct KvImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // The pixel at (x, y); 0 outside the picture.
    std::uint32_t Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0;
        }
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};
