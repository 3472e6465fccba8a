/*
 * Creates instances through the creator set by SetCreator, and holds the server loaded through
 * module locks that are also counted per class object, so each unlock matches a lock.
 */
#include "platform/atl/CComClassFactory.h"

#include "platform/atl/CAtlModule.h"

HRESULT CComClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr && iid != IID_IUnknown) {
        return CLASS_E_NOAGGREGATION;
    }
    if (createInstance_ == nullptr) {
        return E_UNEXPECTED;
    }
    return createInstance_(outer, iid, object);
}

HRESULT CComClassFactory::LockServer(BOOL lock) {
    if (lock) {
        ++serverLocks_;
        AtlModuleLock();
        return S_OK;
    }
    // The count drops only from a nonzero value; the loop retries when another thread changed it
    // between the load and the exchange.
    ULONG held = serverLocks_.load();
    do {
        if (held == 0) {
            return E_UNEXPECTED;
        }
    } while (!serverLocks_.compare_exchange_weak(held, held - 1));
    AtlModuleUnlock();
    return S_OK;
}
