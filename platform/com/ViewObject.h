// Views of an object: drawing its picture into a container's device context
// (IViewObject), its extent (IViewObject2), and what windowless and flicker-free
// containers ask besides (IViewObjectEx: opacity, hit testing, natural size).
#pragma once

#include "platform/com/DataObject.h"
#include "platform/com/OleObject.h"
#include "platform/win/WinDefs.h"

#include <cstdint>

using ULONG_PTR = std::uintptr_t;

// A palette of colours (GetColorSet); our pictures are true colour, so none is made.
struct LOGPALETTE;

// Aspects of IViewObjectEx's Draw besides those of DataObject.h: the opaque part of the
// picture and its transparent rest.
inline constexpr DWORD DVASPECT_OPAQUE = 16;
inline constexpr DWORD DVASPECT_TRANSPARENT = 32;

// How an object draws (GetViewStatus).
inline constexpr DWORD VIEWSTATUS_OPAQUE = 1;
inline constexpr DWORD VIEWSTATUS_SOLIDBKGND = 2;
inline constexpr DWORD VIEWSTATUS_DVASPECTOPAQUE = 4;
inline constexpr DWORD VIEWSTATUS_DVASPECTTRANSPARENT = 8;
inline constexpr DWORD VIEWSTATUS_SURFACE = 16;
inline constexpr DWORD VIEWSTATUS_3DSURFACE = 32;

// Hit tests (QueryHitPoint, QueryHitRect).
inline constexpr DWORD HITRESULT_OUTSIDE = 0;
inline constexpr DWORD HITRESULT_TRANSPARENT = 1;
inline constexpr DWORD HITRESULT_CLOSE = 2;
inline constexpr DWORD HITRESULT_HIT = 3;

// GetNaturalExtent's question: the size the content wants, or the one nearest a proposal.
inline constexpr DWORD DVEXTENT_CONTENT = 0;
inline constexpr DWORD DVEXTENT_INTEGRAL = 1;
struct DVEXTENTINFO {
    ULONG cb;
    DWORD dwExtentMode;
    SIZEL sizelProposed;
};

// Draw asks this now and then; FALSE stops the drawing (E_ABORT).
using DrawContinueFunction = BOOL (*)(ULONG_PTR argument);

struct IViewObject : IUnknown {
    static constexpr const IID& kIid = IID_IViewObject;

    // Draws aspect `drawAspect` into `dc` inside `bounds` (the device context's units,
    // pixels here). `targetDevice` and `targetDc` describe a device to render for; `wBounds`
    // is for metafiles. OLE_E_INVALIDRECT for empty bounds, DV_E_DVASPECT or DV_E_LINDEX
    // for what the object cannot draw, VIEW_E_DRAW when drawing failed.
    virtual HRESULT Draw(DWORD drawAspect, LONG lindex, void* aspectInfo,
                         DVTARGETDEVICE* targetDevice, HDC targetDc, HDC dc, const RECTL* bounds,
                         const RECTL* wBounds, DrawContinueFunction keepGoing,
                         ULONG_PTR keepGoingArgument) = 0;
    virtual HRESULT GetColorSet(DWORD drawAspect, LONG lindex, void* aspectInfo,
                                DVTARGETDEVICE* targetDevice, HDC targetDc,
                                LOGPALETTE** colors) = 0;
    virtual HRESULT Freeze(DWORD drawAspect, LONG lindex, void* aspectInfo, DWORD* freeze) = 0;
    virtual HRESULT Unfreeze(DWORD freeze) = 0;
    // The one sink told (OnViewChange) when the picture of `aspects` changes; null ends it.
    virtual HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) = 0;

protected:
    ~IViewObject() = default;
};

struct IViewObject2 : IViewObject {
    static constexpr const IID& kIid = IID_IViewObject2;

    // The size of aspect `drawAspect` as the view would draw it, in HIMETRIC.
    virtual HRESULT GetExtent(DWORD drawAspect, LONG lindex, DVTARGETDEVICE* targetDevice,
                              SIZEL* size) = 0;

protected:
    ~IViewObject2() = default;
};

struct IViewObjectEx : IViewObject2 {
    static constexpr const IID& kIid = IID_IViewObjectEx;

    virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
    // VIEWSTATUS_* bits.
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    // Whether `location` hits the object drawn in `bounds` (HITRESULT_*).
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG closeHint,
                                  DWORD* hitResult) = 0;
    virtual HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location,
                                 LONG closeHint, DWORD* hitResult) = 0;
    virtual HRESULT GetNaturalExtent(DWORD aspect, LONG lindex, DVTARGETDEVICE* targetDevice,
                                     HDC targetDc, DVEXTENTINFO* extentInfo, SIZEL* size) = 0;

protected:
    ~IViewObjectEx() = default;
};
