// Window timers: WM_TIMER (wParam: the timer id) goes to the window each time its
// interval has passed on the backend's clock, taken by the window's thread when no other
// message is waiting. An elapsed timer fires once however late it is taken.
#pragma once

#include "platform/win/WinDefs.h"

// Shortest interval; shorter ones are raised to it.
inline constexpr UINT USER_TIMER_MINIMUM = 10;

// Starts or restarts timer `id` of the window; returns the id, or 0 on failure (no window,
// id 0, another thread).
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
