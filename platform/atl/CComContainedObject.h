// CComContainedObject<Base>: the part of an aggregated object that the outside sees. Its
// interfaces belong to the outer (controlling) object: AddRef, Release and QueryInterface go
// to the outer object's IUnknown.
#pragma once

#include "platform/com/Unknown.h"

template <class Base>
class CComContainedObject final : public Base {
public:
    explicit CComContainedObject(IUnknown* outer) noexcept { this->m_pOuterUnknown = outer; }
    CComContainedObject(const CComContainedObject&) = delete;
    CComContainedObject& operator=(const CComContainedObject&) = delete;
    ~CComContainedObject() override = default;

    ULONG AddRef() override { return this->OuterAddRef(); }
    ULONG Release() override { return this->OuterRelease(); }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return this->OuterQueryInterface(iid, object);
    }
};
