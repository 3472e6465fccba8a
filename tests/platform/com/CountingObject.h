// A dispatch object for tests that counts its references and answers its value property
// (DISPID_VALUE) with a fixed variant. It lives on the test's stack; the count shows whether
// the code under test balances AddRef and Release.
#pragma once

#include "platform/com/Dispatch.h"

class CountingObject final : public IDispatch {
public:
    explicit CountingObject(CComVariant value = {}) : value_(std::move(value)) {}

    ULONG Count() const { return refs_; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }

    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || value_.vt == VT_EMPTY) {
            return DISP_E_MEMBERNOTFOUND;
        }
        return VariantCopy(result, &value_);
    }

private:
    ULONG refs_ = 0;
    CComVariant value_;
};
