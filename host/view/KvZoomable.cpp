/*
 * Maps one axis' values to pixels. Layout derives scale_, start_ and offset_ from the extremes,
 * zoom, pan and pixel span. Each setter here calls Layout again with the stored span, but the
 * inline SetPan does not, so a Layout must follow it.
 */
#include "host/view/KvZoomable.h"

#include "host/base/KvError.h"

#include <cmath>

void KvZoomable::SetScaleExtremes(double low, double high) noexcept {
    low_ = low;
    // A span of zero or less becomes one unit wide, so scale_ stays finite.
    high_ = high > low ? high : low + 1.0;
    Layout(first_, last_, downward_);
}

void KvZoomable::SetZoom(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) {
        throw KvError::FromResource(8615, "?A zoom factor must be a positive number, not %1%",
                                    "Parm", {zoom});
    }
    zoom_ = zoom;
    Layout(first_, last_, downward_);
}

void KvZoomable::Reset() noexcept {
    zoom_ = 1.0;
    pan_ = 0.0;
    Layout(first_, last_, downward_);
}

void KvZoomable::Layout(int first, int last, bool downward) noexcept {
    first_ = first;
    last_ = last > first ? last : first + 1;
    downward_ = downward;
    const double pixels = last_ - first_;
    // E.g. extremes 0..10 over pixels 0..100 at zoom 2: scale 20, visible 5, start 2.5, offset
    // −2.5, so ToPixel(2.5) = 0 and ToPixel(7.5) = 100.
    scale_ = pixels * zoom_ / (high_ - low_);
    const double visible = (high_ - low_) / zoom_;
    start_ = (low_ + high_) / 2 - visible / 2 + pan_ / scale_;
    offset_ = downward_ ? last_ / scale_ + start_ : first_ / scale_ - start_;
}

double KvZoomable::ToPixel(double t) const noexcept {
    return downward_ ? (offset_ - t) * scale_ : (t + offset_) * scale_;
}

double KvZoomable::FromPixel(double pixel) const noexcept {
    return downward_ ? offset_ - pixel / scale_ : pixel / scale_ - offset_;
}

double KvZoomable::VisibleLow() const noexcept {
    return start_;
}

double KvZoomable::VisibleHigh() const noexcept {
    return start_ + (last_ - first_) / scale_;
}

// E.g. extremes 0..10, pixels 0..100, ZoomTo(2, 4): zoom 5, scale 50, centred start 4, pan
// (2−4)·50 = −100, final start 2.
void KvZoomable::ZoomTo(double t0, double t1) noexcept {
    if (!(t1 > t0) || !std::isfinite(t1 - t0)) {
        return;
    }
    zoom_ = (high_ - low_) / (t1 - t0);
    pan_ = 0.0;
    Layout(first_, last_, downward_);
    pan_ = (t0 - start_) * scale_;
    Layout(first_, last_, downward_);
}
