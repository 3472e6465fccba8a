/*
 * Describes stdole with just the four platform interfaces and builds its ITypeLib once per
 * process, importing no other library.
 */
#include "platform/typelib/StdOleLib.h"

#include "platform/typelib/ModelTypeLib.h"
#include "platform/typelib/SharedTypeLib.h"

namespace {

// {00020430-0000-0000-C000-000000000046}, version 2.0: the published identity of stdole.
constexpr GUID kLibId{0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

TypeLibraryDesc Build() {
    // Only IFontDisp and IPictureDisp are marked dispatch-only, with no virtual table of their
    // own; IUnknown and IDispatch keep default flags.
    const InterfaceFlags dispinterface{.dispatchOnly = true};
    return {
        "stdole",
        kLibId,
        2,
        0,
        0,
        "OLE Automation",
        "",
        {},
        {
            {"IUnknown", IID_IUnknown, "", {}, "", {}},
            {"IDispatch", IID_IDispatch, "IUnknown", {}, "", {}},
            {"IFontDisp", IID_IFontDisp, "IDispatch", dispinterface, "Font Object", {}},
            {"IPictureDisp", IID_IPictureDisp, "IDispatch", dispinterface, "Picture Object", {}},
        },
        {}};
}

HRESULT BuildTypeLib(ITypeLib** library) {
    // No import is passed because both bases named here, IUnknown and IDispatch, are declared in
    // this same description.
    return ModelTypeLib::Create(StdOleLib(), nullptr, library);
}

} // namespace

const TypeLibraryDesc& StdOleLib() {
    static const TypeLibraryDesc library = Build();
    return library;
}

HRESULT StdOleTypeLib(ITypeLib** library) {
    static SharedTypeLib shared(&BuildTypeLib);
    return shared.Get(library);
}
