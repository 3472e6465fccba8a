/*
 * Routes a dialog window's messages: once Open has been called, each message goes first to the
 * DialogHandler, and only what it leaves reaches the close handling and DefWindowProc. End stores
 * the result of a modal run, which the run reads back through Ended and Result.
 */
#include "platform/win/DialogWindow.h"

#include "platform/win/Dialog.h"
#include "platform/win/DialogHandler.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"

DialogWindow* DialogWindow::Of(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    return record ? dynamic_cast<DialogWindow*>(record->handler) : nullptr;
}

void DialogWindow::End(INT_PTR result) {
    ended_ = true;
    result_ = result;
}

LRESULT DialogWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (open_ && handler_ != nullptr) {
        INT_PTR handled = handler_->DialogProc(hwnd, message, wParam, lParam);
        // WM_INITDIALOG returns the handler's value even when it is zero, so that message never
        // falls through to the default handling.
        if (handled || message == WM_INITDIALOG) {
            return handled;
        }
    }
    if (message == WM_CLOSE) {
        // Closing a dialog is cancelling it; only the dialog's code ends or destroys it.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(IDCANCEL), BN_CLICKED), 0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
