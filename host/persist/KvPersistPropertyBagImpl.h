// KvPersistPropertyBagImpl<T>: IPersistPropertyBag for a control class T, over the walkers
// of KvPersistWalk.h. T provides what KvPersistStreamInitImpl asks for: GetPropertyMap(),
// GetUnknown(), GetObjectCLSID() and m_bRequiresSave.
#pragma once

#include "host/persist/KvPersistWalk.h"

template <class T>
class KvPersistPropertyBagImpl : public IPersistPropertyBag {
public:
    HRESULT GetClassID(CLSID* clsid) override {
        if (clsid == nullptr) {
            return E_POINTER;
        }
        *clsid = T::GetObjectCLSID();
        return S_OK;
    }
    // A new control already holds its initial values.
    HRESULT InitNew() override { return S_OK; }
    // A failed load leaves the control as it was, dirty flag included.
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override {
        const bool wasDirty = Control().m_bRequiresSave;
        HRESULT hr = KvIPersistPropertyBag_Load(T::GetPropertyMap(), Self(), Control().GetUnknown(),
                                                bag, log, KvPersistExtensionOf<T>());
        Control().m_bRequiresSave = FAILED(hr) && wasDirty;
        return hr;
    }
    // Every property of the map is saved, whatever `saveAllProperties` says: a bag that
    // lacks one would leave a loading control at whatever value it had.
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL) override {
        HRESULT hr = KvIPersistPropertyBag_Save(T::GetPropertyMap(), Self(), Control().GetUnknown(),
                                                bag, KvPersistExtensionOf<T>());
        if (SUCCEEDED(hr) && clearDirty) {
            Control().m_bRequiresSave = false;
        }
        return hr;
    }

protected:
    ~KvPersistPropertyBagImpl() = default;

private:
    T& Control() { return *static_cast<T*>(this); }
    void* Self() { return static_cast<typename T::_PropMapClass*>(&Control()); }
};
