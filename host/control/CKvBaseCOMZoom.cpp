// The control base's zoom and pan: read from the view when there is one, and kept for the
// next view either way.
#include "host/control/CKvBaseCOM.h"
#include "host/control/CKvBaseCOMDetail.h"
#include "host/view/KvBaseView.h"

using namespace kv_base_com_detail;

namespace {

// The bounds of a view's zoom and pan parameters (KvBaseView declares them the same), so
// that a value kept while there is no view is one the next view takes.
constexpr double kMinZoom = 1e-6;
constexpr double kMaxZoom = 1e6;
constexpr double kMaxPan = 1e9;

constexpr std::string_view kZoomPositive = "?A zoom scale must be greater than 0";

} // namespace

// Without a view the combined zoom scale reports the kept x scale.
HRESULT CKvBaseCOM::get_ZoomScale(double* zoom) {
    if (zoom == nullptr) {
        return E_POINTER;
    }
    *zoom = m_view != nullptr ? m_view->ZoomScale() : m_zoomX;
    return S_OK;
}

// The view's pan is cast to LONG; without a view the kept pan is returned.
HRESULT CKvBaseCOM::get_PanX(LONG* pixels) {
    if (pixels == nullptr) {
        return E_POINTER;
    }
    *pixels = static_cast<LONG>(m_view != nullptr ? m_view->PanX() : m_panX);
    return S_OK;
}

HRESULT CKvBaseCOM::get_PanY(LONG* pixels) {
    if (pixels == nullptr) {
        return E_POINTER;
    }
    *pixels = static_cast<LONG>(m_view != nullptr ? m_view->PanY() : m_panY);
    return S_OK;
}

HRESULT CKvBaseCOM::get_ZoomXScale(double* zoom) {
    if (zoom == nullptr) {
        return E_POINTER;
    }
    *zoom = m_view != nullptr ? m_view->ZoomXScale() : m_zoomX;
    return S_OK;
}

HRESULT CKvBaseCOM::get_ZoomYScale(double* zoom) {
    if (zoom == nullptr) {
        return E_POINTER;
    }
    *zoom = m_view != nullptr ? m_view->ZoomYScale() : m_zoomY;
    return S_OK;
}

HRESULT CKvBaseCOM::putZoom(double zoom, double& keptX, double& keptY, bool xAxis, bool yAxis,
                            std::initializer_list<DISPID> own) {
    // The negated comparison refuses NaN with 8413 along with zero and negatives; -1 gives 8413,
    // while 2e6 passes here and is refused by the range check with 8414.
    if (!(zoom > 0.0)) {
        return Fail(E_INVALIDARG, 8413, kZoomPositive);
    }
    if (zoom < kMinZoom || zoom > kMaxZoom) {
        return Fail(E_INVALIDARG, 8414, "?A zoom scale is %1% to %2%, not %3%",
                    {KvVal(kMinZoom), KvVal(kMaxZoom), KvVal(zoom)});
    }
    // Validation runs before Guarded, so a refused value never reaches the view or the kept
    // members.
    return Guarded([&] {
        if (m_view != nullptr) {
            changeInView(own, [&] {
                if (xAxis) {
                    m_view->SetZoomXScale(zoom);
                }
                if (yAxis) {
                    m_view->SetZoomYScale(zoom);
                }
            });
        }
        // Only the axes named by the flags take the new scale; the other keeps its value.
        keptX = xAxis ? zoom : keptX;
        keptY = yAxis ? zoom : keptY;
        // Setting m_zoomKept makes applyKept push zoom and pan to the next view even if they are
        // back at 1 and 0.
        m_zoomKept = true;
        // Listeners are told of every DISPID in own here only when no view exists.
        if (m_view == nullptr) {
            tell(std::vector<DISPID>(own));
        }
        return S_OK;
    });
}

HRESULT CKvBaseCOM::putPan(LONG pixels, long& kept, bool xAxis, DISPID own) {
    // Example: 2,000,000,000 pixels fails with 8415, while -1,000,000,000 is still accepted.
    if (pixels < -kMaxPan || pixels > kMaxPan) {
        return Fail(E_INVALIDARG, 8415, "?A pan is %1% to %2% pixels, not %3%",
                    {KvVal(-kMaxPan), KvVal(kMaxPan), KvVal(pixels)});
    }
    return Guarded([&] {
        if (m_view != nullptr) {
            changeInView({own}, [&] {
                if (xAxis) {
                    m_view->SetPanX(pixels);
                } else {
                    m_view->SetPanY(pixels);
                }
            });
        }
        kept = pixels;
        m_zoomKept = true;
        if (m_view == nullptr) {
            Changed(own);
        }
        return S_OK;
    });
}

HRESULT CKvBaseCOM::put_ZoomScale(double zoom) {
    // The combined scale sets both axes and announces all three zoom properties; the x-only setter
    // announces x and the combined scale, and the y-only setter only y.
    return putZoom(zoom, m_zoomX, m_zoomY, true, true, {kZoomScale, kZoomXScale, kZoomYScale});
}

HRESULT CKvBaseCOM::put_PanX(LONG pixels) {
    return putPan(pixels, m_panX, true, kPanX);
}

HRESULT CKvBaseCOM::put_PanY(LONG pixels) {
    return putPan(pixels, m_panY, false, kPanY);
}

HRESULT CKvBaseCOM::put_ZoomXScale(double zoom) {
    return putZoom(zoom, m_zoomX, m_zoomY, true, false, {kZoomXScale, kZoomScale});
}

HRESULT CKvBaseCOM::put_ZoomYScale(double zoom) {
    return putZoom(zoom, m_zoomX, m_zoomY, false, true, {kZoomYScale});
}
