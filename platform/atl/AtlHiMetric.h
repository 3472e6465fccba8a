// Sizes in HIMETRIC (hundredths of a millimetre, what containers and IOleObject speak)
// and in pixels (what windows and pictures have), at 96 pixels to the inch: one pixel is
// 2540 / 96 = 26.458... HIMETRIC. Each conversion rounds to the nearest unit and stops at
// the ends of LONG's range.
#pragma once

#include "platform/win/WinDefs.h"

#include <algorithm>
#include <cstdint>
#include <limits>

inline constexpr std::int64_t kHiMetricPerInch = 2540;
inline constexpr std::int64_t kPixelsPerInch = 96;

namespace atl_himetric_detail {

// value * multiply / divide, rounded half away from zero, kept inside LONG's range.
constexpr LONG Scale(std::int64_t value, std::int64_t multiply, std::int64_t divide) {
    const std::int64_t product = value * multiply;
    const std::int64_t half = divide / 2;
    const std::int64_t scaled =
        product >= 0 ? (product + half) / divide : (product - half) / divide;
    return static_cast<LONG>(std::clamp<std::int64_t>(scaled, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

} // namespace atl_himetric_detail

constexpr SIZE AtlHiMetricToPixel(SIZE himetric) {
    return SIZE{atl_himetric_detail::Scale(himetric.cx, kPixelsPerInch, kHiMetricPerInch),
                atl_himetric_detail::Scale(himetric.cy, kPixelsPerInch, kHiMetricPerInch)};
}

constexpr SIZE AtlPixelToHiMetric(SIZE pixels) {
    return SIZE{atl_himetric_detail::Scale(pixels.cx, kHiMetricPerInch, kPixelsPerInch),
                atl_himetric_detail::Scale(pixels.cy, kHiMetricPerInch, kPixelsPerInch)};
}
