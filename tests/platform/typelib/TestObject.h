// A counted automation object for the dispatcher tests: an IDispatch with no members of its
// own, or (when built so) an object that answers only IUnknown.
#pragma once

#include "platform/com/Dispatch.h"

class TestObject : public IDispatch {
public:
    explicit TestObject(bool dispatchable = true) : dispatchable_(dispatchable) {}
    virtual ~TestObject() = default;

    ULONG References() const noexcept { return references_; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID lcid,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID reserved, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

private:
    bool dispatchable_;
    ULONG references_ = 1;
};
