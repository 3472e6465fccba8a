// The zoom and pan of one axis of a view, and the mapping between the axis' values (in
// transformed units) and pixels. The scale extremes are the values at the two ends of the
// plot without zoom; a zoom factor above 1 magnifies about the middle, and the pan shifts
// the view by pixels (positive: towards larger values).
#pragma once

class KvZoomable {
public:
    void SetScaleExtremes(double low, double high) noexcept;
    double Low() const noexcept { return low_; }
    double High() const noexcept { return high_; }

    double Zoom() const noexcept { return zoom_; }
    // Throws KvError for a factor that is not a positive finite number.
    void SetZoom(double zoom);
    double Pan() const noexcept { return pan_; }
    void SetPan(double pixels) noexcept { pan_ = pixels; }
    void Reset() noexcept;

    // Lays the axis out over the pixels [first, last]; `downward` for an axis whose values
    // grow towards smaller pixels (a vertical axis).
    void Layout(int first, int last, bool downward) noexcept;

    // Pixels per unit, and the offset of the views' mapping: pixel = (t + Offset()) * Scale()
    // across, pixel = (Offset() - t) * Scale() downward.
    double Scale() const noexcept { return scale_; }
    double Offset() const noexcept { return offset_; }

    double ToPixel(double t) const noexcept;
    double FromPixel(double pixel) const noexcept;
    // The values at the first and last pixel.
    double VisibleLow() const noexcept;
    double VisibleHigh() const noexcept;

    // Zooms and pans so that [t0, t1] fills the axis (ignored for an empty span).
    void ZoomTo(double t0, double t1) noexcept;

private:
    double low_ = 0.0;
    double high_ = 1.0;
    double zoom_ = 1.0;
    double pan_ = 0.0;
    int first_ = 0;
    int last_ = 1;
    bool downward_ = false;
    double scale_ = 1.0;
    double offset_ = 0.0;
    double start_ = 0.0; // the value at the first pixel (at the last, downward)
};
