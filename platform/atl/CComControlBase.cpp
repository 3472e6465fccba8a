/*
 * Carries out the OLE embedding work shared by the controls: it keeps the client and in-place
 * sites, activates in place by asking the site and making the control window, and takes UI
 * activity with the frame and document. Deactivation undoes these in reverse order. It also holds
 * the extent in pixels with a remembered HIMETRIC size, and tells the view and data sinks of
 * changes.
 */
#include "platform/atl/CComControlBase.h"

#include "platform/atl/AtlHiMetric.h"
#include "platform/win/InputState.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <limits>

namespace {

// Caps a pixel count at LONG's maximum, so a stored extent of 3000000000 becomes 2147483647 rather
// than a negative size.
LONG ClampToLong(ULONG value) {
    return static_cast<LONG>(std::min<ULONG>(value, std::numeric_limits<LONG>::max()));
}

} // namespace

// Negative natural sizes become 0 in the extent, while natural_ keeps them as given.
CComControlBase::CComControlBase(SIZE natural)
    : m_sizeExtent{static_cast<ULONG>(std::max<LONG>(natural.cx, 0)),
                   static_cast<ULONG>(std::max<LONG>(natural.cy, 0))},
      natural_(natural) {}

CComControlBase::~CComControlBase() = default;

// ---- Sites ----

HRESULT CComControlBase::IOleObject_SetClientSite(IOleClientSite* site) {
    // Activity belongs to the site it began in.
    if (site != m_spClientSite.p) {
        // Deactivating tells the old in-place site through OnInPlaceDeactivate before it is
        // dropped; a new site is queried afresh at the next activation.
        IOleInPlaceObject_InPlaceDeactivate();
        m_spInPlaceSite = nullptr;
    }
    m_spClientSite = site;
    return S_OK;
}

