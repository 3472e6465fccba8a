// KvPersistStreamInitImpl<T>: IPersistStreamInit for a control class T, over the walkers of
// KvPersistWalk.h. T provides its property map (static GetPropertyMap(), declared with
// BEGIN_PROP_MAP), GetUnknown(), its CLSID (static GetObjectCLSID(), from CComCoClass) and
// the flag of unsaved changes, a member m_bRequiresSave (a bool) that its puts set.
#pragma once

#include "host/persist/KvPersistWalk.h"

template <class T>
class KvPersistStreamInitImpl : public IPersistStreamInit {
public:
    HRESULT GetClassID(CLSID* clsid) override {
        if (clsid == nullptr) {
            return E_POINTER;
        }
        *clsid = T::GetObjectCLSID();
        return S_OK;
    }
    HRESULT IsDirty() override { return Control().m_bRequiresSave ? S_OK : S_FALSE; }
    // A failed load leaves the control as it was, dirty flag included.
    HRESULT Load(IStream* stream) override {
        const bool wasDirty = Control().m_bRequiresSave;
        HRESULT hr = KvIPersistStreamInit_Load(T::GetPropertyMap(), Self(), Control().GetUnknown(),
                                               stream, KvPersistExtensionOf<T>());
        Control().m_bRequiresSave = FAILED(hr) && wasDirty;
        return hr;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        HRESULT hr = KvIPersistStreamInit_Save(T::GetPropertyMap(), Self(), Control().GetUnknown(),
                                               stream, KvPersistExtensionOf<T>());
        if (SUCCEEDED(hr) && clearDirty) {
            Control().m_bRequiresSave = false;
        }
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
        return KvIPersistStreamInit_GetSizeMax(T::GetPropertyMap(), Self(), Control().GetUnknown(),
                                               size, KvPersistExtensionOf<T>());
    }
    // A new control already holds its initial values.
    HRESULT InitNew() override { return S_OK; }

protected:
    ~KvPersistStreamInitImpl() = default;

private:
    T& Control() { return *static_cast<T*>(this); }
    // The object the map's data entries read and write: the class that declared the map.
    void* Self() { return static_cast<typename T::_PropMapClass*>(&Control()); }
};
