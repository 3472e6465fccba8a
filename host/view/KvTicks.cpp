/*
 * Builds axis ticks by picking candidate values in data units, labelling them, and keeping those
 * whose transformed position falls in the axis range. Make untransforms the range ends, then picks
 * values by kind. Categories step through index positions, dates take calendar steps, and
 * date-times take second steps or calendar days. Log axes take powers of ten, and other numbers go
 * through Step and Round. withPositions drops values outside the range, and Make then pairs each
 * survivor with its label.
 */
#include "host/view/KvTicks.h"

#include "host/base/KvDate.h"
#include "host/pool/KvVariable.h"
#include "host/view/KvTransform.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kDay = 86400.0;

struct Span {
    double low;
    double high;
};

// The data values at the ends of the transformed range, in order.
Span dataSpan(double tLow, double tHigh, int transform) {
    double a = KvTransform::untr(tLow, transform);
    double b = KvTransform::untr(tHigh, transform);
    if (a > b) {
        std::swap(a, b);
    }
    return {a, b};
}

std::vector<KvTick> withPositions(const std::vector<double>& values, int transform, double tLow,
                                  double tHigh) {
    std::vector<KvTick> ticks;
    const double lo = std::min(tLow, tHigh);
    const double hi = std::max(tLow, tHigh);
    // A slack of 1e-9 of the span keeps ticks that land on an end but round slightly outside it.
    const double slack = (hi - lo) * 1e-9;
    for (double v : values) {
        const double p = KvTransform::tr(v, transform);
        if (p != -DBL_MAX && p >= lo - slack && p <= hi + slack) {
            ticks.push_back(KvTick{v, p, {}});
        }
    }
    return ticks;
}

std::string dateLabel(int day, int level) {
    const KvDate::Civil c = KvDate(day).ToCivil();
    char buf[32];
    if (level == 2) {
        std::snprintf(buf, sizeof buf, "%04d", c.year);
    } else if (level == 1) {
        std::snprintf(buf, sizeof buf, "%04d-%02d", c.year, c.month);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
    }
    return buf;
}

// Calendar ticks between two day numbers: days, weeks, months or years apart. Days beyond
// some ten thousand years either way have no calendar labels; a range reaching past them (a
// duration of 1e308 days) is ticked only where they are.
std::vector<std::pair<double, std::string>> calendarTicks(double low, double high, int count) {
    std::vector<std::pair<double, std::string>> out;
    // Clamping to plus or minus four million days keeps the int casts below from overflowing. A
    // NaN end, or a range lying wholly beyond the clamp, fails the following check and yields
    // nothing.
    constexpr double kLastDay = 4.0e6;
    low = std::max(low, -kLastDay);
    high = std::min(high, kLastDay);
    if (!(low <= high)) {
        return out;
    }
    const double span = high - low;
    const double wanted = span / std::max(count, 2);
    // Steps of up to two weeks use 1, 2, 7 or 14 days. For example, 30 days for 5 ticks wants 6,
    // takes 7, and starts at the first multiple of 7 at or above low.
    if (wanted <= 14) {
        const std::array<int, 4> steps = {1, 2, 7, 14};
        int step = steps.back();
        for (int s : steps) {
            if (s >= wanted) {
                step = s;
                break;
            }
        }
        const int first = static_cast<int>(std::ceil(low / step)) * step;
        for (double d = first; d <= high; d += step) {
            out.emplace_back(d, dateLabel(static_cast<int>(d), 0));
        }
        return out;
    }
    // Longer steps are counted in months of 30.44 days and use 1, 2, 3, 6 or 12. Beyond a year,
    // RoundStep picks a whole number of years, at least one.
    const double months = wanted / 30.44;
    int stepMonths = 0;
    for (int s : {1, 2, 3, 6, 12}) {
        if (s >= months) {
            stepMonths = s;
            break;
        }
    }
    if (stepMonths == 0) {
        const double years =
            KvTicks::RoundStep(months / 12 * std::max(count, 2), std::max(count, 2), true);
        stepMonths = 12 * static_cast<int>(std::clamp(years, 1.0, kLastDay / 365));
    }
    const KvDate::Civil start = KvDate(static_cast<int>(std::floor(low))).ToCivil();
    // Months are indexed as year*12 + month-1 and rounded up to a multiple of the step. With a
    // 3-month step, year 10 month 2 (index 121) becomes 123, which is month 4.
    int index = start.year * 12 + (start.month - 1);
    index = (index + stepMonths - 1) / stepMonths * stepMonths;
    // Steps of whole years label ticks with the year alone; other steps use year and month.
    const int level = stepMonths % 12 == 0 ? 2 : 1;
    while (true) {
        const int day = KvDate::FromYMD(index / 12, index % 12 + 1, 1).DayNumber();
        if (day > high) {
            break;
        }
        if (day >= low) {
            out.emplace_back(day, dateLabel(day, level));
        }
        index += stepMonths;
    }
    return out;
}

