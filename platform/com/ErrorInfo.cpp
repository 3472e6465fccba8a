/*
 * Implements the thread's error object: CreateErrorInfo returns a new ErrorObject holding one
 * reference, the failing side fills it through the ICreateErrorInfo setters, SetErrorInfo stores
 * it in the thread_local slot, and GetErrorInfo passes that reference to the caller and leaves the
 * slot empty. All fields share one mutex, so the object may be filled on one thread and read on
 * another. The reference count is atomic, and the object deletes itself when the count reaches
 * zero. Strings are copied in when set and copied out as new BSTRs when read.
 */
#include "platform/com/ErrorInfo.h"

#include <atomic>
#include <mutex>
#include <new>

namespace {

// The error object: written once by the failing side, read by the caller, possibly on
// another thread, hence the lock.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    // IUnknown maps to the IErrorInfo base, so identity queries always return the same pointer.
    // Each successful query adds a reference that the caller must release.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
            *object = static_cast<IErrorInfo*>(this);
        } else if (iid == IID_ICreateErrorInfo) {
            *object = static_cast<ICreateErrorInfo*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The new count is kept in a local because refs_ can no longer be read once the object is
        // deleted.
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT GetGUID(GUID* guid) override {
        if (guid == nullptr) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mutex_);
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return read(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return read(description_, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return read(helpFile_, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override {
        if (helpContext == nullptr) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mutex_);
        *helpContext = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(const GUID& guid) override {
        std::lock_guard lock(mutex_);
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPCOLESTR source) override { return write(source_, source); }
    HRESULT SetDescription(LPCOLESTR description) override {
        return write(description_, description);
    }
    HRESULT SetHelpFile(LPCOLESTR helpFile) override { return write(helpFile_, helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override {
        std::lock_guard lock(mutex_);
        helpContext_ = helpContext;
        return S_OK;
    }

private:
    // Because the destructor is private, code outside the class cannot delete the object directly;
    // only Release can destroy it.
    ~ErrorObject() = default;

    HRESULT read(const CComBSTR& field, BSTR* out) {
        std::lock_guard lock(mutex_);
        return field.CopyTo(out);
    }
    HRESULT write(CComBSTR& field, LPCOLESTR text) {
        // The copy is allocated before the lock is taken, so the lock is never held during an
        // allocation. A null text gives a null BSTR and clears the field, so failure is reported
        // only when text was non-null.
        BSTR copy = SysAllocString(text);
        if (text != nullptr && copy == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::lock_guard lock(mutex_);
        field.Attach(copy);
        return S_OK;
    }

    // The count starts at 1, so the pointer CreateErrorInfo returns already owns a reference
    // without an AddRef.
    std::atomic<ULONG> refs_{1};
    std::mutex mutex_;
    GUID guid_{};
    CComBSTR source_;
    CComBSTR description_;
    CComBSTR helpFile_;
    DWORD helpContext_ = 0;
};

// The current error of this thread; released when the thread ends.
thread_local CComPtr<IErrorInfo> currentError;

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) noexcept {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = new (std::nothrow) ErrorObject();
    // new (std::nothrow) yields null when allocation fails, which leaves *out null and returns
    // E_OUTOFMEMORY.
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) noexcept {
    if (reserved != 0) {
        return E_INVALIDARG;
    }
    // Replaced through a local, so an old object whose release reaches back here sees the
    // new state.
    CComPtr<IErrorInfo> old(std::move(currentError));
    currentError = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out) noexcept {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (reserved != 0) {
        return E_INVALIDARG;
    }
    *out = currentError.Detach();
    return *out == nullptr ? S_FALSE : S_OK;
}
