// The trend lines of a scatter plot, computed in transformed data units: a least-squares
// line, a local linear smoother (Epanechnikov kernel) and the detail trends (per distinct X:
// the minimum, average or maximum Y, or a zig-zag through both extremes). Each takes the
// points of the rows it summarises and fills a curve of (x, y) vertices.
#pragma once

#include "containers/KvVector.h"

#include <span>
#include <vector>

class KvScatterTrend {
public:
    // Trend methods, as the "Trend" parameter numbers them.
    enum Method : int {
        None = 0,
        Linear = 1,
        Local = 2,
        DetailMinimums = 3,
        DetailAverages = 4,
        DetailMaximums = 5,
        AllDetail = 6,
    };
    // The points the local trend is evaluated at, spread over the X range.
    static constexpr int kLocalPoints = 100;

    // The least-squares line of ty on tx drawn from tXMin to tXMax; false (and no points)
    // when the X values do not vary.
    static bool LinearFit(std::span<const double> tx, std::span<const double> ty, double tXMin,
                          double tXMax, KvVector<double>& cx, KvVector<double>& cy);

    // The kernel's spread of X: the inter-quartile range of 22 values spread evenly over
    // `sample`, at least an eighth of [tXMin, tXMax].
    static double LocalSpread(std::span<const double> sample, double tXMin, double tXMax);
    // The bandwidth for `count` rows: smooth * spread / count^0.2 (smooth itself for none).
    static double Bandwidth(double smooth, double spread, int count);

    // Points sorted by X, for the local trend to find each evaluation window quickly.
    struct SortedPoints {
        std::vector<double> x;
        std::vector<double> y;
    };
    static SortedPoints SortByX(std::span<const double> tx, std::span<const double> ty);

    // The local linear trend with bandwidth h at kLocalPoints points of [tXMin, tXMax): each
    // point fits the rows within h of it, weighted by the kernel; a point without such rows
    // adds nothing. Visits only the rows inside each window.
    static void LocalFit(const SortedPoints& points, double h, double tXMin, double tXMax,
                         KvVector<double>& cx, KvVector<double>& cy);
    // The same by visiting every row at every point; the reference LocalFit must agree with.
    static void LocalFitByScan(std::span<const double> tx, std::span<const double> ty, double h,
                               double tXMin, double tXMax, KvVector<double>& cx,
                               KvVector<double>& cy);

    // One group of rows with exactly equal X.
    struct Group {
        double x = 0;   // the X value (data units)
        int count = 0;  // rows in the group
        double sum = 0; // of Y
        double min = 0; // of Y
        double max = 0; // of Y
    };
    // Groups rows of equal X (data units), in ascending X.
    static std::vector<Group> DetailGroups(std::span<const double> x, std::span<const double> y);
    // The detail curve of `method` (3 .. 6) over `groups`, transformed by the axis transforms.
    static void DetailCurve(const std::vector<Group>& groups, int method, int xTransform,
                            int yTransform, KvVector<double>& cx, KvVector<double>& cy);
};
