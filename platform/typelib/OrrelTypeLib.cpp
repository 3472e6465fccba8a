/*
 * Builds OrrelLib's ITypeLib once per process over the imported stdole library, and gives each
 * caller its own reference.
 */
#include "platform/typelib/OrrelTypeLib.h"

#include "platform/typelib/ModelTypeLib.h"
#include "platform/typelib/OrrelLib.h"
#include "platform/typelib/SharedTypeLib.h"
#include "platform/typelib/StdOleLib.h"

namespace {

HRESULT BuildTypeLib(ITypeLib** library) {
    CComPtr<ITypeLib> stdole;
    // A failed stdole build is passed on without building OrrelLib, and the next request tries
    // again.
    if (const HRESULT hr = StdOleTypeLib(&stdole); FAILED(hr)) {
        return hr;
    }
    return ModelTypeLib::Create(OrrelLib(), stdole, library);
}

} // namespace

HRESULT OrrelTypeLib(ITypeLib** library) {
    static SharedTypeLib shared(&BuildTypeLib);
    return shared.Get(library);
}
