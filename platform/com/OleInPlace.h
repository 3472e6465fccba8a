// In-place activation: an embedded object that runs inside its container's window. The
// container's site (IOleInPlaceSite) gives the parent window and the object's place in it;
// the object (IOleInPlaceObject, its windowless form, IOleInPlaceActiveObject) makes its
// window there, follows the place as the container moves it, and tears the window down
// when the container deactivates it. The frame and document windows (IOleInPlaceFrame,
// IOleInPlaceUIWindow) take the active object and border space while it is UI active.
//
// Menus merged into a container's menu bar and accelerator tables belong to containers
// with menu bars and keyboard shortcuts of their own; our hosts have neither, so their
// handles are opaque and only passed along.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win/WinDefs.h"

struct HACCEL__;
struct HOLEMENU__;
using HACCEL = HACCEL__*;
using HOLEMENU = HOLEMENU__*;

// Drag and drop targets of windowless objects (passed along).
struct IDropTarget;

// Border space a frame lends an active object: widths at the left, top, right and bottom.
using BORDERWIDTHS = RECT;

// The widths of the six groups of a merged menu bar.
struct OLEMENUGROUPWIDTHS {
    LONG width[6];
};

// What GetWindowContext tells of the frame an object is active in.
struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    HACCEL haccel;
    UINT cAccelEntries;
};

struct IOleWindow : IUnknown {
    static constexpr const IID& kIid = IID_IOleWindow;

    // The window of this object (E_FAIL when it has none now).
    virtual HRESULT GetWindow(HWND* window) = 0;
    // Enters or leaves context-help mode.
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;

protected:
    ~IOleWindow() = default;
};

struct IOleInPlaceObject : IOleWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceObject;

    // Ends in-place activity: the object's window goes.
    virtual HRESULT InPlaceDeactivate() = 0;
    // Ends UI activity (menus, border space, focus); the object stays in place.
    virtual HRESULT UIDeactivate() = 0;
    // The object's place (`position`) and the visible part (`clip`) in the parent window's
    // client area, in pixels.
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;

protected:
    ~IOleInPlaceObject() = default;
};

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    static constexpr const IID& kIid = IID_IOleInPlaceObjectWindowless;

    // A window message the container dispatches to the object; S_FALSE when the object
    // left it unhandled.
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                    LRESULT* result) = 0;
    virtual HRESULT GetDropTarget(IDropTarget** out) = 0;

protected:
    ~IOleInPlaceObjectWindowless() = default;
};

struct IOleInPlaceUIWindow;

struct IOleInPlaceActiveObject : IOleWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceActiveObject;

    // Gives the object the first look at a keystroke; S_FALSE when it did not take it.
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window,
                                 BOOL frameWindow) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;

protected:
    ~IOleInPlaceActiveObject() = default;
};

struct IOleInPlaceUIWindow : IOleWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceUIWindow;

    virtual HRESULT GetBorder(RECT* border) = 0;
    virtual HRESULT RequestBorderSpace(const BORDERWIDTHS* widths) = 0;
    // Null widths: the object needs no border space, the window keeps its tools.
    virtual HRESULT SetBorderSpace(const BORDERWIDTHS* widths) = 0;
    // The UI-active object (null: none), and its name for the window's title.
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) = 0;

protected:
    ~IOleInPlaceUIWindow() = default;
};

struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceFrame;

    virtual HRESULT InsertMenus(HMENU shared, OLEMENUGROUPWIDTHS* widths) = 0;
    virtual HRESULT SetMenu(HMENU shared, HOLEMENU descriptor, HWND activeObject) = 0;
    virtual HRESULT RemoveMenus(HMENU shared) = 0;
    virtual HRESULT SetStatusText(LPCOLESTR text) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, WORD id) = 0;

protected:
    ~IOleInPlaceFrame() = default;
};

struct IOleInPlaceSite : IOleWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceSite;

    // S_OK when the object may go active in place now, S_FALSE when not.
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // The frame and document windows (each with a reference, or null), the object's place
    // and its visible part in the site's window (pixels), and the frame's details.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                     RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* info) = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    // The object asks for a new place; the site answers with SetObjectRects.
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;

protected:
    ~IOleInPlaceSite() = default;
};
