// A container for tests that embeds a control the way a host does: a top-level window the
// control's window goes into, a client site that is also the in-place site, the control
// site and the ambient properties, a frame that takes the UI-active object, and sinks that
// record what the control tells them. Every object lives in the test and counts its
// references, so a test can check that the control lets go of what it was given. The
// container's pictures (an image with a device context to draw into, and a PNG a control
// handed over, decoded) are here too.
#pragma once

#include "platform/com/ConnectionPoint.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/OleControl.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

// A plain window that the control's window is a child of.
class TestContainerWindow final : public WindowHandler {
public:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

// Takes the UI-active object and records the border space asked for.
class TestFrame final : public IOleInPlaceFrame {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IOleInPlaceUIWindow ||
            iid == IID_IOleInPlaceFrame) {
            *object = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    HRESULT GetWindow(HWND* window) override {
        *window = hwnd;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT GetBorder(RECT*) override { return E_NOTIMPL; }
    HRESULT RequestBorderSpace(const BORDERWIDTHS*) override { return S_OK; }
    HRESULT SetBorderSpace(const BORDERWIDTHS* widths) override {
        calls.push_back(widths == nullptr ? "no border space" : "border space");
        return S_OK;
    }
    HRESULT SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
        active = object;
        calls.push_back(object == nullptr ? "inactive" : "active");
        return S_OK;
    }
    HRESULT InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return E_NOTIMPL; }
    HRESULT SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT RemoveMenus(HMENU) override { return S_OK; }
    HRESULT SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }

    ULONG refs = 0;
    HWND hwnd = nullptr;
    CComPtr<IOleInPlaceActiveObject> active;
    std::vector<std::string> calls;
};

// The client site, in-place site and control site in one, with the ambient properties.
class TestSite final : public IOleClientSite,
                       public IOleInPlaceSite,
                       public IOleControlSite,
                       public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
            *object = static_cast<IOleClientSite*>(this);
        } else if (inPlace && (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)) {
            *object = static_cast<IOleInPlaceSite*>(this);
        } else if (controlSite && iid == IID_IOleControlSite) {
            *object = static_cast<IOleControlSite*>(this);
        } else if (ambient && iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
        }
        if (*object == nullptr) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    // ---- IOleClientSite ----
    HRESULT SaveObject() override {
        calls.push_back("save");
        return saveResult;
    }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainer(IOleContainer** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override {
        calls.push_back("show");
        return S_OK;
    }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // ---- IOleInPlaceSite ----
    HRESULT GetWindow(HWND* window) override {
        *window = hwnd;
        return hwnd != nullptr ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return canActivate ? S_OK : S_FALSE; }
    HRESULT OnInPlaceActivate() override {
        calls.push_back("in place");
        return S_OK;
    }
    HRESULT OnUIActivate() override {
        calls.push_back("ui");
        return S_OK;
    }
    HRESULT GetWindowContext(IOleInPlaceFrame** frameOut, IOleInPlaceUIWindow** document,
                             RECT* positionOut, RECT* clipOut, OLEINPLACEFRAMEINFO* info) override {
        *frameOut = frame;
        if (frame != nullptr) {
            frame->AddRef();
        }
        *document = nullptr;
        *positionOut = position;
        *clipOut = clip;
        info->fMDIApp = FALSE;
        info->hwndFrame = hwnd;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT Scroll(SIZE) override { return S_OK; }
    HRESULT OnUIDeactivate(BOOL) override {
        calls.push_back("ui off");
        return S_OK;
    }
    HRESULT OnInPlaceDeactivate() override {
        calls.push_back("in place off");
        return S_OK;
    }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    HRESULT OnPosRectChange(const RECT*) override { return S_OK; }

    // ---- IOleControlSite ----
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IDispatch** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL gotFocus) override {
        calls.push_back(gotFocus ? "focus" : "focus lost");
        return S_OK;
    }
    HRESULT ShowPropertyFrame() override {
        calls.push_back("property frame");
        return propertyFrameResult;
    }

    // ---- IDispatch: the ambient properties ----
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        if (id != DISPID_AMBIENT_USERMODE) {
            return DISP_E_MEMBERNOTFOUND;
        }
        result->vt = VT_BOOL;
        result->boolVal = userMode ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    ULONG refs = 0;
    HWND hwnd = nullptr;
    IOleInPlaceFrame* frame = nullptr;
    RECT position{10, 20, 210, 170};
    RECT clip{0, 0, 400, 300};
    // Which of its faces the site shows, and what it answers.
    bool inPlace = true;
    bool controlSite = true;
    bool ambient = true;
    bool canActivate = true;
    bool userMode = true;
    HRESULT saveResult = S_OK;
    HRESULT propertyFrameResult = E_NOTIMPL;
    std::vector<std::string> calls;
};

