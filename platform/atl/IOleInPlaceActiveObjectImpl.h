// IOleInPlaceActiveObjectImpl<T>: IOleInPlaceActiveObject of control T (a CComControl),
// what the frame and document windows ask of the UI-active control. The control has no
// accelerators (its keys reach its window as messages), no border tools and no modeless
// windows, so each of those calls changes nothing.
#pragma once

#include "platform/atl/CComControlBase.h"
#include "platform/com/OleInPlace.h"

template <class T>
class IOleInPlaceActiveObjectImpl : public IOleInPlaceActiveObject {
public:
    HRESULT GetWindow(HWND* window) override {
        if (window == nullptr) {
            return E_POINTER;
        }
        *window = control().m_hWnd;
        return *window != nullptr ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }

protected:
    ~IOleInPlaceActiveObjectImpl() = default;

private:
    CComControlBase& control() { return static_cast<T&>(*this); }
};
