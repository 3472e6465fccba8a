// CComControlBase: the state and the embedding work every control shares, whatever its
// class: the container's client site and in-place site, the sinks told of view, data,
// save and close changes, the control's extent, and in-place activation. Activation asks
// the control to make its window as a child of the site's window at the site's place
// (CreateControlWindow); deactivation destroys it. The control's own interfaces
// (IOleObjectImpl and the other Impl templates) do their work through this class.
//
// The extent: m_sizeExtent holds the control's size in pixels, the unit its stored `_cx`
// and `_cy` have always had; containers speak HIMETRIC (GetExtentHiMetric,
// SetExtentHiMetric), converted at 96 pixels to the inch. The last HIMETRIC size a
// container set is kept as given while the pixels still match it, so a container reads
// back exactly what it set.
//
// The control is windowed only: it always draws in a window of its own while active, and
// containers draw it through IViewObject while it is not. It must destroy its window
// before this class goes (a window's messages reach the control while it is destroyed).
#pragma once

#include "platform/com/DataObject.h"
#include "platform/com/OleControl.h"
#include "platform/com/OleInPlace.h"
#include "platform/com/OleObject.h"
#include "platform/com/Variant.h"
#include "platform/win/WinDefs.h"

#include <optional>

class CComControlBase {
public:
    // The OLEMISC_ bits of the content aspect, as the control classes are registered:
    // recompose on resize, cannot link inside, inside-out, activate when visible, set
    // client site first.
    static constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE |
                                         OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                                         OLEMISC_SETCLIENTSITEFIRST;
    // The view's drawing covers its whole area with its own background.
    static constexpr DWORD kViewStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;

    // `natural` is the control's size in pixels when nothing has set another.
    explicit CComControlBase(SIZE natural);
    CComControlBase(const CComControlBase&) = delete;
    CComControlBase& operator=(const CComControlBase&) = delete;
    virtual ~CComControlBase();

    // ---- What the control class gives ----

    // The control's identity (its IUnknown), through which its other interfaces are found.
    virtual IUnknown* ControlUnknown() = 0;
    // Makes the control's window as a child of `parent` at `position` (pixels of the
    // parent's client area), visible; null when it cannot. The window's creation stores
    // its handle in m_hWnd.
    virtual HWND CreateControlWindow(HWND parent, const RECT& position) = 0;
    // Draws the control's picture whole into `dc` inside `bounds`; VIEW_E_DRAW (or another
    // failure) when it could not.
    virtual HRESULT DrawControl(HDC dc, const RECT& bounds) = 0;
    // Opens the control's property pages (the properties verb).
    virtual HRESULT ShowControlProperties() = 0;

    // ---- Sites ----

    HRESULT IOleObject_SetClientSite(IOleClientSite* site);
    HRESULT IOleObject_Close(DWORD saveOption);
    // The container's ambient property `dispid` (read through the client site's IDispatch).
    HRESULT GetAmbientProperty(DISPID dispid, VARIANT* value);
    // False only when the container says it is in design mode.
    bool InUserMode();
    // Asks the client site's IOleControlSite to show its property frame for the control;
    // E_NOINTERFACE when the site has none.
    HRESULT ShowSitePropertyFrame();

    // ---- Verbs and in-place activation ----

    // Goes in-place active (making the window) and, for OLEIVERB_UIACTIVATE, UI active.
    // E_UNEXPECTED without a client site, E_NOINTERFACE when the site cannot hold the
    // control in place; the site's failures are passed on and leave the control inactive.
    HRESULT InPlaceActivate(LONG verb);
    // In design mode the property pages, else in-place activation.
    HRESULT DoVerbPrimary();
    HRESULT DoVerbShow();
    HRESULT DoVerbHide();
    HRESULT IOleInPlaceObject_InPlaceDeactivate();
    HRESULT IOleInPlaceObject_UIDeactivate();
    HRESULT IOleInPlaceObject_SetObjectRects(const RECT* position, const RECT* clip);

    // ---- Focus ----

    // The control's window got (true) or lost the focus. An in-place active control that gets
    // it becomes UI active; either way the container's control site hears of it.
    void InPlaceFocusChanged(bool gotFocus);

    // ---- Extent ----

    SIZEL GetExtentHiMetric() const;
    // E_INVALIDARG for a negative size.
    HRESULT SetExtentHiMetric(const SIZEL& size);
    SIZEL GetNaturalExtentHiMetric() const;
    // The control's window took a new size (a container or a host moved it): the extent
    // follows it, so that a save stores the size the user sees. Answers whether the extent
    // changed (the control is then dirty); an empty size (a minimised window) changes
    // nothing.
    bool ExtentFollowsWindow(SIZE pixels);
    // IOleObject's and IQuickActivate's: the content aspect only (DV_E_DVASPECT for
    // another); a new extent marks the control dirty and tells the view and data sinks.
    HRESULT IOleObject_SetExtent(DWORD aspect, SIZEL* size);
    HRESULT IOleObject_GetExtent(DWORD aspect, SIZEL* size);

    // ---- Changes ----

    // The picture changed: an active control repaints its window, an inactive one tells
    // the container's view sink.
    HRESULT FireViewChange();
    // Tells the view sink (IViewObject::SetAdvise) when it asked for `aspect`.
    void SendOnViewChange(DWORD aspect, LONG lindex = -1);
    // Tells the data sinks (IDataObject::DAdvise) that the data changed.
    void SendOnDataChange(DWORD advf = 0);
    // Asks the client site to save the control.
    HRESULT SendOnSave();

    // ---- State ----

    HWND m_hWnd = nullptr;
    // The control's size in pixels; stored as `_cx` and `_cy`.
    struct {
        ULONG cx;
        ULONG cy;
    } m_sizeExtent;
    bool m_bRequiresSave = false;
    bool m_bInPlaceActive = false;
    bool m_bUIActive = false;
    // Where the site last placed the control (pixels of the site's window).
    RECT m_rcPos{};
    // How deep the container's IOleControl::FreezeEvents calls nest: events wait while it
    // is above 0. The controls' event interface carries no events, so nothing waits yet.
    LONG m_nFreezeEvents = 0;

    CComPtr<IOleClientSite> m_spClientSite;
    CComPtr<IOleInPlaceSite> m_spInPlaceSite;
    // The view sink with the aspects and flags it asked for.
    CComPtr<IAdviseSink> m_spAdviseSink;
    DWORD m_dwViewAdviseAspects = 0;
    DWORD m_dwViewAdviseFlags = 0;
    CComPtr<IOleAdviseHolder> m_spOleAdviseHolder;
    CComPtr<IDataAdviseHolder> m_spDataAdviseHolder;

private:
    // The frame and document windows and the control's place, from the in-place site.
    struct WindowContext {
        HWND parent = nullptr;
        RECT position{};
        RECT clip{};
        CComPtr<IOleInPlaceFrame> frame;
        CComPtr<IOleInPlaceUIWindow> document;
    };

    HRESULT windowContext(WindowContext& context);
    HRESULT enterInPlace();
    HRESULT enterUI();
    void placeWindow(const RECT& position);

    SIZE natural_;
    // The HIMETRIC size a container last set, while m_sizeExtent still holds its pixels.
    std::optional<SIZEL> himetric_;
};
