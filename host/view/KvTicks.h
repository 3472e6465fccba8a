// Tick marks of an axis: round values with their labels, chosen by the field's type (reals,
// integers, dates, date-times, categories) and the axis transform.
#pragma once

#include <string>
#include <vector>

class KvVariable;

struct KvTick {
    double value;    // in the field's numbers (a date's day number, a category's position)
    double position; // the value transformed, where the tick stands on the axis
    std::string label;
};

class KvTicks {
public:
    // About `count` ticks (at least 2) for `field` over the transformed range [tLow, tHigh]
    // under `transform`, in ascending order, all inside the range.
    static std::vector<KvTick> Make(const KvVariable& field, int count, double tLow, double tHigh,
                                    int transform);

    // About `count` round values (1, 2 or 5 times a power of ten apart) in [low, high];
    // with `whole`, the step is a whole number.
    static std::vector<double> Round(double low, double high, int count, bool whole = false);
    // About `count` steps over `span`: 1, 2 or 5 times a power of ten.
    static double RoundStep(double span, int count, bool whole = false);
    // The step Round uses: RoundStep's, made finer while fewer than two of its multiples
    // lie in [low, high] (a span a little above a round step would show one tick or none).
    static double Step(double low, double high, int count, bool whole = false);
    // A real as a tick label at the precision of `step`.
    static std::string RealLabel(double value, double step);
};
