// CKvObjectSafety<T>: the IObjectSafety of a control, one option word for the whole control
// (0 at construction). Only INTERFACESAFE_FOR_UNTRUSTED_CALLER is supported; while it is
// enabled the control base refuses file names outside the data folder and creates no
// components (CKvBaseCOM::UntrustedCaller). T is a control (a CKvBaseCOMT).
#pragma once

#include "platform/atl/IObjectSafetyImpl.h"

template <class T>
class CKvObjectSafety : public IObjectSafetyImpl<T, INTERFACESAFE_FOR_UNTRUSTED_CALLER> {
public:
    // The control is asked for `iid`: supported 1 and the option word when it has it, else
    // both 0 and the answer of its QueryInterface.
    HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override {
        if (supported == nullptr || enabled == nullptr) {
            return E_POINTER;
        }
        const HRESULT hr = ask(iid);
        if (FAILED(hr)) {
            *supported = 0;
            *enabled = 0;
            return hr;
        }
        *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
        *enabled = this->m_dwCurrentSafety;
        return S_OK;
    }

    // E_NOINTERFACE for an interface the control lacks, E_FAIL for a mask with any other
    // option; else the options in `mask` take their bits from `enabled`.
    HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override {
        if (FAILED(ask(iid))) {
            return E_NOINTERFACE;
        }
        if ((mask & ~INTERFACESAFE_FOR_UNTRUSTED_CALLER) != 0) {
            return E_FAIL;
        }
        this->m_dwCurrentSafety = (this->m_dwCurrentSafety & ~mask) | (enabled & mask);
        static_cast<T*>(this)->SetUntrustedCaller(
            (this->m_dwCurrentSafety & INTERFACESAFE_FOR_UNTRUSTED_CALLER) != 0);
        return S_OK;
    }

protected:
    ~CKvObjectSafety() = default;

private:
    HRESULT ask(REFIID iid) {
        IDispatch* control = static_cast<T*>(this)->ControlDispatch();
        if (control == nullptr) {
            return E_NOINTERFACE;
        }
        IUnknown* found = nullptr;
        const HRESULT hr = control->QueryInterface(iid, reinterpret_cast<void**>(&found));
        if (found != nullptr) {
            found->Release();
        }
        return hr;
    }
};
