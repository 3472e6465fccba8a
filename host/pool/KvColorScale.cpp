/*
 * Maps a field's values to colours and writes one to every case of its table. ColorBy first checks
 * the scale and the field, then records the scale on the table through KvModifyTable. It then
 * takes one of three paths: clear every colour, give each case a category colour, or place each
 * value in [0, 1] (by value or by rank) and look that place up along a list of colour stops with
 * At. A missing value gets the caller's colour on the last two paths.
 */
#include "host/pool/KvColorScale.h"

#include "host/base/KvError.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

struct Stop {
    double at;
    KvColor color;
};

// Blends each channel linearly and rounds: 255 toward 20 at f 0.5 gives 137.5, which rounds to
// 138.
KvColor blend(KvColor a, KvColor b, double f) noexcept {
    auto mix = [f](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * f));
    };
    return KvColor(mix(a.Red(), b.Red()), mix(a.Green(), b.Green()), mix(a.Blue(), b.Blue()));
}

template <std::size_t N>
KvColor along(const std::array<Stop, N>& stops, double t) noexcept {
    for (std::size_t i = 1; i < N; ++i) {
        if (t <= stops[i].at) {
            const double span = stops[i].at - stops[i - 1].at;
            return blend(stops[i - 1].color, stops[i].color, (t - stops[i - 1].at) / span);
        }
    }
    // Reached only when t lies beyond the last stop.
    return stops[N - 1].color;
}

constexpr std::array<Stop, 5> kRainbow = {{{0.0, KvColor(220, 20, 20)},
                                           {0.25, KvColor(240, 160, 0)},
                                           {0.5, KvColor(40, 180, 40)},
                                           {0.75, KvColor(0, 170, 220)},
                                           {1.0, KvColor(30, 40, 200)}}};
constexpr std::array<Stop, 2> kBlue = {
    {{0.0, KvColor(255, 255, 255)}, {1.0, KvColor(20, 50, 170)}}};
constexpr std::array<Stop, 2> kGray = {{{0.0, KvColor(255, 255, 255)}, {1.0, KvColor(0, 0, 0)}}};
constexpr std::array<Stop, 4> kThermal = {{{0.0, KvColor(255, 255, 255)},
                                           {0.33, KvColor(255, 220, 0)},
                                           {0.66, KvColor(210, 30, 0)},
                                           {1.0, KvColor(0, 0, 0)}}};
constexpr std::array<Stop, 3> kGreenRed = {
    {{0.0, KvColor(0, 150, 50)}, {0.5, KvColor(240, 220, 0)}, {1.0, KvColor(210, 20, 20)}}};

constexpr std::array<KvColor, 12> kCategories = {
    KvColor(31, 119, 180),  KvColor(255, 127, 14), KvColor(44, 160, 44),   KvColor(214, 39, 40),
    KvColor(148, 103, 189), KvColor(140, 86, 75),  KvColor(227, 119, 194), KvColor(127, 127, 127),
    KvColor(188, 189, 34),  KvColor(23, 190, 207), KvColor(174, 199, 232), KvColor(255, 187, 120)};

int baseScale(int scale) noexcept {
    // Clears only the Reverse bit; any other mix of bits stays and is then refused as unknown.
    return scale & ~KvColorScale::Reverse;
}

// Each case's place in [0, 1], or NaN for a missing value.
std::vector<double> placesOf(const KvVariable& field, bool byRank) {
    const double* v = field.FSpan().data();
    const int n = field.Length();
    std::vector<double> places(static_cast<std::size_t>(n), std::nan(""));
    std::vector<int> present;
    for (int i = 0; i < n; ++i) {
        if (v[i] != -DBL_MAX) {
            present.push_back(i);
        }
    }
    if (present.empty()) {
        return places;
    }
    if (byRank) {
        // stable_sort keeps ties in row order, but the ranks below depend only on the values.
        std::stable_sort(present.begin(), present.end(), [v](int a, int b) { return v[a] < v[b]; });
        const double last = static_cast<double>(present.size() - 1);
        std::size_t rank = 0;
        for (std::size_t k = 0; k < present.size(); ++k) {
            if (k > 0 && v[present[k]] != v[present[k - 1]]) {
                rank = k; // equal values share the rank of the first of them
            }
            places[static_cast<std::size_t>(present[k])] =
                last > 0 ? static_cast<double>(rank) / last : 0.0;
        }
        return places;
    }
    const auto [lo, hi] = std::minmax_element(present.begin(), present.end(),
                                              [v](int a, int b) { return v[a] < v[b]; });
    const double low = v[*lo];
    const double span = v[*hi] - low;
    for (int i : present) {
        // When all present values are equal, span is 0 and every place is 0. Otherwise 5 within 3
        // to 9 gets (5-3)/6 = 1/3.
        places[static_cast<std::size_t>(i)] = span > 0 ? (v[i] - low) / span : 0.0;
    }
    return places;
}

