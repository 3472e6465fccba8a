// Embedding: the object a container embeds (IOleObject), the site the container gives it
// (IOleClientSite), and the holder of the object's advise connections for saves, closes
// and renames (IOleAdviseHolder, made by CreateOleAdviseHolder). Sizes are in HIMETRIC
// (hundredths of a millimetre) unless a member says otherwise.
#pragma once

#include "platform/com/DataObject.h"
#include "platform/com/Unknown.h"
#include "platform/win/WinDefs.h"

// A size and a rectangle in 32-bit units (HIMETRIC for extents, pixels for bounds).
using SIZEL = SIZE;
using RECTL = RECT;
using POINTL = POINT;

// The container of a site and the verb list of an object belong to linking and to menus
// made from the registry, which our hosts do not use; they are only passed along.
struct IOleContainer;
struct IEnumOLEVERB;

// The verbs every object understands (negative), beside its own (0 and up).
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

// What a container should know of an object before it loads it (GetMiscStatus).
inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_ONLYICONIC = 0x2;
inline constexpr DWORD OLEMISC_INSERTNOTREPLACE = 0x4;
inline constexpr DWORD OLEMISC_STATIC = 0x8;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_CANLINKBYOLE1 = 0x20;
inline constexpr DWORD OLEMISC_ISLINKOBJECT = 0x40;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_RENDERINGISDEVICEINDEPENDENT = 0x200;
inline constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr DWORD OLEMISC_ALWAYSRUN = 0x800;
inline constexpr DWORD OLEMISC_ACTSLIKEBUTTON = 0x1000;
inline constexpr DWORD OLEMISC_ACTSLIKELABEL = 0x2000;
inline constexpr DWORD OLEMISC_NOUIACTIVATE = 0x4000;
inline constexpr DWORD OLEMISC_ALIGNABLE = 0x8000;
inline constexpr DWORD OLEMISC_SIMPLEFRAME = 0x10000;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// Close: whether the object saves itself first.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD OLECLOSE_PROMPTSAVE = 2;

// GetUserType: which name of the class.
inline constexpr DWORD USERCLASSTYPE_FULL = 1;
inline constexpr DWORD USERCLASSTYPE_SHORT = 2;
inline constexpr DWORD USERCLASSTYPE_APPNAME = 3;

// Monikers: whether one is made, and which.
inline constexpr DWORD OLEGETMONIKER_ONLYIFTHERE = 1;
inline constexpr DWORD OLEGETMONIKER_FORCEASSIGN = 2;
inline constexpr DWORD OLEWHICHMK_CONTAINER = 1;
inline constexpr DWORD OLEWHICHMK_OBJREL = 2;
inline constexpr DWORD OLEWHICHMK_OBJFULL = 3;

struct IOleClientSite : IUnknown {
    static constexpr const IID& kIid = IID_IOleClientSite;

    // Asks the container to save the object (through the object's persistence).
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** out) = 0;
    virtual HRESULT GetContainer(IOleContainer** out) = 0;
    // Asks the container to make the object visible (scrolling to it).
    virtual HRESULT ShowObject() = 0;
    // The object's own window opened or closed.
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    // The object wants another size or place.
    virtual HRESULT RequestNewObjectLayout() = 0;

protected:
    ~IOleClientSite() = default;
};

struct IOleObject : IUnknown {
    static constexpr const IID& kIid = IID_IOleObject;

    // The site the object lives in (null: the container lets go of the object).
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** out) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
    // Leaves the running state: in-place activity ends, the object saves itself first when
    // `saveOption` asks for it.
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD whichMoniker, IMoniker* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** out) = 0;
    virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** out) = 0;
    // Carries out verb `verb` (OLEIVERB_* or one of the object's own). `message` is the
    // input that asked for it, `site` the site it happened in; in-place activation happens
    // inside `parent` at `position` (pixels of the parent's client area).
    virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG lindex, HWND parent,
                           const RECT* position) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** out) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    // The class's name of `formOfType` (USERCLASSTYPE_*), from CoTaskMemAlloc.
    virtual HRESULT GetUserType(DWORD formOfType, LPOLESTR* name) = 0;
    // The object's size in HIMETRIC for aspect `drawAspect`.
    virtual HRESULT SetExtent(DWORD drawAspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD drawAspect, SIZEL* size) = 0;
    // Connects `sink` to the object's saves, closes and renames.
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** out) = 0;
    // OLEMISC_* bits of the object for aspect `aspect`.
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    // The container's colours (a LOGPALETTE, passed along).
    virtual HRESULT SetColorScheme(void* palette) = 0;

protected:
    ~IOleObject() = default;
};

// The save, close and rename connections of one object (IOleObject::Advise callers).
struct IOleAdviseHolder : IUnknown {
    static constexpr const IID& kIid = IID_IOleAdviseHolder;

    // E_INVALIDARG for a null sink, E_POINTER for a null cookie.
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    // OLE_E_NOCONNECTION for a cookie that names no connection.
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** out) = 0;
    // Tell every connected sink, in connection order.
    virtual HRESULT SendOnRename(IMoniker* moniker) = 0;
    virtual HRESULT SendOnSave() = 0;
    virtual HRESULT SendOnClose() = 0;

protected:
    ~IOleAdviseHolder() = default;
};

// A new, empty advise holder (one reference).
HRESULT CreateOleAdviseHolder(IOleAdviseHolder** out);
