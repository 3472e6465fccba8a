// IViewObjectExImpl<T>: IViewObjectEx (with IViewObject2 and IViewObject) of control T (a
// CComControl). Draw paints the control's picture whole into the container's device
// context at the bounds it gives (T's DrawControl); the extent is the control's, in
// HIMETRIC; the control is opaque on a solid background and is hit anywhere inside its
// bounds. One view sink at a time hears of picture changes.
//
// The control draws true colour in one pass and keeps no frozen pictures: GetColorSet
// answers that it has no palette (S_FALSE), Freeze E_NOTIMPL and Unfreeze
// OLE_E_NOCONNECTION.
#pragma once

#include "platform/atl/CComControlBase.h"
#include "platform/com/ViewObject.h"

template <class T>
class IViewObjectExImpl : public IViewObjectEx {
public:
    // DV_E_DVASPECT for another aspect than the content, DV_E_LINDEX for a part, E_INVALIDARG
    // without a device context or bounds (the control is never windowless, so it is always
    // given its bounds), OLE_E_INVALIDRECT for empty bounds, E_ABORT when `keepGoing` says
    // to stop before the drawing starts.
    HRESULT Draw(DWORD drawAspect, LONG lindex, void*, DVTARGETDEVICE*, HDC, HDC dc,
                 const RECTL* bounds, const RECTL*, DrawContinueFunction keepGoing,
                 ULONG_PTR keepGoingArgument) override {
        if (drawAspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        if (lindex != -1) {
            return DV_E_LINDEX;
        }
        if (dc == nullptr || bounds == nullptr) {
            return E_INVALIDARG;
        }
        if (bounds->right <= bounds->left || bounds->bottom <= bounds->top) {
            return OLE_E_INVALIDRECT;
        }
        if (keepGoing != nullptr && !keepGoing(keepGoingArgument)) {
            return E_ABORT;
        }
        return control().DrawControl(dc, *bounds);
    }
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) override {
        if (colors == nullptr) {
            return E_POINTER;
        }
        *colors = nullptr;
        return S_FALSE;
    }
    HRESULT Freeze(DWORD, LONG, void*, DWORD* freeze) override {
        if (freeze == nullptr) {
            return E_POINTER;
        }
        *freeze = 0;
        return E_NOTIMPL;
    }
    HRESULT Unfreeze(DWORD) override { return OLE_E_NOCONNECTION; }
    // Replaces the sink (null ends it). ADVF_PRIMEFIRST tells the new sink at once;
    // ADVF_ONLYONCE ends the advise after the first change.
    HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) override {
        CComControlBase& c = control();
        c.m_spAdviseSink = sink;
        c.m_dwViewAdviseAspects = sink != nullptr ? aspects : 0;
        c.m_dwViewAdviseFlags = sink != nullptr ? advf : 0;
        if (sink != nullptr && (advf & ADVF_PRIMEFIRST) != 0) {
            c.SendOnViewChange(DVASPECT_CONTENT);
        }
        return S_OK;
    }
    // Each out pointer may be null.
    HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override {
        CComControlBase& c = control();
        if (aspects != nullptr) {
            *aspects = c.m_dwViewAdviseAspects;
        }
        if (advf != nullptr) {
            *advf = c.m_dwViewAdviseFlags;
        }
        if (sink != nullptr) {
            c.m_spAdviseSink.CopyTo(sink);
        }
        return S_OK;
    }

    HRESULT GetExtent(DWORD drawAspect, LONG, DVTARGETDEVICE*, SIZEL* size) override {
        if (size == nullptr) {
            return E_POINTER;
        }
        if (drawAspect != DVASPECT_CONTENT) {
            return OLE_E_BLANK;
        }
        *size = control().GetExtentHiMetric();
        return S_OK;
    }

    // The control's parts are not told apart: all of it is the content.
    HRESULT GetRect(DWORD, RECTL*) override { return E_NOTIMPL; }
    HRESULT GetViewStatus(DWORD* status) override {
        if (status == nullptr) {
            return E_POINTER;
        }
        *status = CComControlBase::kViewStatus;
        return S_OK;
    }
    HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG,
                          DWORD* hitResult) override {
        if (bounds == nullptr || hitResult == nullptr) {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        *hitResult = PtInRect(*bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location, LONG,
                         DWORD* hitResult) override {
        if (bounds == nullptr || location == nullptr || hitResult == nullptr) {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        *hitResult =
            IsRectEmpty(IntersectRect(*bounds, *location)) ? HITRESULT_OUTSIDE : HITRESULT_HIT;
        return S_OK;
    }
    // The content's own size is the control's first size; the control draws at any size,
    // so the size nearest a proposal is the proposal.
    HRESULT GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO* extentInfo,
                             SIZEL* size) override {
        if (extentInfo == nullptr || size == nullptr) {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        switch (extentInfo->dwExtentMode) {
        case DVEXTENT_CONTENT:
            *size = control().GetNaturalExtentHiMetric();
            return S_OK;
        case DVEXTENT_INTEGRAL:
            *size = extentInfo->sizelProposed;
            return S_OK;
        default:
            return E_INVALIDARG;
        }
    }

protected:
    ~IViewObjectExImpl() = default;

private:
    CComControlBase& control() { return static_cast<T&>(*this); }
};
