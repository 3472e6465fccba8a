// The axis transforms of the views: linear (0), square root (1), logarithm (2, base 10).
// The square root is taken with the sign of the value, so it is defined everywhere and keeps
// the order; the logarithm of a value that is not positive is the missing value (-DBL_MAX),
// which views skip like any missing value. The missing value stays missing both ways.
#pragma once

class KvTransform {
public:
    enum : int { Linear = 0, Root = 1, Log = 2 };

    static double tr(double value, int transform) noexcept;
    static double untr(double value, int transform) noexcept;
    static bool IsValid(int transform) noexcept { return transform >= Linear && transform <= Log; }
};
