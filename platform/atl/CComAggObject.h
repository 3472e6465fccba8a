// CComAggObject<Base>: an object made to be aggregated. The outer object keeps this
// object's own, non-delegating IUnknown (the only pointer that counts this object's
// references and answers its interfaces); every other interface is the contained part's,
// which delegates identity and counting to the outer object.
#pragma once

#include "platform/atl/CAtlModule.h"
#include "platform/atl/CComContainedObject.h"
#include "platform/atl/CComObject.h"
#include "platform/atl/CComObjectRootEx.h"
#include "platform/com/Unknown.h"

#include <new>

template <class Base>
class CComAggObject final : public IUnknown, public CComObjectRootEx<typename Base::_ThreadModel> {
public:
    explicit CComAggObject(IUnknown* outer) : m_contained(outer) { AtlModuleLock(); }
    CComAggObject(const CComAggObject&) = delete;
    CComAggObject& operator=(const CComAggObject&) = delete;
    ~CComAggObject() override {
        this->m_dwRef = kAtlDestroyingCount;
        m_contained.FinalRelease();
        AtlModuleUnlock();
    }

    // A new object aggregated by `outer` (not null), with a count of 0.
    static HRESULT CreateInstance(IUnknown* outer, CComAggObject** object) noexcept {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer == nullptr) {
            return E_INVALIDARG;
        }
        auto* made = new (std::nothrow) CComAggObject(outer);
        if (made == nullptr) {
            return E_OUTOFMEMORY;
        }
        made->InternalAddRef();
        const HRESULT hr = made->m_contained.FinalConstruct();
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
    // IUnknown is this object itself; the other interfaces are the contained part's, whose
    // AddRef counts on the outer object.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, object);
    }

    CComContainedObject<Base> m_contained;
};
