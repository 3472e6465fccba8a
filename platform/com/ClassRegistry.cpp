/*
 * Keeps one process-wide table of registered class objects behind a mutex, each tagged with a
 * cookie counted up from 1. CoRegisterClassObject adds an entry, CoRevokeClassObject removes one
 * by cookie, and CoGetClassObject looks one up by CLSID, the newest registration winning.
 * CoCreateInstance asks the found object for IClassFactory and passes the request on to
 * CreateInstance. The table holds a reference to each class object while it is registered.
 */
#include "platform/com/ClassRegistry.h"

#include "platform/com/ClassFactory.h"

#include <mutex>
#include <vector>

namespace {

struct Registration {
    DWORD cookie;
    CLSID clsid;
    CComPtr<IUnknown> classObject;
};

class ClassTable {
public:
    DWORD Add(REFCLSID clsid, IUnknown* classObject) {
        std::lock_guard lock(mutex_);
        const DWORD cookie = ++lastCookie_;
        // The CComPtr holds a reference for as long as the entry stays in the table.
        registrations_.push_back({cookie, clsid, CComPtr<IUnknown>(classObject)});
        return cookie;
    }

    // The registration's class object, handed out so that its last release happens
    // outside the lock (a class object's destructor may call back into the table).
    bool Remove(DWORD cookie, CComPtr<IUnknown>& removed) {
        std::lock_guard lock(mutex_);
        for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
            if (it->cookie == cookie) {
                removed = std::move(it->classObject);
                registrations_.erase(it);
                return true;
            }
        }
        return false;
    }

    CComPtr<IUnknown> Find(REFCLSID clsid) {
        std::lock_guard lock(mutex_);
        // Searched newest first, so a later registration of the same CLSID hides an earlier one
        // until it is revoked.
        for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
            if (it->clsid == clsid) {
                // Returned by value, so the caller holds its own reference after the lock is
                // released.
                return it->classObject;
            }
        }
        return nullptr;
    }

private:
    std::mutex mutex_;
    DWORD lastCookie_ = 0;
    std::vector<Registration> registrations_;
};

ClassTable& Table() {
    // A function-local static, built on first use.
    static ClassTable table;
    return table;
}

} // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD* cookie) {
    if (classObject == nullptr || cookie == nullptr) {
        return E_POINTER;
    }
    *cookie = Table().Add(clsid, classObject);
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    CComPtr<IUnknown> removed;
    // `removed` is destroyed at the end of this function, after Remove has released the lock, so a
    // final release runs unlocked.
    return Table().Remove(cookie, removed) ? S_OK : E_INVALIDARG;
}

HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    const CComPtr<IUnknown> classObject = Table().Find(clsid);
    if (!classObject) {
        return REGDB_E_CLASSNOTREG;
    }
    // The table's lookup reference is dropped on return; *object is whatever QueryInterface gives
    // back.
    return classObject->QueryInterface(iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    CComPtr<IClassFactory> factory;
    const HRESULT hr =
        CoGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        return hr;
    }
    return factory->CreateInstance(outer, iid, object);
}
