// Creators: the functions a class table and a class factory make objects with.
// CComCreator<T> makes one T (a CComObject, CComAggObject or cached class object) and asks it
// for the interface wanted; CComCreator2 picks the plain or the aggregating creator by
// whether there is an outer object; CComFailCreator refuses; CComClassFactoryCreator makes a
// class object that creates through a given creator.
#pragma once

#include "platform/atl/AtlObjectMap.h"
#include "platform/atl/CComObjectCached.h"
#include "platform/com/Unknown.h"

namespace atl_detail {

// Hands the caller interface `iid` of a new object whose count is 0; an object that has no
// such interface is destroyed.
template <class T>
HRESULT QueryNew(T* made, REFIID iid, void** object) {
    made->AddRef();
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

} // namespace atl_detail

template <class T>
class CComCreator {
public:
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        T* made = nullptr;
        HRESULT hr = S_OK;
        if constexpr (requires { T::CreateInstance(outer, &made); }) {
            hr = T::CreateInstance(outer, &made);
        } else {
            hr = T::CreateInstance(&made);
        }
        if (FAILED(hr)) {
            return hr;
        }
        return atl_detail::QueryNew(made, iid, object);
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT CreateInstance(IUnknown*, REFIID, void** object) {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        return hr;
    }
};

// Plain is used without an outer object, Aggregated with one; an aggregated object can only
// be asked for its IUnknown (the outer object must keep the non-delegating one).
template <class Plain, class Aggregated>
class CComCreator2 {
public:
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer == nullptr) {
            return Plain::CreateInstance(nullptr, iid, object);
        }
        if (iid != IID_IUnknown) {
            return CLASS_E_NOAGGREGATION;
        }
        return Aggregated::CreateInstance(outer, iid, object);
    }
};

// Makes the class object of a class: a cached Factory (a class with SetCreator) creating
// through `createInstance`.
template <class Factory>
class CComClassFactoryCreator {
public:
    static HRESULT CreateInstance(AtlCreatorFunc* createInstance, REFIID iid, void** object) {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        CComObjectCached<Factory>* made = nullptr;
        const HRESULT hr = CComObjectCached<Factory>::CreateCached(&made);
        if (FAILED(hr)) {
            return hr;
        }
        made->SetCreator(createInstance);
        return atl_detail::QueryNew(made, iid, object);
    }
};
