// IUnknown, the root of every interface: identity and lifetime by reference counting, and
// CComPtr, the smart pointer that holds one reference.
//
// Interfaces are abstract classes whose virtual functions stand in call order (that order is
// their table of entry points). Each names its identifier as the static member `kIid`, so
// typed helpers such as CComPtr::QueryInterface can ask for it by type. Objects end their own
// life in Release, so the interfaces' destructors are protected and never called through them.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/PlatformIids.h"

#include <memory>
#include <utility>

struct IUnknown {
    static constexpr const IID& kIid = IID_IUnknown;

    // Sets *object to the interface `iid` of this object (with one reference) or to null
    // with E_NOINTERFACE.
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    // Returns the remaining count; the object is gone when it reaches 0.
    virtual ULONG Release() = 0;

protected:
    IUnknown() = default;
    IUnknown(const IUnknown&) = default;
    IUnknown& operator=(const IUnknown&) = default;
    ~IUnknown() = default;
};

// Holds one reference to an interface of type T, released on destruction.
template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* q) noexcept : p(q) { addRef(); }
    CComPtr(const CComPtr& other) noexcept : p(other.p) { addRef(); }
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* q) noexcept {
        if (q != p) {
            CComPtr(q).Swap(*this);
        }
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept {
        if (this != std::addressof(other)) {
            Release();
            p = std::exchange(other.p, nullptr);
        }
        return *this;
    }
    CComPtr& operator=(std::nullptr_t) noexcept {
        Release();
        return *this;
    }

    operator T*() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    T* operator->() const noexcept { return p; }
    // The address for an out parameter: any interface held before is released first, so
    // the callee's reference is never leaked over an old one.
    T** operator&() noexcept {
        Release();
        return &p;
    }
    explicit operator bool() const noexcept { return p != nullptr; }

    // Takes over a reference the caller owns.
    void Attach(T* q) noexcept {
        Release();
        p = q;
    }
    // Hands the reference over to the caller.
    T* Detach() noexcept { return std::exchange(p, nullptr); }
    void Release() noexcept {
        if (T* old = std::exchange(p, nullptr)) {
            old->Release();
        }
    }
    void Swap(CComPtr& other) noexcept { std::swap(p, other.p); }

    // Gives the caller an extra reference.
    HRESULT CopyTo(T** out) const noexcept {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = p;
        if (p != nullptr) {
            p->AddRef();
        }
        return S_OK;
    }

    template <class Q>
    HRESULT QueryInterface(Q** out) const noexcept {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        if (p == nullptr) {
            return E_POINTER;
        }
        return p->QueryInterface(Q::kIid, reinterpret_cast<void**>(out));
    }

    T* p = nullptr;

private:
    void addRef() const noexcept {
        if (p != nullptr) {
            p->AddRef();
        }
    }
};