// Records view, data, save and close notices.
class RecordingAdviseSink final : public IAdviseSink {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IAdviseSink) {
            *object = static_cast<IAdviseSink*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    void OnDataChange(FORMATETC*, STGMEDIUM* medium) override {
        std::vector<BYTE> bytes;
        if (medium->tymed == TYMED_ISTREAM) {
            MemoryStream::Contents(medium->pstm, bytes);
        }
        dataChanges.push_back(bytes.size());
    }
    void OnViewChange(DWORD, LONG) override { ++viewChanges; }
    void OnRename(IMoniker*) override {}
    void OnSave() override { ++saves; }
    void OnClose() override { ++closes; }

    ULONG refs = 0;
    int viewChanges = 0;
    int saves = 0;
    int closes = 0;
    // The size of the data each data notice carried (0: none).
    std::vector<std::size_t> dataChanges;
};

// Records the properties a control says changed.
class RecordingPropertySink final : public IPropertyNotifySink {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IPropertyNotifySink) {
            *object = static_cast<IPropertyNotifySink*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT OnChanged(DISPID id) override {
        changed.push_back(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }

    ULONG refs = 0;
    std::vector<DISPID> changed;
};

// The whole container: a 400 x 300 window with the site placing the control at
// (10, 20)-(210, 170) in it.
class TestContainer {
public:
    TestContainer() {
        hwnd = CreateWindow(&window, "test container", WS_VISIBLE, 0, 0, 400, 300);
        site.hwnd = hwnd;
        site.frame = &frame;
        frame.hwnd = hwnd;
    }
    ~TestContainer() {
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
    }
    TestContainer(const TestContainer&) = delete;
    TestContainer& operator=(const TestContainer&) = delete;

    // The container's IOleClientSite.
    IOleClientSite* ClientSite() { return &site; }

    TestContainerWindow window;
    HWND hwnd = nullptr;
    TestFrame frame;
    TestSite site;
    RecordingAdviseSink sink;
    RecordingPropertySink propertySink;
};

// An image of the container's, white, with a device context a control draws into.
class ContainerImage {
public:
    ContainerImage(int width, int height)
        : image_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr_(cairo_create(image_)), dc_(CreateCairoDC(cr_)) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    // The picture a control handed over as PNG bytes in a stream (an error surface when the
    // bytes are no PNG).
    explicit ContainerImage(IStream* png) : image_(decode(png)), cr_(cairo_create(image_)) {}
    ~ContainerImage() {
        if (dc_ != nullptr) {
            DeleteDC(dc_);
        }
        cairo_destroy(cr_);
        cairo_surface_destroy(image_);
    }
    ContainerImage(const ContainerImage&) = delete;
    ContainerImage& operator=(const ContainerImage&) = delete;

    HDC dc() const { return dc_; }
    bool Valid() const { return cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(image_); }
    int Height() const { return cairo_image_surface_get_height(image_); }
    // The premultiplied ARGB value at (x, y).
    std::uint32_t Pixel(int x, int y) const {
        cairo_surface_flush(image_);
        std::uint32_t pixel = 0;
        std::memcpy(&pixel,
                    cairo_image_surface_get_data(image_) +
                        y * cairo_image_surface_get_stride(image_) + x * 4,
                    4);
        return pixel;
    }

private:
    static cairo_surface_t* decode(IStream* png) {
        std::vector<BYTE> bytes;
        MemoryStream::Contents(png, bytes);
        struct Reader {
            const std::vector<BYTE>& bytes;
            std::size_t at = 0;
        } reader{bytes};
        return cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                auto* r = static_cast<Reader*>(closure);
                if (r->bytes.size() - r->at < length) {
                    return CAIRO_STATUS_READ_ERROR;
                }
                std::memcpy(data, r->bytes.data() + r->at, length);
                r->at += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader);
    }

    cairo_surface_t* image_;
    cairo_t* cr_;
    HDC dc_ = nullptr;
};

// The interfaces of `iids` that `object` does not answer, each as its GUID text.
inline std::vector<std::string> MissingInterfaces(IUnknown* object,
                                                  std::span<const IID* const> iids) {
    std::vector<std::string> missing;
    for (const IID* iid : iids) {
        CComPtr<IUnknown> found;
        if (object->QueryInterface(*iid, reinterpret_cast<void**>(&found)) != S_OK) {
            missing.push_back(iid->ToString());
        }
    }
    return missing;
}
