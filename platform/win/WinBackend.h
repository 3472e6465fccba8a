// The seam between the window system and what shows its windows. The core (window table,
// queues, painting, menus, dialogs) is the same everywhere; a backend only keeps the
// pixels of top-level windows, picks popup-menu items, shows cursors, runs modal dialogs,
// tells the time and wakes a waiting loop. The headless backend is the default; a test
// installs its own to fail a window or to drive the clock.
#pragma once

#include "platform/win/WinDefs.h"

#include <chrono>

using cairo_surface_t = struct _cairo_surface;

class WinBackend {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~WinBackend() = default;

    // A top-level window appears with this client size; false refuses the window
    // (CreateWindow then fails with ERROR_NOT_ENOUGH_MEMORY).
    virtual bool CreateSurface(HWND window, int width, int height) = 0;
    virtual void DestroySurface(HWND window) = 0;
    // The client size changed; the old pixels may be dropped (the window is repainted).
    virtual bool ResizeSurface(HWND window, int width, int height) = 0;
    // The ARGB32 image surface a top-level window paints into; null when it has none.
    virtual cairo_surface_t* Surface(HWND window) = 0;
    // Part of a window became dirty (client coordinates of that top-level window).
    virtual void Invalidated(HWND window, const RECT& area) = 0;

    // The user's choice from a popup menu shown at screen (x, y) for `owner`: an item id,
    // or 0 when the menu was dismissed.
    virtual UINT ChoosePopupItem(HMENU menu, int x, int y, HWND owner) = 0;
    // The pointer shape over `window` changed (null window: no window under the pointer).
    virtual void CursorChanged(HWND window, HCURSOR cursor) = 0;
    // Runs a modal dialog until EndDialog, pumping messages meanwhile; returns early when
    // the user closes it some other way.
    virtual void RunDialog(HWND dialog) = 0;

    // The clock timers run on.
    virtual Clock::time_point Now() = 0;
    // A message was posted to a thread's queue; called on the posting thread, which may be
    // any thread, after the message is queued.
    virtual void MessagePosted(DWORD threadId) = 0;
};

// The backend in use: the headless one unless SetWinBackend installed another. Install a
// backend before any window exists and keep it alive while windows live.
WinBackend& GetWinBackend();
// Installs `backend` (null: back to the headless one) and returns the previous one.
WinBackend* SetWinBackend(WinBackend* backend);
