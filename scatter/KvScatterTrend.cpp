/*
 * Computes trend curves in transformed units and appends their vertices to cx and cy. LinearFit
 * draws the least-squares line from the X and Y means, between tXMin and tXMax. For the local
 * trend, LocalSpread and Bandwidth give the kernel width h and SortByX orders the points. LocalFit
 * then evaluates kLocalPoints positions, each with fitAt's kernel-weighted line over the rows a
 * binary search finds, while LocalFitByScan runs fitAt over every row instead. DetailGroups
 * collects rows of equal X in ascending order, and DetailCurve turns each group into one or two
 * vertices.
 */
#include "scatter/KvScatterTrend.h"

#include "host/pool/KvSort.h"
#include "host/view/KvTransform.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Below this weighted variance of X a local fit is a weighted mean.
constexpr double kFlatVariance = 0.0001;

// Appends to both curve vectors together, so cx and cy always keep the same length.
void add(KvVector<double>& cx, KvVector<double>& cy, double x, double y) {
    cx.Append(x);
    cy.Append(y);
}

// The local linear estimate at xj from the rows [first, last) of (tx, ty) that lie within
// h of it; false when none does.
bool fitAt(const double* tx, const double* ty, std::size_t first, std::size_t last, double xj,
           double h, double& estimate) {
    // First pass: the kernel weight sums give the weighted means of X and Y. A row with |u| at or
    // above 1 has zero weight and is skipped.
    double sw = 0;
    double swx = 0;
    double swy = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double u = (tx[i] - xj) / h;
        if (std::abs(u) < 1) {
            // Epanechnikov weight: 0.75 / h at the centre, falling to 0 at distance h.
            const double w = 0.75 * (1 - u * u) / h;
            sw += w;
            swx += w * tx[i];
            swy += w * ty[i];
        }
    }
    // Written as !(sw > 0) so that a NaN sum also reports no fit.
    if (!(sw > 0)) {
        return false;
    }
    const double mx = swx / sw;
    const double my = swy / sw;
    // Second pass about the means: X values such as dates lose every digit otherwise.
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double u = (tx[i] - xj) / h;
        if (std::abs(u) < 1) {
            const double w = 0.75 * (1 - u * u) / h;
            sxx += w * (tx[i] - mx) * (tx[i] - mx);
            sxy += w * (tx[i] - mx) * (ty[i] - my);
        }
    }
    // The weighted slope sxy / sxx is used only when X varies enough. Otherwise the estimate is
    // the weighted mean alone, which also keeps a near-zero sxx from being a divisor.
    const double variance = sxx / sw;
    estimate = variance > kFlatVariance ? my + sxy / sxx * (xj - mx) : my;
    return true;
}

// Position j of the evaluation grid, in steps of 1% of the range: with tXMin 0 and tXMax 50, j 10
// gives 5. j runs to kLocalPoints - 1, so with 100 points tXMax itself is never reached.
double evaluationPoint(int j, double tXMin, double tXMax) {
    return tXMin + j * 0.01 * (tXMax - tXMin);
}

} // namespace

bool KvScatterTrend::LinearFit(std::span<const double> tx, std::span<const double> ty, double tXMin,
                               double tXMax, KvVector<double>& cx, KvVector<double>& cy) {
    // Pairs beyond the end of the shorter span are ignored.
    const std::size_t n = std::min(tx.size(), ty.size());
    if (n == 0) {
        return false;
    }
    const double mx = std::accumulate(tx.begin(), tx.begin() + static_cast<long>(n), 0.0) /
                      static_cast<double>(n);
    const double my = std::accumulate(ty.begin(), ty.begin() + static_cast<long>(n), 0.0) /
                      static_cast<double>(n);
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += (tx[i] - mx) * (tx[i] - mx);
        sxy += (tx[i] - mx) * (ty[i] - my);
    }
    // When every X is equal the slope is undefined, so no vertex is added.
    if (sxx == 0) {
        return false;
    }
    // E.g. points (0, 1) and (2, 5): the means are 1 and 3, sxx is 2 and sxy is 4, so the slope is
    // 2 and the intercept 1.
    const double b = sxy / sxx;
    const double a = my - b * mx;
    add(cx, cy, tXMin, a + b * tXMin);
    add(cx, cy, tXMax, a + b * tXMax);
    return true;
}

double KvScatterTrend::LocalSpread(std::span<const double> sample, double tXMin, double tXMax) {
    // The floor is an eighth of the X range: a range of 0 .. 80 gives a spread of at least 10.
    const double least = (tXMax - tXMin) / 8;
    const std::size_t n = sample.size();
    if (n == 0) {
        return least;
    }
    double picked[22];
    for (std::size_t i = 0; i < 22; ++i) {
        // i * n / 22 stays below n for every i, so with fewer than 22 values some of them are
        // picked more than once.
        picked[i] = sample[i * n / 22];
    }
    std::sort(std::begin(picked), std::end(picked));
    // After sorting, entries 5 and 16 of the 22 stand for the lower and upper quartiles.
    return std::max(picked[16] - picked[5], least);
}

