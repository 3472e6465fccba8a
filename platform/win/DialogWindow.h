// Inside the window system: the handler of a dialog window. It passes messages to the
// dialog's DialogHandler once the controls exist, does the default dialog handling for
// what that leaves, and keeps the result of a modal run.
#pragma once

#include "platform/win/WindowHandler.h"

class DialogHandler;

class DialogWindow : public WindowHandler {
public:
    explicit DialogWindow(DialogHandler* handler) : handler_(handler) {}

    // The handler of a window when it is a dialog; null otherwise.
    static DialogWindow* Of(HWND hwnd);

    // From now on messages reach the DialogHandler (the controls are made).
    void Open() { open_ = true; }
    void End(INT_PTR result);
    bool Ended() const { return ended_; }
    INT_PTR Result() const { return result_; }

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DialogHandler* handler_;
    bool open_ = false;
    bool ended_ = false;
    INT_PTR result_ = 0;
};
