// Controls: what an embedded object adds to be a control (IOleControl: keyboard mnemonics,
// ambient property changes, frozen events), what the container's site adds for controls
// (IOleControlSite, with the container's own property frame), the one-call start of a
// control (IQuickActivate), and the list of a control's property pages
// (ISpecifyPropertyPages).
#pragma once

#include "platform/com/ConnectionPoint.h"
#include "platform/com/OleInPlace.h"
#include "platform/com/OleObject.h"
#include "platform/com/ViewObject.h"

// The container's font, undo manager, binding host and service provider: QuickActivate
// hands them over, and our controls take none of them.
struct IFont;
struct IOleUndoManager;
struct IBindHost;
struct IServiceProvider;

// A colour as automation passes it: 0x00BBGGRR, or a system colour with the top bit set.
using OLE_COLOR = DWORD;

// A control's keyboard mnemonics: an accelerator table and its size. A control without
// mnemonics answers a null table and a count of 0.
struct CONTROLINFO {
    ULONG cb;
    HACCEL hAccel;
    USHORT cAccel;
    DWORD dwFlags;
};
// The control eats Enter or Escape when it has the focus.
inline constexpr DWORD CTRLINFO_EATS_RETURN = 1;
inline constexpr DWORD CTRLINFO_EATS_ESCAPE = 2;

struct IOleControl : IUnknown {
    static constexpr const IID& kIid = IID_IOleControl;

    // Fills `info` (whose cb the caller set) with the control's mnemonics.
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    // A mnemonic of the control was pressed.
    virtual HRESULT OnMnemonic(MSG* message) = 0;
    // Ambient property `dispid` of the container changed (DISPID_UNKNOWN: several did).
    virtual HRESULT OnAmbientPropertyChange(DISPID dispid) = 0;
    // Stops (TRUE) or restarts (FALSE) events; calls nest, each TRUE undone by a FALSE.
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;

protected:
    ~IOleControl() = default;
};

// A point in container units (TransformCoords).
struct POINTF {
    float x;
    float y;
};
inline constexpr DWORD XFORMCOORDS_POSITION = 0x1;
inline constexpr DWORD XFORMCOORDS_SIZE = 0x2;
inline constexpr DWORD XFORMCOORDS_HIMETRICTOCONTAINER = 0x4;
inline constexpr DWORD XFORMCOORDS_CONTAINERTOHIMETRIC = 0x8;

struct IOleControlSite : IUnknown {
    static constexpr const IID& kIid = IID_IOleControlSite;

    // The control's mnemonics changed: the site asks GetControlInfo again.
    virtual HRESULT OnControlInfoChanged() = 0;
    // Keeps the control in-place active while TRUE (calls nest).
    virtual HRESULT LockInPlaceActive(BOOL lock) = 0;
    // The container's object that wraps the control, with the container's own properties.
    virtual HRESULT GetExtendedControl(IDispatch** out) = 0;
    virtual HRESULT TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, DWORD modifiers) = 0;
    // The control got (TRUE) or lost the focus.
    virtual HRESULT OnFocus(BOOL gotFocus) = 0;
    // Shows the container's property frame for the control (with the container's own pages
    // beside the control's); E_NOTIMPL when the container has none, and the control then
    // shows its pages itself.
    virtual HRESULT ShowPropertyFrame() = 0;

protected:
    ~IOleControlSite() = default;
};

// QACONTAINER's ambient flags.
inline constexpr DWORD QACONTAINER_SHOWHATCHING = 0x1;
inline constexpr DWORD QACONTAINER_SHOWGRABHANDLES = 0x2;
inline constexpr DWORD QACONTAINER_USERMODE = 0x4;
inline constexpr DWORD QACONTAINER_DISPLAYASDEFAULT = 0x8;
inline constexpr DWORD QACONTAINER_UIDEAD = 0x10;
inline constexpr DWORD QACONTAINER_AUTOCLIP = 0x20;
inline constexpr DWORD QACONTAINER_MESSAGEREFLECT = 0x40;
inline constexpr DWORD QACONTAINER_SUPPORTSMNEMONICS = 0x80;

// What a container hands a control in QuickActivate: its site, the sinks it wants
// connected, and its ambient properties. cbSize is the size the container knows.
struct QACONTAINER {
    ULONG cbSize;
    IOleClientSite* pClientSite;
    IAdviseSink* pAdviseSink;
    IPropertyNotifySink* pPropertyNotifySink;
    IUnknown* pUnkEventSink;
    DWORD dwAmbientFlags;
    OLE_COLOR colorFore;
    OLE_COLOR colorBack;
    IFont* pFont;
    IOleUndoManager* pUndoMgr;
    DWORD dwAppearance;
    LCID lcid;
    void* hpal;
    IBindHost* pBindHost;
    IOleControlSite* pOleControlSite;
    IServiceProvider* pServiceProvider;
};

// What the control answers: its OLEMISC_ and VIEWSTATUS_ bits and the cookies of the
// connections it made for the container's sinks (0: not connected).
struct QACONTROL {
    ULONG cbSize;
    DWORD dwMiscStatus;
    DWORD dwViewStatus;
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    DWORD dwPointerActivationPolicy;
};

struct IQuickActivate : IUnknown {
    static constexpr const IID& kIid = IID_IQuickActivate;

    // SetClientSite, the view advise, the sinks' connections and the status queries of a
    // control's start, in one call.
    virtual HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) = 0;
    // The extent of the content aspect in HIMETRIC, as IOleObject Set/GetExtent.
    virtual HRESULT SetContentExtent(SIZEL* size) = 0;
    virtual HRESULT GetContentExtent(SIZEL* size) = 0;

protected:
    ~IQuickActivate() = default;
};

// A counted array of GUIDs; pElems comes from CoTaskMemAlloc and the receiver frees it.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
    static constexpr const IID& kIid = IID_ISpecifyPropertyPages;

    // The CLSIDs of the object's property pages, in the order a frame shows them.
    virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};
