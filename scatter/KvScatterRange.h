// The data range of one axis of a scatter plot, from the extremes of its values: a range
// of no width is opened around its value, and every range gets 1% of room on both sides.
// Under the logarithm the range stays positive.
#pragma once

class KvScatterRange {
public:
    // The smallest difference of the extremes that still counts as a range.
    static constexpr double kEpsilon = 2.220446049250313e-16;

    // Turns the extremes `low` .. `high` of an axis' values (equal when there is a single
    // value, or the stand-in value when there is none) into the range the axis shows.
    static void Settle(double& low, double& high, int transform);
};
