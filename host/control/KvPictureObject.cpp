/*
 * Implements the picture object scripts receive: a held KvImage exposed through IDispatch as
 * Width, Height and SaveAsPng. Its interface description is built here rather than taken from
 * OrrelLib. A type library of its own, built from that description and the standard OLE library,
 * backs GetTypeInfo. SaveAsPng maps a restricted object's path through KvDataFolder for writing,
 * and WritePng checks the image and the name before KvPicture writes the file. KvError and
 * allocation failures become error information that names the control's class.
 */
#include "host/control/KvPictureObject.h"

#include "host/base/KvError.h"
#include "host/control/KvDataFolder.h"
#include "host/draw/KvPicture.h"
#include "host/text/KvReportException.h"
#include "platform/atl/CComTypeInfoHolder.h"
#include "platform/typelib/Dispatcher.h"
#include "platform/typelib/ModelTypeLib.h"
#include "platform/typelib/SharedTypeLib.h"
#include "platform/typelib/StdOleLib.h"

#include <new>

namespace {

using P = KvPictureObject;

// The dispids 1, 2 and 3 must match the member ids in description(), since the Dispatcher pairs
// bindings with members by id.
constexpr DispatchBinding kBindings[] = {
    BindGet<&P::get_Width>(1),
    BindGet<&P::get_Height>(2),
    BindMethod<&P::SaveAsPng>(3),
};

// The picture's members as scripts see them; not part of OrrelLib, since the picture
// stands in for the platform's picture object.
const InterfaceDesc& description() {
    // The lambda runs once, on first use, and every later call shares the same description.
    static const InterfaceDesc iface = [] {
        const TypeDesc longOut{TypeKind::Long, {}, 1};
        const TypeDesc bstrType{TypeKind::Bstr, {}, 0};
        InterfaceDesc d;
        d.name = "IKvPictureDisp";
        d.iid = IID_IKvPictureDisp;
        d.base = "IDispatch";
        d.flags = {.dual = true, .nonextensible = true, .oleautomation = true};
        d.members = {
            {"Width",
             1,
             MemberKind::PropGet,
             {{"pVal", longOut, kParamOut | kParamRetval}},
             "Width in pixels"},
            {"Height",
             2,
             MemberKind::PropGet,
             {{"pVal", longOut, kParamOut | kParamRetval}},
             "Height in pixels"},
            {"SaveAsPng",
             3,
             MemberKind::Method,
             {{"path", bstrType, kParamIn}},
             "Save the picture as a PNG file"},
        };
        return d;
    }();
    return iface;
}

// {E4B9D4F8-91BF-4907-A761-D87B923CAA24}
constexpr GUID kPictureLibId{
    0xE4B9D4F8u, 0x91BFu, 0x4907u, {0xA7u, 0x61u, 0xD8u, 0x7Bu, 0x92u, 0x3Cu, 0xAAu, 0x24u}};

// The standard OLE library is fetched first; if that fails, its HRESULT is answered and no library
// is built.
HRESULT BuildPictureTypeLib(ITypeLib** library) {
    CComPtr<ITypeLib> stdole;
    if (const HRESULT hr = StdOleTypeLib(&stdole); FAILED(hr)) {
        return hr;
    }
    TypeLibraryDesc picture{"KvPictureLib",
                            kPictureLibId,
                            1,
                            0,
                            0,
                            "Orrel picture object",
                            "",
                            {},
                            {description()},
                            {}};
    return ModelTypeLib::Create(std::move(picture), stdole, library);
}

// The picture's interface as type information: a library of its own, so that its type
// information has a containing library like any other.
HRESULT PictureTypeLib(ITypeLib** library) {
    // The static SharedTypeLib is made once with the builder, and each call asks it for the
    // library.
    static SharedTypeLib shared(&BuildPictureTypeLib);
    return shared.Get(library);
}

} // namespace

KvPictureObject::KvPictureObject(KvImage image, bool restricted, const CLSID& clsid)
    : image_(std::move(image)), restricted_(restricted), clsid_(clsid) {}

// The new picture starts with one reference, which passes to the caller; nothrow new turns an
// allocation failure into E_OUTOFMEMORY.
HRESULT KvPictureObject::Create(KvImage image, bool restricted, const CLSID& clsid,
                                IKvPictureDisp** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = new (std::nothrow) KvPictureObject(std::move(image), restricted, clsid);
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT KvPictureObject::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // All three identities answer the same pointer, and each success adds a reference.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKvPictureDisp) {
        *object = static_cast<IKvPictureDisp*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG KvPictureObject::AddRef() {
    return ++refs_;
}

ULONG KvPictureObject::Release() {
    // Only the call that brings the atomic count to zero deletes the object.
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT KvPictureObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 1;
    return S_OK;
}

HRESULT KvPictureObject::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
    // The holder takes its type information from this file's own picture library, not from
    // OrrelLib.
    static CComTypeInfoHolder holder(IID_IKvPictureDisp, &PictureTypeLib);
    return holder.GetTypeInfo(index, lcid, info);
}

HRESULT KvPictureObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return Dispatcher(description(), kBindings, *this).GetIDsOfNames(names, count, ids);
}

HRESULT KvPictureObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    return Dispatcher(description(), kBindings, *this)
        .Invoke(id, flags, params, result, exception, argError);
}

HRESULT KvPictureObject::get_Width(LONG* width) {
    if (width == nullptr) {
        return E_POINTER;
    }
    *width = image_.width;
    return S_OK;
}

HRESULT KvPictureObject::get_Height(LONG* height) {
    if (height == nullptr) {
        return E_POINTER;
    }
    *height = image_.height;
    return S_OK;
}

HRESULT KvPictureObject::SaveAsPng(BSTR path) {
    // KvError and bad_alloc become HRESULTs with error information; other exception types are not
    // caught here.
    try {
        const std::string given = BstrToUtf8(path);
        // For a restricted object, Resolve runs while the argument is evaluated, before WritePng's
        // own checks. So a bad name is refused even when the image is empty, and an empty name is
        // refused there. Use::Write skips the single-name check.
        WritePng(image_,
                 restricted_ ? KvDataFolder::Resolve(given, KvDataFolder::Use::Write) : given);
        return S_OK;
    } catch (const KvError& error) {
        return KvReportException(clsid_, IID_IKvPictureDisp, error);
    } catch (const std::bad_alloc&) {
        return KvReportError(clsid_, IID_IKvPictureDisp, E_OUTOFMEMORY, "Out of memory");
    }
}

void KvPictureObject::WritePng(const KvImage& image, const std::string& path) {
    // Width 4 and height 3 need exactly 12 pixels, and 11 or 13 throws "The picture is empty", as
    // does a zero or negative size. The cast to size_t comes only after the sizes pass as
    // positive.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        throw KvError::FromResource(8600, "?The picture is empty", "Pict");
    }
    // Only an unrestricted object can reach this with an empty path, since Resolve refuses an
    // empty name first.
    if (path.empty()) {
        throw KvError::FromResource(8601, "?A picture needs a file name", "Pict");
    }
    KvPicture::WritePng(image, path);
}
