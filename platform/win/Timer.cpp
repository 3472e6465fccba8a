/*
 * Keeps window timers in the calling thread's state, one entry per (window, id) pair. SetTimer
 * adds or restarts an entry, and KillTimer removes it. Both refuse a window of another thread
 * through OwnWindow, which leaves the error code.
 */
#include "platform/win/Timer.h"

#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"

#include <algorithm>

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds) {
    if (!OwnWindow(hwnd)) {
        return 0;
    }
    if (id == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Short intervals are raised to the minimum: 3 ms becomes 10 ms. The first firing is due one
    // interval from now on the backend's clock.
    auto interval = std::chrono::milliseconds(std::max(milliseconds, USER_TIMER_MINIMUM));
    auto due = GetWinBackend().Now() + interval;
    auto& timers = CurrentState().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const WindowTimer& t) { return t.hwnd == hwnd && t.id == id; });
    // Setting an existing pair again restarts it instead of adding a second entry.
    if (it != timers.end()) {
        it->interval = interval;
        it->due = due;
    } else {
        timers.push_back(WindowTimer{hwnd, id, interval, due});
    }
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (!OwnWindow(hwnd)) {
        return FALSE;
    }
    auto& timers = CurrentState().timers;
    // erase_if returns how many entries it removed; zero means no such timer was set.
    auto removed =
        std::erase_if(timers, [&](const WindowTimer& t) { return t.hwnd == hwnd && t.id == id; });
    if (removed == 0) {
        SetLastError(ERROR_TIMER_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
