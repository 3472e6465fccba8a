// IConnectionPointContainerImpl<T>: lets clients find the connection points of T, which
// lists them in its connection point map:
//
//     BEGIN_CONNECTION_POINT_MAP(CScatter)
//         CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
//     END_CONNECTION_POINT_MAP()
//
// Each entry names a base IConnectionPointImpl<T, &IID> of T.
#pragma once

#include "platform/atl/AtlConnection.h"
#include "platform/atl/CComConnectionPoint.h"
#include "platform/atl/IConnectionPointImpl.h"
#include "platform/com/ConnectionPoint.h"

#include <memory>

// One entry per CONNECTION_POINT_ENTRY, in the order written, inside a static constexpr array that
// the end entry closes.
struct AtlConnectionMapEntry {
    // Null in the entry that ends the map.
    const IID* iid;
    // The point of the map's class `self`.
    CComConnectionPoint* (*point)(void* self);
};

// The macro opens a static function and its array, and switches access to public. _CPMapClass lets
// each entry's lambda name the class without repeating it.
#define BEGIN_CONNECTION_POINT_MAP(x)                                                              \
public:                                                                                            \
    using _CPMapClass = x;                                                                         \
    static const AtlConnectionMapEntry* _GetConnMap() noexcept {                                   \
        static constexpr AtlConnectionMapEntry map[] = {

// A captureless lambda converts to the function pointer. It casts self to the class, then to its
// IConnectionPointImpl base for this IID, so naming an IID without that base does not compile.
// With IID_IPropertyNotifySink it reaches IPropertyNotifySinkCP<T>'s point.
#define CONNECTION_POINT_ENTRY(iid)                                                                \
    {&(iid), [](void* self) -> CComConnectionPoint* {                                              \
         return &static_cast<IConnectionPointImpl<_CPMapClass, &(iid)>*>(                          \
                     static_cast<_CPMapClass*>(self))                                              \
                     ->ConnectionPoint();                                                          \
     }},

// Closes the array, the initializer, the statement and the function that
// BEGIN_CONNECTION_POINT_MAP opened.
#define END_CONNECTION_POINT_MAP()                                                                 \
    { nullptr, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    return map;                                                                                    \
    }

template <class T>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        // A linear walk that stops at the null IID. With duplicate entries the first one wins.
        for (const AtlConnectionMapEntry* entry = T::_GetConnMap(); entry->iid != nullptr;
             ++entry) {
            if (*entry->iid == iid) {
                CComConnectionPoint* point = entry->point(static_cast<T*>(this));
                // The point lives inside the object. The caller gets a reference of its own,
                // counted on the point.
                point->AddRef();
                *out = point;
                return S_OK;
            }
        }
        // Returned when no entry has the asked IID.
        return CONNECT_E_NOCONNECTION;
    }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        // The points are listed now, in map order, and the enumerator walks that list from its
        // start.
        auto points = std::make_shared<CComEnumConnectionPoints::Items>();
        for (const AtlConnectionMapEntry* entry = T::_GetConnMap(); entry->iid != nullptr;
             ++entry) {
            points->push_back(entry->point(static_cast<T*>(this)));
        }
        return CComEnumConnectionPoints::Create(std::move(points), 0, out);
    }

protected:
    // Protected and non-virtual, so nothing deletes the object through this base.
    ~IConnectionPointContainerImpl() = default;
};
