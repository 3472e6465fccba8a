// IOleInPlaceObjectWindowlessImpl<T>: IOleInPlaceObjectWindowless (with IOleInPlaceObject
// and IOleWindow) of control T (a CComControl): its window, deactivation and its place.
// The control is windowed: a message the container hands it goes to its window, and it
// has no drop target of its own.
#pragma once

#include "platform/atl/CComControlBase.h"
#include "platform/com/OleInPlace.h"
#include "platform/win/Message.h"

template <class T>
class IOleInPlaceObjectWindowlessImpl : public IOleInPlaceObjectWindowless {
public:
    HRESULT GetWindow(HWND* window) override {
        if (window == nullptr) {
            return E_POINTER;
        }
        *window = control().m_hWnd;
        return *window != nullptr ? S_OK : E_FAIL;
    }
    // The control has no context help mode.
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override { return control().IOleInPlaceObject_InPlaceDeactivate(); }
    HRESULT UIDeactivate() override { return control().IOleInPlaceObject_UIDeactivate(); }
    HRESULT SetObjectRects(const RECT* position, const RECT* clip) override {
        return control().IOleInPlaceObject_SetObjectRects(position, clip);
    }
    // The control keeps no undo state to go back to.
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // Sent to the control's window, which answers every message; S_FALSE without a window.
    HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (result == nullptr) {
            return E_POINTER;
        }
        *result = 0;
        const HWND window = control().m_hWnd;
        if (window == nullptr) {
            return S_FALSE;
        }
        *result = SendMessage(window, message, wParam, lParam);
        return S_OK;
    }
    HRESULT GetDropTarget(IDropTarget** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        return E_NOTIMPL;
    }

protected:
    ~IOleInPlaceObjectWindowlessImpl() = default;

private:
    CComControlBase& control() { return static_cast<T&>(*this); }
};