// Each case's category number: the category's position for a string field, the rank among
// the distinct values otherwise; -1 for a missing value.
std::vector<int> categoriesOf(const KvVariable& field) {
    const int n = field.Length();
    std::vector<int> categories(static_cast<std::size_t>(n), -1);
    if (field.Type() == KvDatatypeString) {
        const int* codes = field.ISpan().data();
        for (int i = 0; i < n; ++i) {
            // String fields already hold category codes in their integer column, with INT_MIN
            // marking a missing value.
            categories[static_cast<std::size_t>(i)] = codes[i] == INT_MIN ? -1 : codes[i];
        }
        return categories;
    }
    const double* v = field.FSpan().data();
    std::vector<double> distinct;
    for (int i = 0; i < n; ++i) {
        if (v[i] != -DBL_MAX) {
            distinct.push_back(v[i]);
        }
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int i = 0; i < n; ++i) {
        if (v[i] != -DBL_MAX) {
            const auto at = std::lower_bound(distinct.begin(), distinct.end(), v[i]);
            // Each value's category is its position among the sorted distinct values: 2.5, 1, 2.5
            // give categories 1, 0, 1.
            categories[static_cast<std::size_t>(i)] = static_cast<int>(at - distinct.begin());
        }
    }
    return categories;
}

} // namespace

bool KvColorScale::IsValid(int scale) noexcept {
    // Valid means one base bit, optionally with Reverse; 3 (Rainbow with Pastel) falls to default.
    switch (baseScale(scale)) {
    case Uncolored:
        // Reverse alone (128) is refused because its base is Uncolored.
        return scale == Uncolored;
    case Rainbow:
    case Pastel:
    case Equalized:
    case Gray:
    case Thermal:
    case GreenRed:
    case Categorical:
        return true;
    default:
        return false;
    }
}

KvColor KvColorScale::CategoryColor(int category) noexcept {
    const auto n = static_cast<int>(kCategories.size());
    // The double modulo keeps negative numbers in range: -1 gives the last of the twelve colours
    // and 13 gives the second.
    return kCategories[static_cast<std::size_t>(((category % n) + n) % n)];
}

KvColor KvColorScale::At(int scale, double t) noexcept {
    if (baseScale(scale) == Categorical) {
        // The number is truncated toward zero, and Reverse has no effect on categories.
        return CategoryColor(static_cast<int>(t));
    }
    // NaN reads as 0, and values outside [0, 1] are clamped before Reverse flips them, so 1.2
    // reversed gives 0.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    if (scale & Reverse) {
        t = 1.0 - t;
    }
    switch (baseScale(scale)) {
    case Pastel:
    case Equalized:
        return along(kBlue, t);
    case Gray:
        return along(kGray, t);
    case Thermal:
        return along(kThermal, t);
    case GreenRed:
        return along(kGreenRed, t);
    default:
        // Rainbow, and any other base that reaches here, uses the rainbow stops.
        return along(kRainbow, t);
    }
}

void KvColorScale::ColorBy(KvTable& table, const KvVariable& field, int scale, KvColor missing) {
    // Both checks run before the table is touched, so a refused call changes nothing.
    if (!IsValid(scale)) {
        throw KvError::FromResource(8608, "?%1% is not a colour scale", "Colr",
                                    {std::int64_t{scale}});
    }
    if (field.Table() != &table) {
        throw KvError::FromResource(8605, "?Field %1% is not in table %2%", "Tabl",
                                    {field.Name(), table.Name()});
    }
    KvModifyTable modify(table);
    // The scale is recorded even when every case is about to lose its colour.
    modify.SetColorScale(scale);
    if (scale == Uncolored) {
        modify.ColorAll(KvColor::nocolor);
        return;
    }
    const int n = table.Length();
    // A string field is coloured by category under every scale, so the scale's stops and Reverse
    // go unused.
    if (field.Type() == KvDatatypeString || baseScale(scale) == Categorical) {
        const std::vector<int> categories = categoriesOf(field);
        for (int i = 0; i < n; ++i) {
            const int category = categories[static_cast<std::size_t>(i)];
            modify.Color(i, category < 0 ? missing : CategoryColor(category));
        }
        return;
    }
    // Only Equalized places values by rank; it shares the blue stops with Pastel and differs only
    // here.
    const std::vector<double> places = placesOf(field, baseScale(scale) == Equalized);
    for (int i = 0; i < n; ++i) {
        const double t = places[static_cast<std::size_t>(i)];
        modify.Color(i, std::isnan(t) ? missing : At(scale, t));
    }
}
