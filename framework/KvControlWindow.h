// The message map of a control's window: routes the window's messages to the control base
// before the default handling.
//   WM_CREATE                      window handle stored, first view made (OnCreate)
//   WM_PAINT                       OnDraw
//   WM_SETFOCUS, WM_KILLFOCUS      the in-place focus handling of the control's OLE part (when
//                                  it has one), then OnFocus for WM_SETFOCUS
//   WM_KEYDOWN, WM_KEYUP           OnKeyDown, OnKeyUp
//   WM_USER                        OnUser (the control's menu items 1801 ... 1849)
//   WM_LBUTTONDOWN, WM_RBUTTONDOWN OnUser with the message
//   WM_SIZE                        the OLE part's extent follows the window, then OnResize
//   WM_ERASEBKGND, WM_DESTROY      OnEraseBkgnd, OnDestroy
//   the three palette messages     OnPalette
//   any other message up to WM_USER, and those above left unhandled: OnMsg
//   messages above WM_USER        default processing
#pragma once

#include "host/control/CKvBaseCOM.h"
#include "platform/atl/CComControlBase.h"
#include "platform/win/WindowHandler.h"

class KvControlWindow : public WindowHandler {
public:
    // `inPlace` is the control's OLE part, told of focus changes; null for a control that is
    // not embedded through one.
    explicit KvControlWindow(CKvBaseCOM& control, CComControlBase* inPlace = nullptr)
        : control_(control), inPlace_(inPlace) {}
    ~KvControlWindow() override;
    KvControlWindow(const KvControlWindow&) = delete;
    KvControlWindow& operator=(const KvControlWindow&) = delete;

    // Creates the control's window, visible (top-level when `parent` is null); null on failure.
    HWND Create(HWND parent, const RECT& area);
    // Destroys the window if it still exists.
    void Destroy();
    HWND Handle() const noexcept { return hwnd_; }

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool route(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    CKvBaseCOM& control_;
    CComControlBase* inPlace_;
    HWND hwnd_ = nullptr;
};
