// The code behind a window: the window system calls WindowProc for every message the
// window receives, sent or dispatched, always on the window's own thread.
#pragma once

#include "platform/win/WinDefs.h"

class WindowHandler {
public:
    virtual ~WindowHandler() = default;

    // Handles one message; hand what it does not handle to DefWindowProc. The handler
    // must outlive its window (destroy the window first).
    virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
