/*
 * Tests whether points and glyph circles lie in a selection area. The factories store the defining
 * points and call Move(0, 0), which computes the bounding box and, for round shapes, the radius.
 * Move recomputes both whenever the points shift. Both tests reject anything outside the box
 * first. Rectangles are then judged by the box alone, circles by distance to the centre, and
 * polygons by an even-odd crossing count, with points on an edge counting as inside.
 */
#include "host/view/KvSelector.h"

#include <algorithm>
#include <cmath>

namespace {

// Projects (x, y) onto segment a-b and clamps t to [0, 1] so the nearest point stays on the
// segment; a zero-length segment uses a itself. For example, with a (0,0), b (10,0) and point
// (15,3), t is 1.5 and clamps to 1, giving 25 + 9 = 34.
double squaredDistanceToSegment(double x, double y, KvPointF a, KvPointF b) noexcept {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - x;
    const double ey = a.y + t * dy - y;
    return ex * ex + ey * ey;
}

} // namespace

KvSelector KvSelector::Rect(KvPointF a, KvPointF b, bool brush) {
    KvSelector s(brush ? RectBrush : Rectangle);
    s.points_ = {a, b};
    s.Move(0, 0);
    return s;
}

KvSelector KvSelector::Round(KvPointF center, KvPointF rim, bool brush) {
    KvSelector s(brush ? CircleBrush : Circle);
    s.points_ = {center, rim};
    s.Move(0, 0);
    return s;
}

KvSelector KvSelector::Poly(std::vector<KvPointF> points) {
    KvSelector s(Polygon);
    s.points_ = std::move(points);
    s.Move(0, 0);
    return s;
}

void KvSelector::Move(double dx, double dy) noexcept {
    for (KvPointF& p : points_) {
        p.x += dx;
        p.y += dy;
    }
    if (points_.empty()) {
        left_ = top_ = right_ = bottom_ = radius_ = 0;
        return;
    }
    // Round shapes take the radius as the centre-to-rim distance, so centre (0,0) and rim (3,4)
    // give 5, and the box is the centre plus or minus that radius.
    if (isRound()) {
        radius_ = std::hypot(points_[1].x - points_[0].x, points_[1].y - points_[0].y);
        left_ = points_[0].x - radius_;
        right_ = points_[0].x + radius_;
        top_ = points_[0].y - radius_;
        bottom_ = points_[0].y + radius_;
        return;
    }
    left_ = right_ = points_[0].x;
    top_ = bottom_ = points_[0].y;
    for (const KvPointF& p : points_) {
        left_ = std::min(left_, p.x);
        right_ = std::max(right_, p.x);
        top_ = std::min(top_, p.y);
        bottom_ = std::max(bottom_, p.y);
    }
}

void KvSelector::Bounds(double& left, double& top, double& right, double& bottom) const noexcept {
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
}

bool KvSelector::ContainsPoint(double x, double y) const noexcept {
    if (x < left_ || x > right_ || y < top_ || y > bottom_) {
        return false;
    }
    if (isRect()) {
        return true;
    }
    if (isRound()) {
        const double dx = x - points_[0].x;
        const double dy = y - points_[0].y;
        return dx * dx + dy * dy <= radius_ * radius_;
    }
    // Even-odd rule; a point on an edge counts as inside.
    bool inside = false;
    const std::size_t n = points_.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const KvPointF a = points_[i];
        const KvPointF b = points_[j];
        // The tiny tolerance treats a point lying on an edge as inside before the crossing test
        // can count it either way.
        if (squaredDistanceToSegment(x, y, a, b) < 1e-18) {
            return true;
        }
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

bool KvSelector::TouchesCircle(double x, double y, double r) const noexcept {
    if (r <= 0) {
        return ContainsPoint(x, y);
    }
    if (x < left_ - r || x > right_ + r || y < top_ - r || y > bottom_ + r) {
        return false;
    }
    // A rectangle is touched when the point of the box nearest the glyph's centre lies within r of
    // it.
    if (isRect()) {
        const double cx = std::clamp(x, left_, right_);
        const double cy = std::clamp(y, top_, bottom_);
        return (cx - x) * (cx - x) + (cy - y) * (cy - y) <= r * r;
    }
    if (isRound()) {
        const double reach = radius_ + r;
        const double dx = x - points_[0].x;
        const double dy = y - points_[0].y;
        return dx * dx + dy * dy <= reach * reach;
    }
    if (ContainsPoint(x, y)) {
        return true;
    }
    const std::size_t n = points_.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        if (squaredDistanceToSegment(x, y, points_[i], points_[j]) <= r * r) {
            return true;
        }
    }
    return false;
}
