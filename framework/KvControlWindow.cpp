/*
 * Creates and destroys a control's window and routes its messages. route hands known messages to
 * the control base and the in-place part; WindowProc then offers the rest to OnMsg and finally
 * DefWindowProc. hwnd_ is set both by WM_CREATE and by Create's result, and cleared by Destroy and
 * WM_DESTROY.
 */
#include "framework/KvControlWindow.h"

#include "host/view/KvBaseView.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

KvControlWindow::~KvControlWindow() {
    Destroy();
}

HWND KvControlWindow::Create(HWND parent, const RECT& area) {
    // The size comes from the corners, so left 10 and right 110 give a width of 100.
    hwnd_ = CreateWindow(this, "Orrel control", WS_VISIBLE, area.left, area.top,
                         area.right - area.left, area.bottom - area.top, parent);
    return hwnd_;
}

void KvControlWindow::Destroy() {
    if (hwnd_ != nullptr && IsWindow(hwnd_)) {
        DestroyWindow(hwnd_);
    }
    // Cleared even when the window is already gone, so a second Destroy, such as the destructor's,
    // does nothing.
    hwnd_ = nullptr;
}

bool KvControlWindow::route(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) {
    switch (message) {
    case WM_CREATE:
        // WM_CREATE arrives before CreateWindow returns, so the handle is stored here for OnCreate
        // to use.
        hwnd_ = hwnd;
        return control_.OnCreate(hwnd);
    case WM_PAINT:
        return control_.OnDraw();
    case WM_SETFOCUS:
        if (inPlace_ != nullptr) {
            inPlace_->InPlaceFocusChanged(true);
        }
        return control_.OnFocus();
    case WM_KILLFOCUS:
        if (inPlace_ != nullptr) {
            inPlace_->InPlaceFocusChanged(false);
        }
        // Left unhandled, so WM_KILLFOCUS still goes on to OnMsg and default processing.
        return false;
    case WM_KEYDOWN:
        return control_.OnKeyDown(wParam, lParam);
    case WM_KEYUP:
        return control_.OnKeyUp(wParam, lParam);
    case WM_USER:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return control_.OnUser(message, wParam, lParam);
    case WM_ERASEBKGND:
        return control_.OnEraseBkgnd(result);
    case WM_SIZE: {
        // The low word of lParam is the width and the high word the height: 0x00C80190 gives 400
        // by 200.
        const int width = LOWORD(static_cast<std::uintptr_t>(lParam));
        const int height = HIWORD(static_cast<std::uintptr_t>(lParam));
        if (inPlace_ != nullptr && inPlace_->ExtentFollowsWindow({width, height})) {
            control_.SetDirty(true);
        }
        return control_.OnResize(width, height);
    }
    case WM_DESTROY:
        // Cleared only when the window being destroyed is the stored one.
        if (hwnd == hwnd_) {
            hwnd_ = nullptr;
        }
        return control_.OnDestroy();
    case WM_QUERYNEWPALETTE:
    case WM_PALETTEISCHANGING:
    case WM_PALETTECHANGED:
        return control_.OnPalette(message, result);
    default:
        return false;
    }
}

LRESULT KvControlWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    bool handled = route(hwnd, message, wParam, lParam, result);
    // Messages above WM_USER, other than the view message, go straight to default processing.
    if (!handled && (message <= WM_USER || message == KvBaseView::kViewMessage)) {
        handled = control_.OnMsg(message, wParam, lParam, result);
    }
    return handled ? result : DefWindowProc(hwnd, message, wParam, lParam);
}
