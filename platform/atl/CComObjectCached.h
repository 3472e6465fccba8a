// CComObjectCached<Base>: a class object kept in the module's cache. The cache's own
// reference does not hold the server; every further reference, a client's, does, so the
// server may unload while only the cache holds its class objects.
#pragma once

#include "platform/atl/CAtlModule.h"
#include "platform/com/Unknown.h"

#include <new>

template <class Base>
class CComObjectCached final : public Base {
public:
    CComObjectCached() = default;
    CComObjectCached(const CComObjectCached&) = delete;
    CComObjectCached& operator=(const CComObjectCached&) = delete;
    ~CComObjectCached() override { this->FinalRelease(); }

    // Named apart from CreateInstance, which a class object's IClassFactory has.
    static HRESULT CreateCached(CComObjectCached** object) noexcept {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        auto* made = new (std::nothrow) CComObjectCached();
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

    ULONG AddRef() override {
        const ULONG count = this->InternalAddRef();
        if (count == 2) {
            AtlModuleLock();
        }
        return count;
    }
    ULONG Release() override {
        const ULONG left = this->InternalRelease();
        if (left == 0) {
            delete this;
        } else if (left == 1) {
            AtlModuleUnlock();
        }
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return this->_InternalQueryInterface(iid, object);
    }
};
