/*
 * Keeps a module's class table and its cached class objects, and serves class lookups, instance
 * creation, registration and the module lock count. Init copies an object map's entries into the
 * table; GetClassObject makes each class object on its first request and keeps it until Term, a
 * later Init or the destructor releases it. One mutex guards the table and the registry runner,
 * and each path lets it go before running class code (creators, registry scripts, class object
 * destruction), since that code may call back into the module. The first module constructed
 * becomes the current one, which Current returns to the free lock helpers and to other callers.
 */
#include "platform/atl/CAtlModule.h"

namespace {

// Set only while it is null, so a module constructed later does not replace the first one.
std::atomic<CAtlModule*> currentModule{nullptr};

} // namespace

CAtlModule::CAtlModule() noexcept {
    CAtlModule* none = nullptr;
    currentModule.compare_exchange_strong(none, this);
}

CAtlModule::~CAtlModule() {
    Term();
    CAtlModule* self = this;
    // Cleared only when this module is the current one, so destroying any other module leaves the
    // current one in place.
    currentModule.compare_exchange_strong(self, nullptr);
}

CAtlModule* CAtlModule::Current() noexcept {
    return currentModule.load();
}

HRESULT CAtlModule::Init(const AtlObjectMapEntry* map, HINSTANCE instance) {
    if (map == nullptr) {
        return E_POINTER;
    }
    std::vector<ClassEntry> classes;
    // Entries are copied up to the map's end marker; an empty map gives an empty table.
    for (const AtlObjectMapEntry* entry = map; !entry->IsEnd(); ++entry) {
        classes.push_back(ClassEntry{entry, nullptr, nullptr});
    }
    moduleInstance_.store(instance);
    // The resource instance starts out as the module's own instance.
    resourceInstance_.store(instance);
    {
        std::lock_guard lock(mutex_);
        classes.swap(classes_);
    }
    // Calling Init again replaces the table; class objects cached under the old table are released
    // here, outside the lock.
    releaseAll(classes);
    return S_OK;
}

void CAtlModule::Term() noexcept {
    // The class objects are released after the lock is let go: their destruction reaches
    // back into the module (Unlock).
    std::vector<ClassEntry> old;
    {
        std::lock_guard lock(mutex_);
        old.swap(classes_);
    }
    releaseAll(old);
}

LONG CAtlModule::Lock() noexcept {
    return ++lockCount_;
}

LONG CAtlModule::Unlock() noexcept {
    return --lockCount_;
}

LONG CAtlModule::GetLockCount() const noexcept {
    return lockCount_.load();
}

HRESULT CAtlModule::DllCanUnloadNow() const noexcept {
    // S_OK only when every Lock has been matched by an Unlock.
    return GetLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT CAtlModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    CComPtr<IUnknown> classObject;
    {
        // Held while the class object is made, so two threads asking at once get one object.
        std::lock_guard lock(mutex_);
        ClassEntry* entry = find(clsid);
        if (entry == nullptr) {
            return CLASS_E_CLASSNOTAVAILABLE;
        }
        if (entry->classObject == nullptr) {
            const HRESULT hr = cacheClassObject(*entry);
            if (FAILED(hr)) {
                return hr;
            }
        }
        classObject = entry->classObject;
    }
    // The query runs outside the lock on the reference held in classObject, so class code it
    // reaches may call back into the module.
    return classObject->QueryInterface(iid, object);
}

HRESULT CAtlModule::CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    AtlCreatorFunc* create = nullptr;
    {
        std::lock_guard lock(mutex_);
        const ClassEntry* entry = find(clsid);
        if (entry == nullptr) {
            return CLASS_E_CLASSNOTAVAILABLE;
        }
        create = entry->map->createInstance;
    }
    // Aggregation is allowed only when the outer object asks for IUnknown; an unknown class is
    // still reported first, as CLASS_E_CLASSNOTAVAILABLE.
    if (outer != nullptr && iid != IID_IUnknown) {
        return CLASS_E_NOAGGREGATION;
    }
    // The creator runs outside the lock, since it may call back into the module.
    return create(outer, iid, object);
}

