// The interface map of an object: the table QueryInterface walks, in order, to find the
// interface asked for. A class declares it between BEGIN_COM_MAP(Class) and END_COM_MAP():
//
//     BEGIN_COM_MAP(CScatter)
//         COM_INTERFACE_ENTRY(IKvScatterPlot2)          // the interface of that type
//         COM_INTERFACE_ENTRY_IID(IID_IKvView, IKvView3) // another IID on the same part
//         COM_INTERFACE_ENTRY2(IDispatch, IKvScatterPlot2) // IDispatch through that interface
//         COM_INTERFACE_ENTRY_AGGREGATE(IID_IFoo, m_inner) // asked of an aggregated object
//         COM_INTERFACE_ENTRY_CHAIN(CBase)               // the map of a base class
//     END_COM_MAP()
//
// IUnknown answers the first entry (the first plain one, if the map starts with an aggregated
// or chained entry), so it is the same pointer whichever interface it is asked through: the
// object's identity. END_COM_MAP leaves QueryInterface, AddRef and Release
// pure: the class is completed by CComObject, CComAggObject or CComContainedObject.
#pragma once

#include "platform/com/Unknown.h"

struct AtlInterfaceEntry {
    // Null only for a chained map.
    const IID* iid;
    // The interface of the map's class `self`, for a plain entry.
    IUnknown* (*cast)(void* self);
    // Asked for `iid` instead of a cast: aggregated objects and chained maps. A chained map's
    // answer to IUnknown is ignored, since identity is the first entry's.
    HRESULT (*query)(void* self, REFIID iid, void** object);

    bool IsEnd() const noexcept { return iid == nullptr && cast == nullptr && query == nullptr; }
};

// The identity of the map's class `self`: the interface of the first plain entry.
IUnknown* AtlIdentity(void* self, const AtlInterfaceEntry* entries) noexcept;
// Walks `entries` (ended by an all-null entry) for `iid` on the map's class `self`; the
// interface found gets one reference.
HRESULT AtlInternalQueryInterface(void* self, const AtlInterfaceEntry* entries, REFIID iid,
                                  void** object) noexcept;

#define BEGIN_COM_MAP(x)                                                                           \
public:                                                                                            \
    using _ComMapClass = x;                                                                        \
    static const AtlInterfaceEntry* _GetEntries() noexcept {                                       \
        static constexpr AtlInterfaceEntry entries[] = {

#define COM_INTERFACE_ENTRY_IID(iid, x)                                                            \
    {&(iid),                                                                                       \
     [](void* self) -> IUnknown* { return static_cast<x*>(static_cast<_ComMapClass*>(self)); },    \
     nullptr},

#define COM_INTERFACE_ENTRY(x) COM_INTERFACE_ENTRY_IID(x::kIid, x)

// Interface x reached through base x2, for an x the class inherits more than once.
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2)                                                       \
    {&(iid),                                                                                       \
     [](void* self) -> IUnknown* {                                                                 \
         return static_cast<x*>(static_cast<x2*>(static_cast<_ComMapClass*>(self)));               \
     },                                                                                            \
     nullptr},

#define COM_INTERFACE_ENTRY2(x, x2) COM_INTERFACE_ENTRY2_IID(x::kIid, x, x2)

// `punk` is the member holding the non-delegating IUnknown of an aggregated inner object.
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk)                                                   \
    {&(iid), nullptr, [](void* self, REFIID asked, void** object) -> HRESULT {                     \
         IUnknown* inner = static_cast<_ComMapClass*>(self)->punk;                                 \
         if (inner == nullptr) {                                                                   \
             *object = nullptr;                                                                    \
             return E_NOINTERFACE;                                                                 \
         }                                                                                         \
         return inner->QueryInterface(asked, object);                                              \
     }},

#define COM_INTERFACE_ENTRY_CHAIN(classname)                                                       \
    {nullptr, nullptr, [](void* self, REFIID asked, void** object) -> HRESULT {                    \
         return AtlInternalQueryInterface(                                                         \
             static_cast<classname*>(static_cast<_ComMapClass*>(self)), classname::_GetEntries(),  \
             asked, object);                                                                       \
     }},

#define END_COM_MAP()                                                                              \
    { nullptr, nullptr, nullptr }                                                                  \
    }                                                                                              \
    ;                                                                                              \
    return entries;                                                                                \
    }                                                                                              \
    HRESULT _InternalQueryInterface(REFIID iid, void** object) noexcept {                          \
        return AtlInternalQueryInterface(this, _GetEntries(), iid, object);                        \
    }                                                                                              \
    /* The object's identity, what QueryInterface answers for IUnknown. */                         \
    IUnknown* GetUnknown() noexcept {                                                              \
        return AtlIdentity(this, _GetEntries());                                                   \
    }                                                                                              \
    HRESULT QueryInterface(REFIID iid, void** object) override = 0;                                \
    ULONG AddRef() override = 0;                                                                   \
    ULONG Release() override = 0;
