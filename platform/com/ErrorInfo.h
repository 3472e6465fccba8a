// Error information: the description, source and help reference that go with a failing
// HRESULT. A failing object fills an error object (CreateErrorInfo, ICreateErrorInfo) and
// sets it as its thread's current error (SetErrorInfo); the caller, having checked that the
// object supports error information for the interface it called (ISupportErrorInfo), takes it
// (GetErrorInfo). Each thread has its own current error.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

struct ISupportErrorInfo : IUnknown {
    static constexpr const IID& kIid = IID_ISupportErrorInfo;

    // S_OK when the object sets error information for failures of interface `iid`,
    // else S_FALSE.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

struct IErrorInfo : IUnknown {
    static constexpr const IID& kIid = IID_IErrorInfo;

    // The interface that defined the error.
    virtual HRESULT GetGUID(GUID* guid) = 0;
    // The strings come as new BSTRs for the caller to free.
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
    static constexpr const IID& kIid = IID_ICreateErrorInfo;

    virtual HRESULT SetGUID(const GUID& guid) = 0;
    // The strings are copied.
    virtual HRESULT SetSource(LPCOLESTR source) = 0;
    virtual HRESULT SetDescription(LPCOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPCOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

// A new, empty error object (one reference); it also answers IErrorInfo. The object may be
// filled and read from any thread.
HRESULT CreateErrorInfo(ICreateErrorInfo** out) noexcept;
// Makes `info` (which may be null) the calling thread's current error, replacing the one
// before; the thread keeps a reference. `reserved` must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) noexcept;
// Hands the calling thread's current error to the caller and clears it: S_OK with the
// object, or S_FALSE with null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out) noexcept;
