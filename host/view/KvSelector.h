// The area a selection gesture covers, in pixels: a rectangle, a polygon, a circle, or a
// brush (a rectangle or circle of fixed size that follows the pointer). Views ask it whether
// a data point, or a glyph of some radius, lies in the area.
#pragma once

#include <vector>

// A position in pixels, with fractions (selection areas follow the pointer exactly).
struct KvPointF {
    double x;
    double y;
};

class KvSelector {
public:
    enum Shape : int { Rectangle = 0, Polygon = 1, Circle = 2, RectBrush = 3, CircleBrush = 4 };

    // A rectangle between two corners (in any order); a brush with `brush` set.
    static KvSelector Rect(KvPointF a, KvPointF b, bool brush = false);
    // A circle around `center` reaching to `rim`; a brush with `brush` set.
    static KvSelector Round(KvPointF center, KvPointF rim, bool brush = false);
    static KvSelector Poly(std::vector<KvPointF> points);

    Shape GetShape() const noexcept { return shape_; }
    bool IsBrush() const noexcept { return shape_ == RectBrush || shape_ == CircleBrush; }
    const std::vector<KvPointF>& Points() const noexcept { return points_; }

    // Whether the point lies in the area (edges included).
    bool ContainsPoint(double x, double y) const noexcept;
    // Whether a glyph of radius r around (x, y) touches the area.
    bool TouchesCircle(double x, double y, double r) const noexcept;

    // The smallest rectangle holding the area: left, top, right, bottom.
    void Bounds(double& left, double& top, double& right, double& bottom) const noexcept;

    // Moves the area by (dx, dy) (a brush following the pointer).
    void Move(double dx, double dy) noexcept;

private:
    explicit KvSelector(Shape shape) : shape_(shape) {}
    bool isRound() const noexcept { return shape_ == Circle || shape_ == CircleBrush; }
    bool isRect() const noexcept { return shape_ == Rectangle || shape_ == RectBrush; }

    Shape shape_;
    std::vector<KvPointF> points_; // rectangle: two corners, circle: centre and rim, polygon
    double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0, radius_ = 0;
};