std::vector<std::pair<double, std::string>> dateTimeTicks(double low, double high, int count) {
    const double wanted = (high - low) / std::max(count, 2);
    // Steps of a day or more reuse the calendar ticks on day numbers, then scale them back to
    // seconds.
    if (wanted >= kDay) {
        auto days = calendarTicks(low / kDay, high / kDay, count);
        for (auto& [v, label] : days) {
            v *= kDay;
        }
        return days;
    }
    const std::array<double, 16> steps = {1,   2,   5,   10,   15,   30,   60,    120,
                                          300, 600, 900, 1800, 3600, 7200, 10800, 21600};
    double step = 43200;
    for (double s : steps) {
        if (s >= wanted) {
            step = s;
            break;
        }
    }
    std::vector<std::pair<double, std::string>> out;
    for (double v = std::ceil(low / step) * step; v <= high; v += step) {
        const double day = std::floor(v / kDay);
        const int seconds = static_cast<int>(std::lround(v - day * kDay));
        char buf[48];
        // Sub-minute steps show seconds. Otherwise a tick at midnight shows its date and the
        // others show hours and minutes.
        if (step < 60) {
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                          seconds % 60);
        } else if (seconds == 0) {
            std::snprintf(buf, sizeof buf, "%s", KvDate(static_cast<int>(day)).ToIso().c_str());
        } else {
            std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 3600, seconds / 60 % 60);
        }
        out.emplace_back(v, buf);
    }
    return out;
}

} // namespace

double KvTicks::RoundStep(double span, int count, bool whole) {
    count = std::max(count, 2);
    // A zero, negative, NaN or infinite span gets a step of 1.
    if (!(span > 0) || !std::isfinite(span)) {
        return 1.0;
    }
    const double raw = span / count;
    // The step is the smallest of 1, 2, 5 or 10 times the power of ten below span/count that
    // covers span/count. For example, span 37 over 5 gives raw 7.4, magnitude 1 and step 10. With
    // whole, the step is rounded and kept at least 1.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    }
    return whole ? std::max(1.0, std::round(step)) : step;
}

double KvTicks::Step(double low, double high, int count, bool whole) {
    count = std::max(count, 2);
    double step = RoundStep(high - low, count, whole);
    const auto multiples = [&](double s) {
        // Counts the multiples of s in [low, high], with a small tolerance so ends sitting exactly
        // on a multiple are counted.
        return std::floor(high / s + 1e-9) - std::ceil(low / s - 1e-9) + 1;
    };
    // Retries at 2, 4, 8 and 16 times count while fewer than two multiples fit. It stops once a
    // finer count no longer yields a smaller step.
    for (int finer = 2 * count; finer <= 16 * count && multiples(step) < 2; finer *= 2) {
        const double next = RoundStep(high - low, finer, whole);
        if (!(next < step)) {
            break;
        }
        step = next;
    }
    return step;
}

