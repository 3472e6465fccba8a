/*
 * The mutex covers the build as well, so concurrent first callers wait for one library instead of
 * each building their own.
 */
#include "platform/typelib/SharedTypeLib.h"

HRESULT SharedTypeLib::Get(ITypeLib** library) {
    if (library == nullptr) {
        return E_POINTER;
    }
    *library = nullptr;
    std::lock_guard lock(mutex_);
    if (!library_) {
        if (const HRESULT hr = build_(&library_); FAILED(hr)) {
            return hr;
        }
    }
    return library_.CopyTo(library);
}
