// A control written against the template library's control contract, the way the
// module's controls are, with a window that paints itself blue and a picture that is green
// with a red pixel at its top left corner; counters show what the library asked of it.
#pragma once

#include "platform/atl/CComControl.h"
#include "platform/atl/CComObjectRootEx.h"
#include "platform/atl/IConnectionPointContainerImpl.h"
#include "platform/atl/IConnectionPointImpl.h"
#include "platform/atl/IDataObjectImpl.h"
#include "platform/atl/IOleControlImpl.h"
#include "platform/atl/IOleInPlaceActiveObjectImpl.h"
#include "platform/atl/IOleInPlaceObjectWindowlessImpl.h"
#include "platform/atl/IOleObjectImpl.h"
#include "platform/atl/IQuickActivateImpl.h"
#include "platform/atl/ISpecifyPropertyPagesImpl.h"
#include "platform/atl/IViewObjectExImpl.h"
#include "platform/atl/InterfaceMap.h"
#include "platform/atl/PropertyMap.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"
#include "tests/platform/atl/TestObjects.h"

#include <cairo.h>
#include <string>
#include <vector>

// Class identity that GetObjectCLSID hands to the library for this control.
inline constexpr CLSID CLSID_TestOleControl{
    0x11111111u, 0x2222u, 0x3333u, {0x44u, 0x44u, 0x55u, 0x55u, 0x55u, 0x55u, 0x55u, 0x10u}};

// The library's base templates supply the interfaces the map below exposes, while the control
// supplies only window creation, drawing and the property display, each recorded in a public
// counter or list so a test can see what the library asked for.
class CTestOleControl : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComControl<CTestOleControl>,
                        public IQuickActivateImpl<CTestOleControl>,
                        public IOleControlImpl<CTestOleControl>,
                        public IOleObjectImpl<CTestOleControl>,
                        public IOleInPlaceActiveObjectImpl<CTestOleControl>,
                        public IViewObjectExImpl<CTestOleControl>,
                        public IOleInPlaceObjectWindowlessImpl<CTestOleControl>,
                        public IDataObjectImpl<CTestOleControl>,
                        public IConnectionPointContainerImpl<CTestOleControl>,
                        public ISpecifyPropertyPagesImpl<CTestOleControl>,
                        public IPropertyNotifySinkCP<CTestOleControl> {
public:
    // The size {96, 48} goes to the CComControl base as the control's starting size.
    CTestOleControl() : CComControl<CTestOleControl>(SIZE{96, 48}) {}
    // The body runs before the window_ member is destroyed, so WM_DESTROY still reaches a live
    // handler, which clears m_hWnd.
    ~CTestOleControl() override {
        // m_hWnd is null once WM_DESTROY has run, so a window already destroyed is not destroyed
        // twice.
        if (m_hWnd != nullptr) {
            DestroyWindow(m_hWnd);
        }
    }

    static const CLSID& GetObjectCLSID() noexcept { return CLSID_TestOleControl; }

    // IViewObject2 and IViewObject are answered with the IViewObjectEx base, and IOleInPlaceObject
    // and IOleWindow with the IOleInPlaceObjectWindowless base, so one implementation serves each
    // family of interfaces.
    BEGIN_COM_MAP(CTestOleControl)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY_IID(IID_IViewObject2, IViewObjectEx)
    COM_INTERFACE_ENTRY_IID(IID_IViewObject, IViewObjectEx)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY_IID(IID_IOleInPlaceObject, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY_IID(IID_IOleWindow, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
    COM_INTERFACE_ENTRY(IOleControl)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IQuickActivate)
    COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CTestOleControl)
    CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
    END_CONNECTION_POINT_MAP()

    // The other page twice and an entry without a page: the list is each page once.
    BEGIN_PROP_MAP(CTestOleControl)
    PROP_ENTRY("Files", 48, CLSID_OtherPage)
    PROP_ENTRY("PointSize", 82, CLSID_TestPage)
    PROP_ENTRY("Average", 328, CLSID_NULL)
    PROP_ENTRY("ColorBy", 37, CLSID_OtherPage)
    END_PROP_MAP()

    HWND CreateControlWindow(HWND parent, const RECT& position) override {
        // Counted before the window exists, so a failed creation is still counted.
        ++windowsMade;
        // Width and height come from the rectangle's edges: {10, 20, 106, 68} gives a 96 by 48
        // window at (10, 20); m_hWnd is set by WM_CREATE inside this call.
        return CreateWindow(&window_, "test control", WS_VISIBLE, position.left, position.top,
                            position.right - position.left, position.bottom - position.top, parent);
    }
    HRESULT DrawControl(HDC dc, const RECT& bounds) override {
        // Every request is recorded first, including ones that then fail.
        drawnAt.push_back(bounds);
        cairo_t* cr = DcCairo(dc);
        // A device context without a cairo context, or a test that set failDrawing, gets
        // VIEW_E_DRAW with nothing drawn.
        if (cr == nullptr || failDrawing) {
            return VIEW_E_DRAW;
        }
        // Green fills the whole bounds rectangle, not the whole device context.
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_rectangle(cr, bounds.left, bounds.top, bounds.right - bounds.left,
                        bounds.bottom - bounds.top);
        cairo_fill(cr);
        // One red pixel at the bounds' top left lets a test check where the library put the
        // drawing's origin.
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, bounds.left, bounds.top, 1, 1);
        cairo_fill(cr);
        return S_OK;
    }
    // Counts the request and reports success without showing anything.
    HRESULT ShowControlProperties() override {
        ++propertiesShown;
        return S_OK;
    }

    // Public so tests can read and set them directly; failDrawing makes the next DrawControl calls
    // fail.
    int windowsMade = 0;
    int propertiesShown = 0;
    bool failDrawing = false;
    std::vector<RECT> drawnAt;

private:
    // Keeps the control's handle as a real control window does, and paints blue.
    class Window final : public WindowHandler {
    public:
        // The reference is to the control that owns this handler as its window_ member, so it
        // lives as long as the handler.
        explicit Window(CTestOleControl& control) : control_(control) {}
        LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
            switch (message) {
            case WM_CREATE:
                // Set during creation, so m_hWnd is valid before CreateWindow returns.
                control_.m_hWnd = hwnd;
                return 0;
            case WM_DESTROY:
                // Cleared so the control's destructor skips a window that is already gone.
                control_.m_hWnd = nullptr;
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                // With no cairo context the window is left unpainted, but EndPaint still closes
                // the paint.
                if (cairo_t* cr = DcCairo(BeginPaint(hwnd, &paint))) {
                    cairo_set_source_rgb(cr, 0, 0, 1);
                    cairo_paint(cr);
                }
                EndPaint(hwnd, &paint);
                return 0;
            }
            default:
                return DefWindowProc(hwnd, message, wParam, lParam);
            }
        }

    private:
        CTestOleControl& control_;
    };

    // Binding *this here only stores a reference; nothing of the control is used until the window
    // gets messages.
    Window window_{*this};
};
