// What the input has left behind on a thread: which keys and buttons are down, the
// window with the keyboard focus, the window capturing the mouse, and the pointer shape.
#pragma once

#include "platform/win/WinDefs.h"

// The key as of the message being handled: high bit (negative value) when down, low bit
// toggled by each press. Updated as key and button messages are taken from the queue.
SHORT GetKeyState(int virtualKey);
// The key as of now (updated when input is injected).
SHORT GetAsyncKeyState(int virtualKey);

// Sends WM_KILLFOCUS to the old focus window and WM_SETFOCUS to the new one; returns the
// old one. Null takes the focus away.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Mouse input goes to the capturing window, wherever the pointer is. The window losing
// the capture gets WM_CAPTURECHANGED (lParam: the new capturing window).
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Standard pointer shapes, by name.
inline constexpr LPCSTR IDC_ARROW = "arrow";
inline constexpr LPCSTR IDC_IBEAM = "ibeam";
inline constexpr LPCSTR IDC_WAIT = "wait";
inline constexpr LPCSTR IDC_CROSS = "cross";
inline constexpr LPCSTR IDC_UPARROW = "uparrow";
inline constexpr LPCSTR IDC_SIZENWSE = "sizenwse";
inline constexpr LPCSTR IDC_SIZENESW = "sizenesw";
inline constexpr LPCSTR IDC_SIZEWE = "sizewe";
inline constexpr LPCSTR IDC_SIZENS = "sizens";
inline constexpr LPCSTR IDC_SIZEALL = "sizeall";
inline constexpr LPCSTR IDC_NO = "no";
inline constexpr LPCSTR IDC_HAND = "hand";
inline constexpr LPCSTR IDC_APPSTARTING = "appstarting";
inline constexpr LPCSTR IDC_HELP = "help";
// A closed hand, for dragging things into a new place.
inline constexpr LPCSTR IDC_GRAB = "grab";

// A standard cursor by name (instance must be null); null with
// ERROR_RESOURCE_NAME_NOT_FOUND for an unknown name.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Shows `cursor` and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
// The cursor shown now (the arrow before any SetCursor).
HCURSOR GetCursor();
// The name a cursor was loaded by; null for a bad handle.
LPCSTR GetCursorName(HCURSOR cursor);

// Sound is not played; the call only succeeds.
BOOL MessageBeep(UINT type);
