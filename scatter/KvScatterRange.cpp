#include "scatter/KvScatterRange.h"

#include "host/view/KvTransform.h"

#include <cmath>

namespace {

constexpr double kRoom = 0.01;

} // namespace

void KvScatterRange::Settle(double& low, double& high, int transform) {
    const bool log = transform == KvTransform::Log;
    if (log && !(low > 0 && high > 0)) {
        // Nothing the logarithm can show: a decade's worth of axis rather than no axis.
        low = 1;
        high = 10;
    }
    if (low + kEpsilon >= high - kEpsilon) {
        const double c = high;
        if (std::abs(c) <= kEpsilon && !log) {
            low = 0;
            high = 1;
        } else {
            // Half the value's size on each side, whatever its sign.
            low = c - std::abs(c) / 2;
            high = c + std::abs(c) / 2;
        }
    }
    const double span = high - low;
    if (log && low - kRoom * span <= 0) {
        // The room would reach zero or below: give it in decades instead.
        const double tLow = std::log10(low);
        const double tHigh = std::log10(high);
        const double tSpan = tHigh - tLow;
        low = std::pow(10.0, tLow - kRoom * tSpan);
        high = std::pow(10.0, tHigh + kRoom * tSpan);
        return;
    }
    low -= kRoom * span;
    high += kRoom * span;
}
