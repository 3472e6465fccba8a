// The module object: one per server, holding what the whole server shares. Its lock count
// says whether the server is in use (every live object counts, every LockServer, and each class
// object while a client holds it), its class table says which classes it serves, and it
// caches one class object per class, made on the first request. It also holds the resource
// instance, the handle that numbered texts and dialog templates are looked up in.
//
// The module that exists first is the process's current module (Current()); the objects of
// the template library count themselves in it.
#pragma once

#include "platform/atl/AtlObjectMap.h"
#include "platform/atl/IAtlCachedObject.h"
#include "platform/com/Unknown.h"
#include "platform/win/WinDefs.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

class CAtlModule {
public:
    // Runs registry script `resourceId` of `instance` (a module's resource instance) in
    // register or unregister mode.
    using RegistryScriptRunner =
        std::function<HRESULT(HINSTANCE instance, UINT resourceId, BOOL doRegister)>;

    CAtlModule() noexcept;
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;
    ~CAtlModule();

    // The process's module, or null when there is none.
    static CAtlModule* Current() noexcept;

    // Takes the class table `map` (ended by END_OBJECT_MAP's entry; it must outlive the
    // module) and the module's instance handle, which is also the first resource instance.
    HRESULT Init(const AtlObjectMapEntry* map, HINSTANCE instance);
    // Releases the cached class objects and forgets the class table; safe to call twice.
    void Term() noexcept;

    LONG Lock() noexcept;
    LONG Unlock() noexcept;
    LONG GetLockCount() const noexcept;
    // S_OK when nothing holds the server (the lock count is 0), else S_FALSE.
    HRESULT DllCanUnloadNow() const noexcept;

    HINSTANCE GetModuleInstance() const noexcept { return moduleInstance_.load(); }
    HINSTANCE GetResourceInstance() const noexcept { return resourceInstance_.load(); }
    void SetResourceInstance(HINSTANCE instance) noexcept { resourceInstance_.store(instance); }

    // The class object of `clsid`, made on the first request and cached; a class the table
    // does not have fails with CLASS_E_CLASSNOTAVAILABLE.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
    // A new instance of `clsid`, as its class object would make it.
    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object);
    // The versioned ProgID of a class of the table; empty when unknown.
    std::string_view ProgIdOf(REFCLSID clsid) const;

    // Each class's registration, in table order; the first failure is returned at once.
    HRESULT RegisterServer();
    HRESULT UnregisterServer();
    void SetRegistryScriptRunner(RegistryScriptRunner runner);
    // Runs script `resourceId` of the resource instance; E_UNEXPECTED when no runner is set.
    HRESULT UpdateRegistryFromResource(UINT resourceId, BOOL doRegister);

private:
    // One class of the table and its cached class object, which the entry holds by one
    // reference: through `cached` when the class object is a cached one, else through
    // `classObject` itself.
    struct ClassEntry {
        const AtlObjectMapEntry* map = nullptr;
        IUnknown* classObject = nullptr;
        IAtlCachedObject* cached = nullptr;

        void Release() noexcept;
    };

    ClassEntry* find(REFCLSID clsid);
    const ClassEntry* find(REFCLSID clsid) const;
    // Makes the class object of `entry` and keeps it; called with the lock held.
    HRESULT cacheClassObject(ClassEntry& entry);
    HRESULT updateRegistry(BOOL doRegister);
    static void releaseAll(std::vector<ClassEntry>& classes) noexcept;

    std::atomic<LONG> lockCount_{0};
    std::atomic<HINSTANCE> moduleInstance_{nullptr};
    std::atomic<HINSTANCE> resourceInstance_{nullptr};
    // Guards the class table and its cache.
    mutable std::mutex mutex_;
    std::vector<ClassEntry> classes_;
    RegistryScriptRunner registryRunner_;
};

// What the objects of the template library call as they are made and destroyed: the
// current module's Lock and Unlock, when there is a module.
void AtlModuleLock() noexcept;
void AtlModuleUnlock() noexcept;
