// CComObject<Base>: a creatable object. Base is a class with a COM map (its interfaces, a
// CComObjectRootEx root); CComObject adds the IUnknown members over that map, counts the
// object in the module while it lives, and deletes it when its count reaches 0.
#pragma once

#include "platform/atl/CAtlModule.h"
#include "platform/com/Unknown.h"

#include <new>

// A count the object is given while it is destroyed, so that FinalRelease may take and drop
// references to itself without destroying it a second time.
inline constexpr ULONG kAtlDestroyingCount = 0x40000000u;

template <class Base>
class CComObject final : public Base {
public:
    CComObject() { AtlModuleLock(); }
    CComObject(const CComObject&) = delete;
    CComObject& operator=(const CComObject&) = delete;
    ~CComObject() override {
        this->m_dwRef = kAtlDestroyingCount;
        this->FinalRelease();
        AtlModuleUnlock();
    }

    // A new object with a count of 0, FinalConstruct run; on failure *object is null.
    static HRESULT CreateInstance(CComObject** object) noexcept {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        auto* made = new (std::nothrow) CComObject();
        if (made == nullptr) {
            return E_OUTOFMEMORY;
        }
        made->InternalAddRef();
        const HRESULT hr = made->FinalConstruct();
        made->InternalRelease();
        if (FAILED(hr)) {
            delete made;
            return hr;
        }
        *object = made;
        return S_OK;
    }

    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override {
        const ULONG left = this->InternalRelease();
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return this->_InternalQueryInterface(iid, object);
    }
};
