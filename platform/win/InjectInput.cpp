/*
 * Turns what a user does into messages on the emulated window system. Mouse and key injection
 * first record the new physical state of keys and buttons in the async key table, then pick a
 * target window (the capture, the focus, or the deepest child under the point) and post to it, so
 * handling waits until the queue is pumped. The dialog helpers instead change a control directly
 * and send its notification to the dialog at once. They refuse controls that are disabled, hidden
 * or missing.
 */
#include "platform/win/InjectInput.h"

#include "platform/win/ControlWindow.h"
#include "platform/win/Dialog.h"
#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"
#include "platform/win/WindowTable.h"

#include <optional>

namespace {

bool KeyDown(UINT virtualKey) {
    // GetAsyncKeyState sets the high bit of a SHORT for a key that is down, so a down key reads as
    // a negative value.
    return GetAsyncKeyState(static_cast<int>(virtualKey)) < 0;
}

// A down or double-click message marks the button as held, and only the up message releases it.
// This runs before MouseKeys, so wParam shows the state after the action: WM_LBUTTONUP carries no
// MK_LBUTTON.
void NoteButtons(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        SetAsyncKey(VK_LBUTTON, message != WM_LBUTTONUP);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        SetAsyncKey(VK_RBUTTON, message != WM_RBUTTONUP);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        SetAsyncKey(VK_MBUTTON, message != WM_MBUTTONUP);
        break;
    default:
        break;
    }
}

WPARAM MouseKeys() {
    WPARAM keys = 0;
    keys |= KeyDown(VK_LBUTTON) ? MK_LBUTTON : 0;
    keys |= KeyDown(VK_RBUTTON) ? MK_RBUTTON : 0;
    keys |= KeyDown(VK_MBUTTON) ? MK_MBUTTON : 0;
    keys |= KeyDown(VK_SHIFT) ? MK_SHIFT : 0;
    keys |= KeyDown(VK_CONTROL) ? MK_CONTROL : 0;
    return keys;
}

// The deepest visible child under client point (x, y) of `hwnd`, the last made on top.
HWND WindowAt(HWND hwnd, POINT point) {
    // An unknown handle is returned as it is. A matching child recurses with the point moved into
    // the child's coordinates: (50, 40) over a child whose rect starts at (10, 10) becomes (40,
    // 30).
    auto record = WindowTable::Instance().Find(hwnd);
    if (!record) {
        return hwnd;
    }
    for (auto it = record->children.rbegin(); it != record->children.rend(); ++it) {
        auto child = WindowTable::Instance().Find(*it);
        if (child && (child->style & WS_VISIBLE) && PtInRect(child->rect, point)) {
            return WindowAt(*it, POINT{point.x - child->rect.left, point.y - child->rect.top});
        }
    }
    return hwnd;
}

// The character a key types on a US keyboard, if any.
std::optional<char> CharacterOf(UINT key, bool shift, bool control) {
    // Virtual key codes for letters are the uppercase codes. Control gives the control code, for
    // example Ctrl+C gives 'C' - 'A' + 1 = 3. Shift keeps the uppercase letter, and with neither
    // key the letter is moved to lowercase.
    if (key >= 'A' && key <= 'Z') {
        if (control) {
            return static_cast<char>(key - 'A' + 1);
        }
        return static_cast<char>(shift ? key : key - 'A' + 'a');
    }
    if (key >= '0' && key <= '9') {
        // The table is indexed by digit, so Shift+2 gives shifted[2], which is '@'.
        static constexpr char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[key - '0'] : static_cast<char>(key);
    }
    switch (key) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return '\x1b';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_OEM_PLUS:
        return shift ? '+' : '=';
    case VK_OEM_MINUS:
        return shift ? '_' : '-';
    case VK_OEM_COMMA:
        return shift ? '<' : ',';
    case VK_OEM_PERIOD:
        return shift ? '>' : '.';
    default:
        return std::nullopt;
    }
}

HWND KeyTarget() {
    HWND focus = GetFocus();
    // A disabled focus window takes no keys; both this case and a missing focus fail with
    // ERROR_INVALID_WINDOW_HANDLE.
    if (focus == nullptr || !IsWindowEnabled(focus)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return focus;
}

ControlWindow* ActiveControl(HWND dialog, int id, HWND* hwnd) {
    *hwnd = GetDlgItem(dialog, id);
    if (*hwnd == nullptr || !IsWindowEnabled(*hwnd) || !IsWindowVisible(*hwnd)) {
        return nullptr;
    }
    return ControlWindow::Of(*hwnd);
}

} // namespace

