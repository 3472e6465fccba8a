// qsortf: the host library's sort of an array by a three-way comparison (negative, zero,
// positive). Equal elements keep no defined order.
#pragma once

#include <algorithm>
#include <cstddef>

template <typename T, typename Compare>
void qsortf(T* first, std::size_t count, Compare compare) {
    std::sort(first, first + count, [&](const T& a, const T& b) { return compare(a, b) < 0; });
}
