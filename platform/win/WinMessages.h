// Message numbers, their parameter flags and packing helpers, window styles and
// virtual-key codes, with the platform's well-known values.
#pragma once

#include "platform/com/WinTypes.h"

// ---- Window messages ----
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTEISCHANGING = 0x0310;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_USER = 0x0400;

// These pairs serve as the first and last of a message filter: WM_MOUSEFIRST..WM_MOUSELAST covers
// every mouse message from WM_MOUSEMOVE to WM_MOUSEWHEEL, inclusive.
inline constexpr UINT WM_MOUSEFIRST = WM_MOUSEMOVE;
inline constexpr UINT WM_MOUSELAST = WM_MOUSEWHEEL;
inline constexpr UINT WM_KEYFIRST = WM_KEYDOWN;
inline constexpr UINT WM_KEYLAST = WM_CHAR;

// ---- Message parameters ----
// Keys and buttons held during a mouse message (low word of wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// These flags are bits, so several can be set at once: left button plus Shift is 0x0005.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// One wheel notch; GET_WHEEL_DELTA_WPARAM gives signed multiples of it, such as -120 for one notch
// toward the user.
inline constexpr int WHEEL_DELTA = 120;

// WM_SIZE wParam.
inline constexpr WPARAM SIZE_RESTORED = 0;

// WM_SETCURSOR: hit-test code in the low word of lParam.
inline constexpr WORD HTCLIENT = 1;

// WM_HSCROLL/WM_VSCROLL from a track bar: the request in the low word of wParam.
inline constexpr WORD TB_THUMBPOSITION = 4;
// Tracking requests arrive in LOWORD(wParam) and are compared with these values.
inline constexpr WORD TB_ENDTRACK = 8;

// PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0x0000;
// With PM_NOREMOVE, the matched message stays queued.
inline constexpr UINT PM_REMOVE = 0x0001;

// ---- Window styles ----
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
// Create sets WS_CHILD on every window that has a parent and clears it on every window that has
// none, whatever the caller passed.
inline constexpr DWORD WS_CHILD = 0x40000000;
// ShowWindow sets and clears this bit. IsWindowVisible needs it on the window and on each
// ancestor.
inline constexpr DWORD WS_VISIBLE = 0x10000000;
// EnableWindow toggles this bit, and IsWindowEnabled reads it.
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
// ShowWindow treats every command other than SW_HIDE as showing the window.
inline constexpr int SW_SHOW = 5;

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
// SetWindowPos keeps the current position for SWP_NOMOVE and the current size for SWP_NOSIZE, and
// passes SWP_NOREDRAW on as MoveWindow's repaint FALSE.
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// ---- Virtual-key codes (letters and digits are their upper-case ASCII codes) ----
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
// DefWindowProc answers this key in WM_KEYDOWN with WM_HELP.
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;
// Punctuation keys of a US keyboard.
inline constexpr UINT VK_OEM_PLUS = 0xBB;
inline constexpr UINT VK_OEM_COMMA = 0xBC;
inline constexpr UINT VK_OEM_MINUS = 0xBD;
inline constexpr UINT VK_OEM_PERIOD = 0xBE;

// ---- Packing of message parameters ----
constexpr WORD LOWORD(std::uintptr_t v) noexcept {
    // Masks before the cast, so only bits 0..15 of any wider value survive.
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) noexcept {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// Two 16-bit halves; negative coordinates keep their bits.
constexpr LPARAM MAKELPARAM(int low, int high) noexcept {
    // Each half is cut to 16 bits before packing. For MAKELPARAM(-1, 2), the low half is 0xFFFF
    // and the high half is 0x20000, giving 0x0002FFFF. The int32 step sign-extends: MAKELPARAM(0,
    // -1) gives -65536, not 0xFFFF0000.
    return static_cast<LPARAM>(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(low) & 0xFFFFu) | (static_cast<std::uint32_t>(high) << 16)));
}
constexpr WPARAM MAKEWPARAM(int low, int high) noexcept {
    // Unlike MAKELPARAM, both halves are masked, so the result is never sign-extended.
    // MAKEWPARAM(0, -120) gives 0xFF880000.
    return (static_cast<WPARAM>(static_cast<std::uint32_t>(low)) & 0xFFFFu) |
           ((static_cast<WPARAM>(static_cast<std::uint32_t>(high)) & 0xFFFFu) << 16);
}
// Signed coordinates of a mouse message.
constexpr int GET_X_LPARAM(LPARAM lp) noexcept {
    // Going through SHORT restores the sign: the low word 0xFFFF reads back as -1, so
    // MAKELPARAM(-1, 2) gives x = -1.
    return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp) noexcept {
    // Because MAKELPARAM sign-extends, a negative y such as -1 (LPARAM -65536) still has 0xFFFF in
    // bits 16..31 and reads back as -1.
    return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wp) noexcept {
    // The high word as signed: 0xFF88 reads as -120, one notch toward the user.
    return static_cast<SHORT>(HIWORD(wp));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp) noexcept {
    return LOWORD(wp);
}