HWND InjectMouse(HWND window, UINT message, int x, int y, int wheelDelta) {
    if (!OwnWindow(window)) {
        return nullptr;
    }
    if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Button state is recorded after the message range check but before the target is checked, so
    // a message that is then refused still leaves the button marked.
    NoteButtons(message);
    POINT screen{x, y};
    ClientToScreen(window, &screen);
    HWND target = GetCapture();
    // Without a capture, a wheel message goes to the focus window, or to the given window when
    // there is no focus, and not to the window under the point.
    if (message == WM_MOUSEWHEEL && target == nullptr) {
        target = GetFocus() ? GetFocus() : window;
    }
    if (target == nullptr) {
        target = WindowAt(window, POINT{x, y});
    }
    if (!IsWindowEnabled(target)) {
        return nullptr;
    }
    WPARAM keys = MouseKeys();
    BOOL posted = FALSE;
    if (message == WM_MOUSEWHEEL) {
        // The high word of wParam carries the wheel delta and the low word the MK_ flags, while
        // lParam keeps screen coordinates.
        posted = PostMessage(target, message, MAKEWPARAM(static_cast<int>(keys), wheelDelta),
                             MAKELPARAM(screen.x, screen.y));
    } else {
        // Other mouse messages reach the target in the target's own client coordinates, converted
        // back from the screen point.
        POINT local = screen;
        ScreenToClient(target, &local);
        posted = PostMessage(target, message, keys, MAKELPARAM(local.x, local.y));
    }
    return posted ? target : nullptr;
}

BOOL InjectKey(UINT virtualKey, bool down) {
    HWND target = KeyTarget();
    // Keys above 0xFF have no slot in the 256-entry key tables, so they are refused.
    if (target == nullptr || virtualKey > 0xFF) {
        return FALSE;
    }
    // The old state is read before SetAsyncKey overwrites it, which gives bit 30: a second press
    // while the key is held is posted with bit 30 set.
    bool wasDown = KeyDown(virtualKey);
    SetAsyncKey(virtualKey, down);
    // Repeat count 1; bit 30 the previous state; bit 31 set for a release.
    auto flags =
        static_cast<std::uint32_t>(1u | (wasDown ? 1u << 30 : 0u) | (down ? 0u : 1u << 31));
    // Going through int32 makes bit 31 the sign, so on a wider LPARAM the lParam of a release is
    // negative.
    auto lParam = static_cast<LPARAM>(static_cast<std::int32_t>(flags));
    if (!PostMessage(target, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, lParam)) {
        return FALSE;
    }
    if (down) {
        // Shift and Control are read from the async table, so they must already have been injected
        // down to affect the character; WM_CHAR reuses the key's lParam.
        if (auto c = CharacterOf(virtualKey, KeyDown(VK_SHIFT), KeyDown(VK_CONTROL))) {
            return PostMessage(target, WM_CHAR, static_cast<unsigned char>(*c), lParam);
        }
    }
    return TRUE;
}

BOOL InjectKeyStroke(UINT virtualKey) {
    // The && stops after a failed press, so no release is posted in that case.
    return InjectKey(virtualKey, true) && InjectKey(virtualKey, false) ? TRUE : FALSE;
}

BOOL InjectChar(char character) {
    HWND target = KeyTarget();
    if (target == nullptr) {
        return FALSE;
    }
    // lParam 1 is a repeat count of one with no other key flags.
    return PostMessage(target, WM_CHAR, static_cast<unsigned char>(character), 1);
}

BOOL ClickDlgItem(HWND dialog, int id) {
    HWND hwnd = nullptr;
    auto* control = ActiveControl(dialog, id, &hwnd);
    if (control == nullptr || (control->Kind() != DialogControlKind::PushButton &&
                               control->Kind() != DialogControlKind::CheckBox &&
                               control->Kind() != DialogControlKind::RadioButton)) {
        return FALSE;
    }
    // Whether the button reports success to BM_CLICK decides the result.
    return SendMessage(hwnd, BM_CLICK, 0, 0) ? TRUE : FALSE;
}

BOOL ChooseDlgComboItem(HWND dialog, int id, int index) {
    HWND hwnd = nullptr;
    auto* control = ActiveControl(dialog, id, &hwnd);
    // The index is checked against CB_GETCOUNT, so -1 cannot clear the selection through this
    // call.
    if (control == nullptr || control->Kind() != DialogControlKind::ComboBox || index < 0 ||
        index >= SendMessage(hwnd, CB_GETCOUNT, 0, 0)) {
        return FALSE;
    }
    // Choosing the item that is already selected sends nothing and still returns TRUE.
    if (SendMessage(hwnd, CB_GETCURSEL, 0, 0) != index) {
        SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(hwnd));
    }
    return TRUE;
}

BOOL SlideDlgTrackBar(HWND dialog, int id, int position) {
    HWND hwnd = nullptr;
    auto* control = ActiveControl(dialog, id, &hwnd);
    if (control == nullptr || control->Kind() != DialogControlKind::TrackBar) {
        return FALSE;
    }
    SendMessage(hwnd, TBM_SETPOS, TRUE, position);
    // Reading the position back means the dialog is told what the track bar accepted: sliding to
    // 150 on a 0 to 100 bar reports 100.
    auto reached = static_cast<int>(SendMessage(hwnd, TBM_GETPOS, 0, 0));
    SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, reached),
                reinterpret_cast<LPARAM>(hwnd));
    return TRUE;
}

BOOL TypeDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND hwnd = nullptr;
    auto* control = ActiveControl(dialog, id, &hwnd);
    if (control == nullptr || control->Kind() != DialogControlKind::Edit) {
        return FALSE;
    }
    return SetWindowText(hwnd, text);
}
