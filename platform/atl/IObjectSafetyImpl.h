// IObjectSafetyImpl<T, supported>: the common part of a control's IObjectSafety. The
// options in `supported` (INTERFACESAFE_FOR_...) may be switched on and off for any
// interface T has; one set of options holds for all of them. A control adds its own rules
// by overriding the two members and calling these.
#pragma once

#include "platform/com/ObjectSafety.h"

template <class T, DWORD supportedSafety>
class IObjectSafetyImpl : public IObjectSafety {
public:
    HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override {
        if (supported == nullptr || enabled == nullptr) {
            return E_POINTER;
        }
        *supported = 0;
        *enabled = 0;
        if (!hasInterface(iid)) {
            return E_NOINTERFACE;
        }
        *supported = supportedSafety;
        *enabled = m_dwCurrentSafety;
        return S_OK;
    }

    HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override {
        if (!hasInterface(iid)) {
            return E_NOINTERFACE;
        }
        if ((mask & ~supportedSafety) != 0) {
            return E_FAIL;
        }
        m_dwCurrentSafety = (m_dwCurrentSafety & ~mask) | (enabled & mask);
        return S_OK;
    }

    DWORD m_dwCurrentSafety = 0;

protected:
    ~IObjectSafetyImpl() = default;

private:
    bool hasInterface(REFIID iid) {
        CComPtr<IUnknown> found;
        return SUCCEEDED(static_cast<T*>(this)->GetUnknown()->QueryInterface(
            iid, reinterpret_cast<void**>(&found)));
    }
};