std::string_view CAtlModule::ProgIdOf(REFCLSID clsid) const {
    std::lock_guard lock(mutex_);
    const ClassEntry* entry = find(clsid);
    // Empty for a class that is not in the table.
    return entry == nullptr ? std::string_view() : entry->map->progId();
}

HRESULT CAtlModule::RegisterServer() {
    return updateRegistry(TRUE);
}

HRESULT CAtlModule::UnregisterServer() {
    return updateRegistry(FALSE);
}

void CAtlModule::SetRegistryScriptRunner(RegistryScriptRunner runner) {
    std::lock_guard lock(mutex_);
    registryRunner_ = std::move(runner);
}

HRESULT CAtlModule::UpdateRegistryFromResource(UINT resourceId, BOOL doRegister) {
    RegistryScriptRunner runner;
    {
        std::lock_guard lock(mutex_);
        runner = registryRunner_;
    }
    if (!runner) {
        // Without a runner no script can run, so registering from a resource fails with
        // E_UNEXPECTED.
        return E_UNEXPECTED;
    }
    return runner(GetResourceInstance(), resourceId, doRegister);
}

CAtlModule::ClassEntry* CAtlModule::find(REFCLSID clsid) {
    // A linear search; when a CLSID is listed twice, the first entry wins.
    for (ClassEntry& entry : classes_) {
        if (*entry.map->clsid == clsid) {
            return &entry;
        }
    }
    return nullptr;
}

const CAtlModule::ClassEntry* CAtlModule::find(REFCLSID clsid) const {
    for (const ClassEntry& entry : classes_) {
        if (*entry.map->clsid == clsid) {
            return &entry;
        }
    }
    return nullptr;
}

HRESULT CAtlModule::cacheClassObject(ClassEntry& entry) {
    CComPtr<IUnknown> made;
    const HRESULT hr = entry.map->getClassObject(entry.map->createInstance, IID_IUnknown,
                                                 reinterpret_cast<void**>(&made));
    if (FAILED(hr)) {
        return hr;
    }
    IAtlCachedObject* cached = nullptr;
    // A class object that supports IAtlCachedObject is later released through ReleaseFromCache
    // instead of Release.
    if (SUCCEEDED(made->QueryInterface(IID_IAtlCachedObject, reinterpret_cast<void**>(&cached)))) {
        // The cache's reference is this one; `made`'s goes when it goes out of scope.
        entry.cached = cached;
        entry.classObject = made;
    } else {
        // Otherwise the entry takes over made's reference.
        entry.classObject = made.Detach();
    }
    return S_OK;
}

void CAtlModule::ClassEntry::Release() noexcept {
    if (cached != nullptr) {
        cached->ReleaseFromCache();
    } else if (classObject != nullptr) {
        classObject->Release();
    }
    // Both pointers are cleared, so a second Release does nothing.
    cached = nullptr;
    classObject = nullptr;
}

void CAtlModule::releaseAll(std::vector<ClassEntry>& classes) noexcept {
    for (ClassEntry& entry : classes) {
        entry.Release();
    }
    classes.clear();
}

HRESULT CAtlModule::updateRegistry(BOOL doRegister) {
    // Each class's script runs without the lock: it calls back into the module.
    std::vector<const AtlObjectMapEntry*> entries;
    {
        std::lock_guard lock(mutex_);
        for (const ClassEntry& entry : classes_) {
            entries.push_back(entry.map);
        }
    }
    for (const AtlObjectMapEntry* entry : entries) {
        const HRESULT hr = entry->updateRegistry(doRegister);
        // Stops at the first failing class: the classes after it are not processed, while those
        // before it keep their changes.
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

// Without a current module, the lock and unlock helpers do nothing.
void AtlModuleLock() noexcept {
    if (CAtlModule* module = CAtlModule::Current()) {
        module->Lock();
    }
}

void AtlModuleUnlock() noexcept {
    if (CAtlModule* module = CAtlModule::Current()) {
        module->Unlock();
    }
}