HRESULT CComControlBase::IOleObject_Close(DWORD saveOption) {
    if (saveOption > OLECLOSE_PROMPTSAVE) {
        return E_INVALIDARG;
    }
    // No one can be asked here, so a prompt saves as "save if dirty" does. A failed save
    // leaves the control open, so nothing is lost.
    if (saveOption != OLECLOSE_NOSAVE && m_bRequiresSave) {
        const HRESULT hr = SendOnSave();
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Runs after a successful save or with none: the control leaves in-place activity,
    // advise-holder sinks hear of the close, and the view sink is dropped.
    IOleInPlaceObject_InPlaceDeactivate();
    m_spInPlaceSite = nullptr;
    if (m_spOleAdviseHolder) {
        m_spOleAdviseHolder->SendOnClose();
    }
    m_spAdviseSink = nullptr;
    return S_OK;
}

// A failed SaveObject returns at once, so advise-holder sinks hear of a save only after the client
// site has saved.
HRESULT CComControlBase::SendOnSave() {
    if (m_spClientSite) {
        const HRESULT hr = m_spClientSite->SaveObject();
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (m_spOleAdviseHolder) {
        m_spOleAdviseHolder->SendOnSave();
    }
    return S_OK;
}

HRESULT CComControlBase::GetAmbientProperty(DISPID dispid, VARIANT* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    VariantInit(value);
    if (!m_spClientSite) {
        return E_UNEXPECTED;
    }
    CComPtr<IDispatch> ambient;
    const HRESULT hr = m_spClientSite.QueryInterface(&ambient);
    if (FAILED(hr)) {
        return hr;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return ambient->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                           value, nullptr, nullptr);
}

bool CComControlBase::InUserMode() {
    CComVariant mode;
    // With no site, no ambient dispatch, or a non-bool answer, the control counts as in user mode,
    // so the primary verb activates it.
    if (FAILED(GetAmbientProperty(DISPID_AMBIENT_USERMODE, &mode)) || mode.vt != VT_BOOL) {
        return true;
    }
    return mode.boolVal != VARIANT_FALSE;
}

HRESULT CComControlBase::ShowSitePropertyFrame() {
    if (!m_spClientSite) {
        return E_NOINTERFACE;
    }
    CComPtr<IOleControlSite> site;
    const HRESULT hr = m_spClientSite.QueryInterface(&site);
    if (FAILED(hr)) {
        return hr;
    }
    return site->ShowPropertyFrame();
}

// ---- Verbs and in-place activation ----

HRESULT CComControlBase::windowContext(WindowContext& context) {
    // The parent window comes first; the frame info is filled in for the call but not kept.
    HRESULT hr = m_spInPlaceSite->GetWindow(&context.parent);
    if (FAILED(hr)) {
        return hr;
    }
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    return m_spInPlaceSite->GetWindowContext(&context.frame, &context.document, &context.position,
                                             &context.clip, &info);
}

HRESULT CComControlBase::InPlaceActivate(LONG verb) {
    if (!m_spClientSite) {
        return E_UNEXPECTED;
    }
    if (!m_spInPlaceSite) {
        // Queried once and kept until the client site changes or the control closes.
        const HRESULT hr = m_spClientSite.QueryInterface(&m_spInPlaceSite);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // An already active control skips enterInPlace, so a repeated verb makes no second window; the
    // window is still shown, in case DoVerbHide hid it.
    HRESULT hr = m_bInPlaceActive ? S_OK : enterInPlace();
    if (FAILED(hr)) {
        return hr;
    }
    if (m_hWnd != nullptr) {
        ShowWindow(m_hWnd, SW_SHOW);
    }
    if (verb == OLEIVERB_UIACTIVATE && !m_bUIActive) {
        hr = enterUI();
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Called on every successful activation verb, even when the control was already active.
    m_spClientSite->ShowObject();
    return S_OK;
}

void CComControlBase::InPlaceFocusChanged(bool gotFocus) {
    if (!m_bInPlaceActive || !m_spClientSite) {
        return;
    }
    if (gotFocus && !m_bUIActive) {
        InPlaceActivate(OLEIVERB_UIACTIVATE);
    }
    CComPtr<IOleControlSite> site;
    if (SUCCEEDED(m_spClientSite.QueryInterface(&site))) {
        site->OnFocus(gotFocus ? TRUE : FALSE);
    }
}

HRESULT CComControlBase::enterInPlace() {
    if (m_hWnd != nullptr) {
        // The control already lives in a window of its own (a host made it top-level).
        return E_UNEXPECTED;
    }
    HRESULT hr = m_spInPlaceSite->CanInPlaceActivate();
    // Only S_OK allows activation; S_FALSE, the site's refusal, becomes E_FAIL.
    if (hr != S_OK) {
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = m_spInPlaceSite->OnInPlaceActivate();
    if (FAILED(hr)) {
        return hr;
    }
    // Marked active before the window is made; on a failure below it is cleared, and
    // OnInPlaceDeactivate undoes the site's OnInPlaceActivate.
    m_bInPlaceActive = true;
    WindowContext context;
    hr = windowContext(context);
    if (SUCCEEDED(hr) && CreateControlWindow(context.parent, context.position) == nullptr) {
        hr = E_FAIL;
    }
    if (FAILED(hr)) {
        m_bInPlaceActive = false;
        m_spInPlaceSite->OnInPlaceDeactivate();
        return hr;
    }
    placeWindow(context.position);
    return S_OK;
}

HRESULT CComControlBase::enterUI() {
    // Set before the site hears OnUIActivate and cleared if the site fails, so the flag follows
    // what the site accepted.
    m_bUIActive = true;
    const HRESULT hr = m_spInPlaceSite->OnUIActivate();
    if (FAILED(hr)) {
        m_bUIActive = false;
        return hr;
    }
    if (m_hWnd != nullptr) {
        SetFocus(m_hWnd);
    }
    CComPtr<IOleInPlaceActiveObject> active;
    ControlUnknown()->QueryInterface(IID_IOleInPlaceActiveObject,
                                     reinterpret_cast<void**>(&active));
    WindowContext context;
    // If the context cannot be read, the control stays UI active without naming itself to the
    // frame or document.
    if (SUCCEEDED(windowContext(context))) {
        // The control needs no border space: the frame and the document keep their tools.
        if (context.frame) {
            context.frame->SetActiveObject(active, nullptr);
            context.frame->SetBorderSpace(nullptr);
        }
        if (context.document) {
            context.document->SetActiveObject(active, nullptr);
            context.document->SetBorderSpace(nullptr);
        }
    }
    return S_OK;
}

HRESULT CComControlBase::DoVerbPrimary() {
    return InUserMode() ? InPlaceActivate(OLEIVERB_INPLACEACTIVATE) : ShowControlProperties();
}

HRESULT CComControlBase::DoVerbShow() {
    return InPlaceActivate(OLEIVERB_SHOW);
}

HRESULT CComControlBase::DoVerbHide() {
    // Only UI activity ends: the control stays in-place active with its window, so DoVerbShow can
    // show it again.
    IOleInPlaceObject_UIDeactivate();
    if (m_hWnd != nullptr) {
        ShowWindow(m_hWnd, SW_HIDE);
    }
    return S_OK;
}

HRESULT CComControlBase::IOleInPlaceObject_UIDeactivate() {
    if (!m_bUIActive) {
        return S_OK;
    }
    m_bUIActive = false;
    if (!m_spInPlaceSite) {
        return S_OK;
    }
    WindowContext context;
    if (SUCCEEDED(windowContext(context))) {
        // Cleared in the reverse order of enterUI, which sets the frame first.
        if (context.document) {
            context.document->SetActiveObject(nullptr, nullptr);
        }
        if (context.frame) {
            context.frame->SetActiveObject(nullptr, nullptr);
        }
    }
    m_spInPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT CComControlBase::IOleInPlaceObject_InPlaceDeactivate() {
    if (!m_bInPlaceActive) {
        return S_OK;
    }
    // UI deactivation comes first, so the frame and document drop the control before its window is
    // destroyed.
    IOleInPlaceObject_UIDeactivate();
    m_bInPlaceActive = false;
    if (m_hWnd != nullptr) {
        // Cleared so that a later enterInPlace does not take the control for one that already has
        // a window.
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    if (m_spInPlaceSite) {
        m_spInPlaceSite->OnInPlaceDeactivate();
    }
    return S_OK;
}

HRESULT CComControlBase::IOleInPlaceObject_SetObjectRects(const RECT* position, const RECT* clip) {
    if (position == nullptr || clip == nullptr) {
        return E_POINTER;
    }
    if (position->right < position->left || position->bottom < position->top) {
        return E_INVALIDARG;
    }
    // Windows here have no regions: a child is clipped to its parent's client area, and
    // the clip rectangle the container gives adds nothing to that.
    placeWindow(*position);
    return S_OK;
}

void CComControlBase::placeWindow(const RECT& position) {
    m_rcPos = position;
    if (m_hWnd != nullptr) {
        MoveWindow(m_hWnd, position.left, position.top, position.right - position.left,
                   position.bottom - position.top, TRUE);
    }
}

// ---- Extent ----

SIZEL CComControlBase::GetExtentHiMetric() const {
    // A HIMETRIC inch is 2540 units, or 96 pixels. The stored size is answered only while
    // converting it still gives the current pixels, so a set size that rounds to 100 pixels reads
    // back exactly as set. Once ExtentFollowsWindow clears it or the pixels change, the pixels are
    // converted afresh.
    const SIZE pixels{ClampToLong(m_sizeExtent.cx), ClampToLong(m_sizeExtent.cy)};
    if (himetric_ && AtlHiMetricToPixel(*himetric_) == pixels) {
        return *himetric_;
    }
    return AtlPixelToHiMetric(pixels);
}

HRESULT CComControlBase::SetExtentHiMetric(const SIZEL& size) {
    if (size.cx < 0 || size.cy < 0) {
        return E_INVALIDARG;
    }
    const SIZE pixels = AtlHiMetricToPixel(size);
    m_sizeExtent = {static_cast<ULONG>(pixels.cx), static_cast<ULONG>(pixels.cy)};
    himetric_ = size;
    m_bRequiresSave = true;
    return S_OK;
}

bool CComControlBase::ExtentFollowsWindow(SIZE pixels) {
    // Resizing to 0 by 300, as a minimised window does, or to the current size returns false and
    // keeps himetric_.
    if (pixels.cx <= 0 || pixels.cy <= 0 ||
        (m_sizeExtent.cx == static_cast<ULONG>(pixels.cx) &&
         m_sizeExtent.cy == static_cast<ULONG>(pixels.cy))) {
        return false;
    }
    m_sizeExtent = {static_cast<ULONG>(pixels.cx), static_cast<ULONG>(pixels.cy)};
    // The window's size now rules, so later reads convert the pixels.
    himetric_.reset();
    m_bRequiresSave = true;
    return true;
}

HRESULT CComControlBase::IOleObject_SetExtent(DWORD aspect, SIZEL* size) {
    if (size == nullptr) {
        return E_POINTER;
    }
    if (aspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    const HRESULT hr = SetExtentHiMetric(*size);
    if (SUCCEEDED(hr)) {
        FireViewChange();
        SendOnDataChange();
    }
    return hr;
}

HRESULT CComControlBase::IOleObject_GetExtent(DWORD aspect, SIZEL* size) {
    if (size == nullptr) {
        return E_POINTER;
    }
    if (aspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    *size = GetExtentHiMetric();
    return S_OK;
}

SIZEL CComControlBase::GetNaturalExtentHiMetric() const {
    // Converts the constructor's pixels as given, not the clamped m_sizeExtent.
    return AtlPixelToHiMetric(natural_);
}

// ---- Changes ----

HRESULT CComControlBase::FireViewChange() {
    // The view sink is told only when there is no active window; an active windowed control's
    // invalidation repaints it instead.
    if (m_bInPlaceActive && m_hWnd != nullptr) {
        InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
        SendOnViewChange(DVASPECT_CONTENT);
    }
    return S_OK;
}

void CComControlBase::SendOnViewChange(DWORD aspect, LONG lindex) {
    if (!m_spAdviseSink || (m_dwViewAdviseAspects & aspect) == 0) {
        return;
    }
    // Held while it is told: the sink may end its advise from inside the call.
    CComPtr<IAdviseSink> sink = m_spAdviseSink;
    // A once-only sink is dropped before it is told, so a new advise made inside OnViewChange is
    // kept rather than cleared.
    if ((m_dwViewAdviseFlags & ADVF_ONLYONCE) != 0) {
        m_spAdviseSink = nullptr;
    }
    sink->OnViewChange(aspect, lindex);
}

void CComControlBase::SendOnDataChange(DWORD advf) {
    if (!m_spDataAdviseHolder) {
        return;
    }
    CComPtr<IDataObject> data;
    // The data object is the control's own, found through its identity; without one the data sinks
    // are not told.
    if (SUCCEEDED(
            ControlUnknown()->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)))) {
        m_spDataAdviseHolder->SendOnDataChange(data, 0, advf);
    }
}
