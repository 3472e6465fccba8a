// Inside the window system: how a call finds the window it works on, and the few helpers
// the call families share.
#pragma once

#include "platform/win/ThreadQueue.h"
#include "platform/win/WindowRecord.h"

#include <memory>

class WindowHandler;

// A live window of the calling thread; otherwise null, with ERROR_INVALID_WINDOW_HANDLE
// or ERROR_INVALID_THREAD_ID left in GetLastError.
std::shared_ptr<WindowRecord> OwnWindow(HWND hwnd);
// A live window of any thread; otherwise null with ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<WindowRecord> AnyWindow(HWND hwnd);
// The calling thread's own state.
ThreadState& CurrentState();

// CreateWindow with a handler that the window owns (dialogs and their controls).
HWND CreateWindowOwning(std::unique_ptr<WindowHandler> handler, LPCSTR title, DWORD style, int x,
                        int y, int width, int height, HWND parent, UINT id, void* createParam);

// The top-level window a window lies in (itself when it has no parent).
HWND TopLevelOf(const WindowRecord& record);
// Where the window's client origin lies in its top-level window's client area.
POINT OffsetInTopLevel(const WindowRecord& record);
// Where the window's client origin lies on the screen.
POINT ScreenOrigin(const WindowRecord& record);
// Makes the window and all its descendants dirty.
void InvalidateTree(const WindowRecord& record, bool erase);
// The window system's clock in milliseconds, for MSG::time.
DWORD MessageTime();
// The process-wide key state GetAsyncKeyState reads, as injected input leaves it.
void SetAsyncKey(UINT virtualKey, bool down);
