/*
 * Holds each thread's input state, reached through CurrentState (focus, capture, cursor, and the
 * keys as of the message being handled), beside one table of physical key states that all threads
 * share and that injection writes. Cursor handles are addresses in a fixed table of named shapes,
 * so loading the same name twice gives the same handle, and a handle is mapped back to its name by
 * address. Changes of focus and capture notify the windows involved with sent messages.
 */
#include "platform/win/InputState.h"

#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"

#include <array>
#include <atomic>
#include <cstring>
#include <iterator>

// A standard cursor: its handle points at its entry in the table below.
struct HCURSOR__ {
    LPCSTR name;
};

namespace {

// LoadCursor compares names against these entries, so any name not listed here fails to load; the
// first entry is the cursor used when none has been set.
std::array<HCURSOR__, 15> cursors{{{IDC_ARROW},
                                   {IDC_IBEAM},
                                   {IDC_WAIT},
                                   {IDC_CROSS},
                                   {IDC_UPARROW},
                                   {IDC_SIZENWSE},
                                   {IDC_SIZENESW},
                                   {IDC_SIZEWE},
                                   {IDC_SIZENS},
                                   {IDC_SIZEALL},
                                   {IDC_NO},
                                   {IDC_HAND},
                                   {IDC_APPSTARTING},
                                   {IDC_HELP},
                                   {IDC_GRAB}}};

// One flag per virtual key from 0 to 255. The table is shared by all threads, unlike CurrentState,
// so each flag is atomic.
std::array<std::atomic<bool>, 256> asyncKeys{};

// Down sets the sign bit: a key that is both down and toggled gives the word 0x8001, which is
// negative as a SHORT.
SHORT KeyWord(bool down, bool toggled) {
    return static_cast<SHORT>(
        static_cast<std::uint16_t>((down ? 0x8000u : 0u) | (toggled ? 1u : 0u)));
}

bool ValidKey(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256;
}

} // namespace

void SetAsyncKey(UINT virtualKey, bool down) {
    // Keys out of range are ignored; since virtualKey is unsigned, this one test also covers
    // values that would be negative.
    if (virtualKey < asyncKeys.size()) {
        asyncKeys[virtualKey].store(down);
    }
}

SHORT GetKeyState(int virtualKey) {
    if (!ValidKey(virtualKey)) {
        return 0;
    }
    // Reads this thread's keys array, where bit 0x80 means down and bit 0x01 means toggled.
    BYTE key = CurrentState().keys[static_cast<std::size_t>(virtualKey)];
    return KeyWord((key & 0x80) != 0, (key & 0x01) != 0);
}

SHORT GetAsyncKeyState(int virtualKey) {
    if (!ValidKey(virtualKey)) {
        return 0;
    }
    // The async table keeps no toggle state, so the low bit is always clear here.
    return KeyWord(asyncKeys[static_cast<std::size_t>(virtualKey)].load(), false);
}

HWND SetFocus(HWND hwnd) {
    // An unknown window is refused and nothing changes, while null is accepted and clears the
    // focus.
    if (hwnd != nullptr && !OwnWindow(hwnd)) {
        return nullptr;
    }
    auto& state = CurrentState();
    HWND old = state.focus;
    if (old == hwnd) {
        return old;
    }
    // The new focus is stored before WM_KILLFOCUS is sent. WM_SETFOCUS is sent only if that
    // handler has not moved the focus somewhere else in the meantime.
    state.focus = hwnd;
    if (old != nullptr && IsWindow(old)) {
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    if (hwnd != nullptr && state.focus == hwnd) {
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    return CurrentState().focus;
}

HWND SetCapture(HWND hwnd) {
    if (!OwnWindow(hwnd)) {
        return nullptr;
    }
    auto& state = CurrentState();
    HWND old = state.capture;
    state.capture = hwnd;
    // Setting the same window again sends nothing; the window losing the capture learns the new
    // one through lParam.
    if (old != nullptr && old != hwnd) {
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return old;
}

BOOL ReleaseCapture() {
    auto& state = CurrentState();
    HWND old = state.capture;
    state.capture = nullptr;
    if (old != nullptr) {
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    return CurrentState().capture;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // Only a null instance has cursors, so any non-null instance is refused.
    if (instance == nullptr && name != nullptr) {
        for (auto& cursor : cursors) {
            if (std::strcmp(cursor.name, name) == 0) {
                return &cursor;
            }
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR GetCursor() {
    auto& state = CurrentState();
    // With no cursor set yet, the arrow (the first table entry) is reported.
    return state.cursor.value_or(&cursors[0]);
}

HCURSOR SetCursor(HCURSOR cursor) {
    // The old cursor is read before the store. The backend is told only when the handle actually
    // changes, together with the window recorded in cursorWindow.
    HCURSOR old = GetCursor();
    auto& state = CurrentState();
    state.cursor = cursor;
    if (cursor != old) {
        GetWinBackend().CursorChanged(state.cursorWindow, cursor);
    }
    return old;
}

LPCSTR GetCursorName(HCURSOR cursor) {
    // Handles are compared by address, so only handles that LoadCursor returned map back to a
    // name.
    for (auto& entry : cursors) {
        if (&entry == cursor) {
            return entry.name;
        }
    }
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
}

BOOL MessageBeep(UINT) {
    return TRUE;
}
