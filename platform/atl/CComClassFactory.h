// CComClassFactory: the class object of a class, making its instances through the creator
// the class table gives it, and holding the server loaded on LockServer(TRUE).
#pragma once

#include "platform/atl/AtlObjectMap.h"
#include "platform/atl/CComObjectRootEx.h"
#include "platform/atl/InterfaceMap.h"
#include "platform/com/ClassFactory.h"

#include <atomic>

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    void SetCreator(AtlCreatorFunc* createInstance) noexcept { createInstance_ = createInstance; }

    // An aggregated instance may only be asked for IUnknown (CLASS_E_NOAGGREGATION).
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    // Each FALSE must match a TRUE given to this class object before: one without is refused
    // with E_UNEXPECTED, so that it cannot free the server under another client's objects.
    HRESULT LockServer(BOOL lock) override;

private:
    AtlCreatorFunc* createInstance_ = nullptr;
    std::atomic<ULONG> serverLocks_{0};
};
