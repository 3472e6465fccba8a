// IProvideClassInfo2Impl<&CLSID, &IID_source, &LoadLibrary>: tells a host which class of a
// type library the object is (GetClassInfo: the class's TKIND_COCLASS type information from
// the library LoadLibrary gives) and the IID of the interface it fires its events through
// (GetGUID; pass nullptr for a class without one). The class lists both interfaces in its
// COM map:
//
//     COM_INTERFACE_ENTRY(IProvideClassInfo2)
//     COM_INTERFACE_ENTRY(IProvideClassInfo)
#pragma once

#include "platform/atl/CComTypeInfoHolder.h"
#include "platform/com/ProvideClassInfo.h"

template <const CLSID* pclsid, const IID* psrcid, CComTypeInfoHolder::LibraryLoader loadLibrary>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
    HRESULT GetClassInfo(ITypeInfo** info) override {
        if (info == nullptr) {
            return E_POINTER;
        }
        return ClassTypeInfo().GetTI(info);
    }

    // E_INVALIDARG for a kind other than GUIDKIND_DEFAULT_SOURCE_DISP_IID; E_FAIL when the
    // class has no source interface.
    HRESULT GetGUID(DWORD kind, GUID* guid) override {
        if (guid == nullptr) {
            return E_POINTER;
        }
        *guid = GUID_NULL;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
            return E_INVALIDARG;
        }
        const IID* source = psrcid;
        if (source == nullptr) {
            return E_FAIL;
        }
        *guid = *source;
        return S_OK;
    }

protected:
    ~IProvideClassInfo2Impl() = default;

private:
    // The class's type information, shared by every object of the class.
    static CComTypeInfoHolder& ClassTypeInfo() {
        static CComTypeInfoHolder holder(*pclsid, loadLibrary);
        return holder;
    }
};
