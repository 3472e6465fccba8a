// CComObjectCached<Base>: a class object kept in the module's cache. Its clients' references
// hold the server (while any client holds it, the module's lock count is one higher); the
// cache's own reference does not, so the server may unload while only the cache holds its
// class objects. When the module lets go (ReleaseFromCache), the object lives on for the
// clients that still hold it, still holding the server for them.
#pragma once

#include "platform/atl/CAtlModule.h"
#include "platform/atl/IAtlCachedObject.h"
#include "platform/com/Unknown.h"

#include <mutex>
#include <new>

template <class Base>
class CComObjectCached final : public Base, public IAtlCachedObject {
public:
    CComObjectCached() = default;
    CComObjectCached(const CComObjectCached&) = delete;
    CComObjectCached& operator=(const CComObjectCached&) = delete;
    ~CComObjectCached() override { this->FinalRelease(); }

    // A new object with a count of 0. Named apart from CreateInstance, which a class object's
    // IClassFactory has.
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

    // While cached, the first reference is the cache's and the server is held from the
    // second on; afterwards from the first. The count and that state change together.
    ULONG AddRef() override {
        std::lock_guard lock(transition_);
        const ULONG count = this->InternalAddRef();
        if (count == firstClientCount()) {
            AtlModuleLock();
        }
        return count;
    }
    ULONG Release() override {
        ULONG left = 0;
        {
            std::lock_guard lock(transition_);
            left = this->InternalRelease();
            if (left + 1 == firstClientCount()) {
                AtlModuleUnlock();
            }
        }
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object != nullptr && iid == IID_IAtlCachedObject) {
            *object = static_cast<IAtlCachedObject*>(this);
            AddRef();
            return S_OK;
        }
        return this->_InternalQueryInterface(iid, object);
    }

    void ReleaseFromCache() override {
        ULONG left = 0;
        {
            // The clients' references now hold the server from the first on, which they
            // already did: the module's count stays as it is.
            std::lock_guard lock(transition_);
            cached_ = false;
            left = this->InternalRelease();
        }
        if (left == 0) {
            delete this;
        }
    }

private:
    ULONG firstClientCount() const noexcept { return cached_ ? 2u : 1u; }

    std::mutex transition_;
    bool cached_ = true;
};
