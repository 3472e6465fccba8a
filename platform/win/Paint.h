// Painting: the dirty area of each window, WM_PAINT, and device contexts. A device context
// (HDC) wraps a cairo context on the top-level window's surface, moved to the window's
// client origin and clipped to its client area (and to the paint area inside BeginPaint), or
// any cairo context a caller hands in (CreateCairoDC).
#pragma once

#include "platform/win/WinDefs.h"

using cairo_t = struct _cairo;

// Adds `rect` (null: the whole client area) to the window's dirty area, which is kept as
// one bounding rectangle. `erase` asks for WM_ERASEBKGND at the next BeginPaint. Safe from
// any thread: from another thread the invalidation is handed to the window's thread,
// which applies it before it next takes a message (a worker repaints a progress window
// this way). The other painting calls belong to the window's thread.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Removes `rect` (null: everything) from the dirty area where the rest is still a
// rectangle; a hole in the middle leaves the area as it was.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The dirty area; FALSE when the window is clean.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_PAINT now when the window is dirty.
BOOL UpdateWindow(HWND hwnd);

// Starts painting: fills `paint`, sends WM_ERASEBKGND when an erase was asked for, and
// validates the window. The HDC is null when the backend gives the window no surface.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// A device context for drawing outside WM_PAINT, clipped to the client area.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// A device context drawing on `cr` (a reference is taken), for pictures drawn outside any
// window: a control drawing itself into a container's image. It has no window (WindowFromDC
// answers null) and no clip of its own; free it with DeleteDC. Null for a null context.
HDC CreateCairoDC(cairo_t* cr);
// Frees a device context made by CreateCairoDC.
BOOL DeleteDC(HDC dc);

// The cairo context of a device context (owned by the HDC; valid until EndPaint,
// ReleaseDC or DeleteDC), and the window it draws on.
cairo_t* DcCairo(HDC dc);
HWND WindowFromDC(HDC dc);
