/*
 * Walks an interface map for QueryInterface. AtlIdentity takes the first entry with a cast as the
 * object's identity. AtlInternalQueryInterface answers IUnknown with that identity, and any other
 * IID with the first entry that matches and succeeds, giving the returned pointer one reference.
 */
#include "platform/atl/InterfaceMap.h"

namespace {

// The reference added here is the one the caller of QueryInterface owns.
HRESULT Found(IUnknown* unknown, void** object) noexcept {
    unknown->AddRef();
    *object = unknown;
    return S_OK;
}

} // namespace

IUnknown* AtlIdentity(void* self, const AtlInterfaceEntry* entries) noexcept {
    for (const AtlInterfaceEntry* entry = entries; !entry->IsEnd(); ++entry) {
        if (entry->cast != nullptr) {
            return entry->cast(self);
        }
    }
    return nullptr;
}

HRESULT AtlInternalQueryInterface(void* self, const AtlInterfaceEntry* entries, REFIID iid,
                                  void** object) noexcept {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // IUnknown is settled before the walk, so aggregated or chained entries never decide the
    // identity.
    if (iid == IID_IUnknown) {
        IUnknown* identity = AtlIdentity(self, entries);
        return identity == nullptr ? E_NOINTERFACE : Found(identity, object);
    }
    for (const AtlInterfaceEntry* entry = entries; !entry->IsEnd(); ++entry) {
        // A chained entry has a null iid, so it is asked for every IID.
        if (entry->iid != nullptr && *entry->iid != iid) {
            continue;
        }
        if (entry->cast != nullptr) {
            return Found(entry->cast(self), object);
        }
        if (SUCCEEDED(entry->query(self, iid, object))) {
            return S_OK;
        }
        // An aggregated object without that interface, or a chained map without it: the
        // entries after it may still have it.
        *object = nullptr;
    }
    return E_NOINTERFACE;
}