double KvScatterTrend::Bandwidth(double smooth, double spread, int count) {
    // E.g. smooth 1, spread 32 and 32 rows: 32 ^ 0.2 is 2, so h is 16.
    return count > 0 ? smooth * spread / std::pow(count, 0.2) : smooth;
}

KvScatterTrend::SortedPoints KvScatterTrend::SortByX(std::span<const double> tx,
                                                     std::span<const double> ty) {
    const std::size_t n = std::min(tx.size(), ty.size());
    // Sorts indices rather than values, so each Y stays paired with its X when both are copied
    // out.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return tx[a] < tx[b]; });
    SortedPoints sorted;
    sorted.x.reserve(n);
    sorted.y.reserve(n);
    for (std::size_t i : order) {
        sorted.x.push_back(tx[i]);
        sorted.y.push_back(ty[i]);
    }
    return sorted;
}

void KvScatterTrend::LocalFit(const SortedPoints& points, double h, double tXMin, double tXMax,
                              KvVector<double>& cx, KvVector<double>& cy) {
    // A zero, negative, NaN or infinite bandwidth adds no vertex.
    if (!(h > 0) || !std::isfinite(h)) {
        return;
    }
    const std::vector<double>& x = points.x;
    // The search bounds are a little wider than the kernel, so that the rows the kernel
    // weighs are exactly those a full scan would find; the kernel test itself decides.
    const double reach = h * (1 + 1e-9);
    for (int j = 0; j < kLocalPoints; ++j) {
        const double xj = evaluationPoint(j, tXMin, tXMax);
        // These binary searches need x in ascending order, as SortByX leaves it. first is the
        // first row at or above xj - reach, and last is the first row above xj + reach.
        const auto first = std::lower_bound(x.begin(), x.end(), xj - reach);
        const auto last = std::upper_bound(first, x.end(), xj + reach);
        double estimate = 0;
        if (fitAt(x.data(), points.y.data(), static_cast<std::size_t>(first - x.begin()),
                  static_cast<std::size_t>(last - x.begin()), xj, h, estimate)) {
            add(cx, cy, xj, estimate);
        }
    }
}

void KvScatterTrend::LocalFitByScan(std::span<const double> tx, std::span<const double> ty,
                                    double h, double tXMin, double tXMax, KvVector<double>& cx,
                                    KvVector<double>& cy) {
    if (!(h > 0) || !std::isfinite(h)) {
        return;
    }
    const std::size_t n = std::min(tx.size(), ty.size());
    for (int j = 0; j < kLocalPoints; ++j) {
        const double xj = evaluationPoint(j, tXMin, tXMax);
        double estimate = 0;
        // Every row is passed to fitAt, which gives the rows farther than h no weight.
        if (fitAt(tx.data(), ty.data(), 0, n, xj, h, estimate)) {
            add(cx, cy, xj, estimate);
        }
    }
}

std::vector<KvScatterTrend::Group> KvScatterTrend::DetailGroups(std::span<const double> x,
                                                                std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The three-way comparator orders the indices by X, so rows of equal X end up next to each
    // other.
    qsortf(order.data(), n, [&](std::size_t a, std::size_t b) {
        return x[a] < x[b] ? -1 : x[a] > x[b] ? 1 : 0;
    });
    std::vector<Group> groups;
    for (std::size_t i : order) {
        // A new group starts at each change of X. Its min and max start at the first Y, while
        // count and sum start at 0 and are counted by the lines below.
        if (groups.empty() || groups.back().x != x[i]) {
            groups.push_back(Group{x[i], 0, 0, y[i], y[i]});
        }
        Group& g = groups.back();
        ++g.count;
        g.sum += y[i];
        g.min = std::min(g.min, y[i]);
        g.max = std::max(g.max, y[i]);
    }
    return groups;
}

void KvScatterTrend::DetailCurve(const std::vector<Group>& groups, int method, int xTransform,
                                 int yTransform, KvVector<double>& cx, KvVector<double>& cy) {
    auto ty = [yTransform](double v) { return KvTransform::tr(v, yTransform); };
    double previousMid = 0;
    bool first = true;
    for (const Group& g : groups) {
        const double tx = KvTransform::tr(g.x, xTransform);
        switch (method) {
        case DetailMinimums:
            add(cx, cy, tx, ty(g.min));
            break;
        case DetailAverages:
            // The average is taken in data units and only then transformed.
            add(cx, cy, tx, ty(g.sum / g.count));
            break;
        case DetailMaximums:
            add(cx, cy, tx, ty(g.max));
            break;
        case AllDetail: {
            // Enter each group from the end nearer the group before, so the line zig-zags
            // through the extremes without crossing back over itself.
            const double mid = (g.min + g.max) / 2;
            // E.g. groups with (min, max) of (1, 3), (4, 6) and (0, 2) have midpoints 2, 5 and 1.
            // They give vertices 1, 3, then 4, 6 going upward, then 2, 0 going downward.
            const bool upward = first || mid >= previousMid;
            add(cx, cy, tx, ty(upward ? g.min : g.max));
            add(cx, cy, tx, ty(upward ? g.max : g.min));
            previousMid = mid;
            first = false;
            break;
        }
        default:
            // An unknown method leaves at the first group, so no vertex is added.
            return;
        }
    }
}
