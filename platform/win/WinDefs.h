// The window system's handles and records: HWND, HMENU, HCURSOR, HDC, RECT, POINT, SIZE,
// MSG, PAINTSTRUCT and friends, with the error codes its calls leave in GetLastError.
#pragma once

#include "platform/com/WinTypes.h"

#include <cstdint>

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using LPCSTR = const char*;
using LPSTR = char*;

// Handles are opaque: the pointed-to types are never defined, and a handle is only ever
// compared, stored and passed back. Their values come from counters and are never reused.
struct HWND__;
struct HMENU__;
struct HCURSOR__;
struct HDC__;
struct HINSTANCE__;
using HWND = HWND__*;
using HMENU = HMENU__*;
using HCURSOR = HCURSOR__*;
using HDC = HDC__*;
using HINSTANCE = HINSTANCE__*;

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

// A rectangle whose right and bottom edges are outside it: width = right - left.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0; // milliseconds of the window system's clock when the message was queued
    POINT pt;       // pointer position (screen) for mouse input, else zero
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE; // the background still needs erasing (WM_ERASEBKGND left it)
    RECT rcPaint;        // the area to paint, in client coordinates
};

// Sent with WM_CREATE: what CreateWindow was given.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    LPCSTR lpszName = nullptr;
    UINT id = 0;
};

// Sent with WM_HELP (pointed to by lParam).
struct HELPINFO {
    UINT cbSize = sizeof(HELPINFO);
    int iContextType = 1; // HELPINFO_WINDOW
    int iCtrlId = 0;
    HWND hItemHandle = nullptr;
    POINT MousePos;
};

// Inline helpers for rectangles.
inline bool IsRectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline bool PtInRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// The smallest rectangle holding both; an empty rectangle adds nothing.
RECT UnionRect(const RECT& a, const RECT& b);
// The common part; empty (all zero) when they do not meet.
RECT IntersectRect(const RECT& a, const RECT& b);

// Error codes left by a failing call (GetLastError).
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
inline constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
inline constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_TIMER_NOT_FOUND = 1462; // KillTimer of a timer that is not set
