// Inside the window system: what it keeps about one window. The first three members are
// fixed at creation and read from any thread; everything else belongs to the window's
// thread.
#pragma once

#include "platform/win/WinDefs.h"

#include <memory>
#include <string>
#include <vector>

class ThreadQueue;
class WindowHandler;

struct WindowRecord {
    HWND handle = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;

    WindowHandler* handler = nullptr;
    // Set when the window system made the handler itself (dialogs and their controls).
    std::unique_ptr<WindowHandler> ownedHandler;
    HWND parent = nullptr;
    std::vector<HWND> children;
    DWORD style = 0;
    UINT id = 0;
    std::string text;
    RECT rect; // in the parent's client coordinates; screen coordinates for a top-level window
    bool alive = true;
    bool destroying = false; // WM_DESTROY sent; a second DestroyWindow does nothing
    RECT dirty;              // empty when the window is clean
    bool erase = false;      // WM_ERASEBKGND due at the next BeginPaint

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
    RECT ClientRect() const { return RECT{0, 0, Width(), Height()}; }
};