std::vector<double> KvTicks::Round(double low, double high, int count, bool whole) {
    std::vector<double> values;
    if (!(high >= low) || !std::isfinite(low) || !std::isfinite(high)) {
        return values;
    }
    const double step = Step(low, high, count, whole);
    const double first = std::ceil(low / step - 1e-9);
    for (double k = first; k * step <= high + step * 1e-9; k += 1) {
        const double v = k * step;
        // Values within rounding error of zero become exactly 0, so no label shows a tiny residue.
        // The loop stops after 1001 values.
        values.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
        if (values.size() > 1000) {
            break;
        }
    }
    return values;
}

std::string KvTicks::RealLabel(double value, double step) {
    char buf[64];
    const double magnitude = std::max(std::abs(value), step);
    // Very large or very small magnitudes use three significant digits. Otherwise the decimals
    // follow the step: step 0.25 gives floor(log10) = -1 and one decimal, while step 50 gives
    // none.
    if (magnitude >= 1e7 || (magnitude > 0 && magnitude < 1e-4)) {
        std::snprintf(buf, sizeof buf, "%.3g", value);
        return buf;
    }
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::vector<KvTick> KvTicks::Make(const KvVariable& field, int count, double tLow, double tHigh,
                                  int transform) {
    count = std::max(count, 2);
    if (tLow == -DBL_MAX || tHigh == -DBL_MAX || !std::isfinite(tLow) || !std::isfinite(tHigh)) {
        return {};
    }
    const Span span = dataSpan(tLow, tHigh, transform);
    std::vector<std::pair<double, std::string>> labelled;

    if (field.Type() == KvDatatypeString) {
        const KvStringIndex& index = *field.StringIndex();
        const int first = std::max(0, static_cast<int>(std::ceil(span.low)));
        const int last =
            std::min(index.CategoryCount() - 1, static_cast<int>(std::floor(span.high)));
        // About 2*count categories at most get a tick, with the category count divided by 2*count
        // and rounded up as the step. For example, 25 categories with count 5 tick every 3rd.
        const int every = std::max(1, (last - first + 1 + 2 * count - 1) / (2 * count));
        for (int p = first; p <= last; p += every) {
            labelled.emplace_back(p, std::string(index.CategoryAt(p).View()));
        }
    } else if (field.Type() == KvDatatypeDate) {
        labelled = calendarTicks(span.low, span.high, count);
    } else if (field.IsDateTime()) {
        labelled = dateTimeTicks(span.low, span.high, count);
    } else if (transform == KvTransform::Log && std::abs(tHigh - tLow) >= 1.0) {
        // Log axes spanning at least a decade tick whole powers of ten, thinned to about count of
        // them. For example, exponents -2 to 6 with count 4 step every 3.
        const int lo = static_cast<int>(std::ceil(std::min(tLow, tHigh) - 1e-9));
        const int hi = static_cast<int>(std::floor(std::max(tLow, tHigh) + 1e-9));
        const int every = std::max(1, (hi - lo + count) / count);
        for (int e = lo; e <= hi; e += every) {
            const double v = std::pow(10.0, e);
            labelled.emplace_back(v, RealLabel(v, std::min(v, 1.0)));
        }
    } else {
        const bool whole = field.Type() == KvDatatypeInteger;
        const double step = Step(span.low, span.high, count, whole);
        for (double v : Round(span.low, span.high, count, whole)) {
            labelled.emplace_back(v, RealLabel(v, step));
        }
    }

    std::vector<double> values;
    values.reserve(labelled.size());
    for (const auto& l : labelled) {
        values.push_back(l.first);
    }
    std::vector<KvTick> ticks = withPositions(values, transform, tLow, tHigh);
    std::size_t next = 0;
    for (KvTick& t : ticks) {
        // withPositions keeps the survivors in labelled order, so one forward scan pairs each tick
        // with its label by exact value.
        while (next < labelled.size() && labelled[next].first != t.value) {
            ++next;
        }
        if (next < labelled.size()) {
            t.label = labelled[next].second;
        }
    }
    return ticks;
}
