// CComTypeInfoHolder: the type information of one type of a type library (an interface by
// its IID, a class by its CLSID), fetched from the library on first use and then kept. A
// class's IDispatch answers GetTypeInfo with it and resolves names through it, with a cache
// of the names resolved before. One holder serves every object of a class, on any thread.
//
// The holder only calls the function that gives the library, so this layer does not depend
// on where a library comes from (OrrelTypeLib, for the module's own).
//
// It offers no Invoke: type information calls an object through the object's own IDispatch,
// so an IDispatch that invoked through it would call itself.
#pragma once

#include "platform/com/TypeLib.h"

#include <map>
#include <mutex>
#include <string>

class CComTypeInfoHolder {
public:
    // Gives the library, with one reference for the caller.
    using LibraryLoader = HRESULT (*)(ITypeLib** library);

    CComTypeInfoHolder(const GUID& guid, LibraryLoader loadLibrary) noexcept
        : guid_(guid), loadLibrary_(loadLibrary) {}
    CComTypeInfoHolder(const CComTypeInfoHolder&) = delete;
    CComTypeInfoHolder& operator=(const CComTypeInfoHolder&) = delete;

    // The type information, with one reference for the caller; a failure to load it is
    // returned (and tried again on the next call).
    HRESULT GetTI(ITypeInfo** info);
    // IDispatch::GetTypeInfo: index 0 is the one type information there is.
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info);
    // IDispatch::GetIDsOfNames through the type information: names[0] a member, names[1..]
    // its parameters. A single name resolved before is answered from the cache.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids);

private:
    // Names compare without regard to ASCII case.
    static std::u16string key(LPCOLESTR name);

    GUID guid_;
    LibraryLoader loadLibrary_;
    std::mutex mutex_;
    CComPtr<ITypeInfo> info_;
    std::map<std::u16string, DISPID> ids_;
};
