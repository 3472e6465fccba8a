// KvPersistStorageImpl<T>: IPersistStorage for a control class T, over the walkers of
// KvPersistWalk.h: the control's stream form in the storage's stream "Contents". T provides
// what KvPersistStreamInitImpl asks for: GetPropertyMap(), GetUnknown(), GetObjectCLSID()
// and m_bRequiresSave.
//
// The control reads everything it needs during Load and keeps no storage or stream open, so
// it is always in the state HandsOffStorage asks for, and SaveCompleted has nothing to
// switch. Save writes the class into the storage as well, and a save into the storage the
// control was loaded from (`sameAsLoad`) leaves it clean.
#pragma once

#include "host/persist/KvPersistWalk.h"

template <class T>
class KvPersistStorageImpl : public IPersistStorage {
public:
    HRESULT GetClassID(CLSID* clsid) override {
        if (clsid == nullptr) {
            return E_POINTER;
        }
        *clsid = T::GetObjectCLSID();
        return S_OK;
    }
    HRESULT IsDirty() override { return Control().m_bRequiresSave ? S_OK : S_FALSE; }
    // A new control in a new storage: its initial values are saved there on Save.
    HRESULT InitNew(IStorage* storage) override { return storage == nullptr ? E_POINTER : S_OK; }
    // A failed load leaves the control as it was, dirty flag included.
    HRESULT Load(IStorage* storage) override {
        const bool wasDirty = Control().m_bRequiresSave;
        HRESULT hr = KvIPersistStorage_Load(T::GetPropertyMap(), Self(), Control().GetUnknown(),
                                            storage, KvPersistExtensionOf<T>());
        Control().m_bRequiresSave = FAILED(hr) && wasDirty;
        return hr;
    }
    HRESULT Save(IStorage* storage, BOOL sameAsLoad) override {
        HRESULT hr = KvIPersistStorage_Save(T::GetPropertyMap(), Self(), Control().GetUnknown(),
                                            storage, KvPersistExtensionOf<T>());
        if (SUCCEEDED(hr)) {
            hr = storage->SetClass(T::GetObjectCLSID());
        }
        if (SUCCEEDED(hr) && sameAsLoad) {
            Control().m_bRequiresSave = false;
        }
        return hr;
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

protected:
    ~KvPersistStorageImpl() = default;

private:
    T& Control() { return *static_cast<T*>(this); }
    void* Self() { return static_cast<typename T::_PropMapClass*>(&Control()); }
};
