// The root every object of the template library derives from: its reference count, the
// controlling object when it is aggregated, the construction hooks and the object lock.
// The count is plain or atomic as the threading model says.
#pragma once

#include "platform/atl/ThreadModel.h"
#include "platform/com/Unknown.h"

template <class ThreadModel>
class CComObjectRootEx {
public:
    using _ThreadModel = ThreadModel;

    CComObjectRootEx() = default;
    CComObjectRootEx(const CComObjectRootEx&) = delete;
    CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;
    // Virtual so that a class with interfaces (and so virtual functions) has a virtual
    // destructor too; objects are still only ever deleted by their own Release.
    virtual ~CComObjectRootEx() = default;

    // Runs once the object is fully made, before anyone has a reference; a failure undoes
    // the creation. The object holds one reference of its own meanwhile, so handing out and
    // releasing an interface of itself here does not destroy it.
    HRESULT FinalConstruct() { return S_OK; }
    // Runs as the object is destroyed, also after a failed FinalConstruct, so it must cope
    // with a partly built object.
    void FinalRelease() {}

    ULONG InternalAddRef() noexcept { return ++m_dwRef; }
    ULONG InternalRelease() noexcept { return --m_dwRef; }

    // The controlling object of an aggregated part: its IUnknown answers for this part.
    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** object) {
        return m_pOuterUnknown->QueryInterface(iid, object);
    }
    IUnknown* GetControllingUnknown() const noexcept { return m_pOuterUnknown; }

    // The object's own lock, for state that several threads may touch (a multi-threaded
    // object's); it locks nothing for a single-threaded object.
    void Lock() { m_critsec.Lock(); }
    void Unlock() noexcept { m_critsec.Unlock(); }

    typename ThreadModel::Count m_dwRef{0};
    IUnknown* m_pOuterUnknown = nullptr;

private:
    typename ThreadModel::AutoCriticalSection m_critsec;
};
