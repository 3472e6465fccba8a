// Windows: creation, the parent/child tree, size and position, visibility, text, and the
// calls every window shares. A window belongs to the thread that created it. Apart from
// IsWindow, GetWindowThreadProcessId, the posting calls (Message.h) and InvalidateRect
// (Paint.h), every call on a window made from another thread fails with
// ERROR_INVALID_THREAD_ID. A destroyed window's handle is never handed out again: calls on
// it fail with ERROR_INVALID_WINDOW_HANDLE. A window has no frame: its client area is the
// whole window.
#pragma once

#include "platform/win/WinDefs.h"

class WindowHandler;

// Creates a window run by `handler` (not owned) on the calling thread. Top-level windows
// (no parent) are placed in screen coordinates and get a surface from the backend;
// children are placed in their parent's client coordinates and paint into the top-level
// window's surface. Sends WM_CREATE (lParam: the CREATESTRUCT; -1 from the handler
// refuses the window) and WM_SIZE. Returns null on failure.
HWND CreateWindow(WindowHandler* handler, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent = nullptr, UINT id = 0, void* createParam = nullptr);
// Sends WM_DESTROY to the window and then to its children, kills their timers, releases
// capture and focus they hold, and retires the handles.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// DefWindowProc's handling: WM_CLOSE destroys, WM_PAINT validates, WM_ERASEBKGND fills
// the area white, WM_SETTEXT/WM_GETTEXT keep the text, WM_SETCURSOR asks the parent and
// then shows the arrow, WM_HELP goes to the parent, F1 raises WM_HELP.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetParent(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
// The child with this id (dialog controls use their control number).
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);

// Client rectangle: (0, 0, width, height).
BOOL GetClientRect(HWND hwnd, RECT* rect);
// The window's rectangle in screen coordinates.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Moves and sizes the window (parent's client coordinates for a child); a size change
// sends WM_SIZE and makes the whole window dirty; `repaint` makes it dirty in any case.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// MoveWindow with SWP_ flags; z-order is not kept (insertAfter is ignored).
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// SW_SHOW or SW_HIDE; returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// Visible when it and all its ancestors are.
BOOL IsWindowVisible(HWND hwnd);
// Returns whether the window was disabled before. Disabled windows get no mouse or key
// input, and disabled dialog controls cannot be clicked.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// WM_SETTEXT / WM_GETTEXT.
BOOL SetWindowText(HWND hwnd, LPCSTR text);
// Copies at most maxCount - 1 characters and a terminator; returns the characters copied.
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);

// Brings a top-level window to the front; headless, it only checks the handle.
BOOL SetForegroundWindow(HWND hwnd);

// The calling thread's number, as the window system counts threads (from 1).
DWORD GetCurrentThreadId();
// The thread that owns the window (0 for a bad handle).
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId = nullptr);

DWORD GetLastError();
void SetLastError(DWORD error);
