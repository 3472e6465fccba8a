// IOleControlImpl<T>: IOleControl of control T (a CComControl). The control has no
// keyboard mnemonics and takes no ambient property into its look (user mode and locale are
// read when they are needed), so the mnemonic calls answer that it has none.
#pragma once

#include "platform/atl/CComControlBase.h"
#include "platform/com/OleControl.h"

template <class T>
class IOleControlImpl : public IOleControl {
public:
    HRESULT GetControlInfo(CONTROLINFO* info) override {
        if (info == nullptr) {
            return E_POINTER;
        }
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(DISPID) override { return S_OK; }
    // Counts the nesting; a thaw without a freeze is ignored.
    HRESULT FreezeEvents(BOOL freeze) override {
        LONG& count = control().m_nFreezeEvents;
        if (freeze) {
            ++count;
        } else if (count > 0) {
            --count;
        }
        return S_OK;
    }

protected:
    ~IOleControlImpl() = default;

private:
    CComControlBase& control() { return static_cast<T&>(*this); }
};
