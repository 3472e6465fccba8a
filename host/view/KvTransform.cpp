/*
 * Maps values to axis positions and back. For Root, -4 goes to -2 and squares back to -4 with its
 * sign. Log is undone by a power of ten. NaN also comes out as -DBL_MAX, and unknown transforms
 * pass values through unchanged.
 */
#include "host/view/KvTransform.h"

#include <cfloat>
#include <cmath>

double KvTransform::tr(double value, int transform) noexcept {
    if (value == -DBL_MAX || std::isnan(value)) {
        return -DBL_MAX;
    }
    switch (transform) {
    case Root:
        return value < 0 ? -std::sqrt(-value) : std::sqrt(value);
    case Log:
        return value > 0 ? std::log10(value) : -DBL_MAX;
    default:
        return value;
    }
}

double KvTransform::untr(double value, int transform) noexcept {
    if (value == -DBL_MAX || std::isnan(value)) {
        return -DBL_MAX;
    }
    switch (transform) {
    case Root:
        return value < 0 ? -value * value : value * value;
    case Log:
        return std::pow(10.0, value);
    default:
        return value;
    }
}
