// The code behind a dialog: the dialog's window passes every message to DialogProc first
// and does the default dialog handling for what it leaves.
#pragma once

#include "platform/win/WinDefs.h"

class DialogHandler {
public:
    virtual ~DialogHandler() = default;

    // Returns nonzero when it handled the message. For WM_INITDIALOG the value is
    // returned to the creator as is.
    virtual INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
