/*
 * Builds dialogs from templates and implements the Dlg helper calls. The dialog window owns a
 * DialogWindow, then one ControlWindow child is created per template control in template order,
 * and WM_INITDIALOG is sent only after every control exists. A modal run disables the parent and
 * lets the backend run the dialog until EndDialog marks it. It then reads the result and destroys
 * the dialog. The Dlg calls find a control by id with GetDlgItem and send it the matching control
 * message.
 */
#include "platform/win/Dialog.h"

#include "platform/win/ControlWindow.h"
#include "platform/win/DialogWindow.h"
#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Every control is a visible child, and groupStart becomes WS_GROUP, which bounds radio-button
// groups.
DWORD ControlStyle(const DialogControlTemplate& control) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (control.groupStart) {
        style |= WS_GROUP;
    }
    if (control.disabled) {
        style |= WS_DISABLED;
    }
    return style;
}

bool TakesFocus(DialogControlKind kind) {
    return kind != DialogControlKind::Static && kind != DialogControlKind::GroupBox;
}

// Stops at the first control that cannot be created; firstFocus becomes the first enabled control
// other than a label or group box.
bool MakeControls(HWND dialog, const DialogTemplate& dialogTemplate, HWND* firstFocus) {
    for (const auto& control : dialogTemplate.controls) {
        HWND hwnd = CreateWindowOwning(
            std::make_unique<ControlWindow>(control.kind), control.text.c_str(),
            ControlStyle(control), control.rect.left, control.rect.top,
            control.rect.right - control.rect.left, control.rect.bottom - control.rect.top, dialog,
            static_cast<UINT>(control.id), nullptr);
        if (hwnd == nullptr) {
            return false;
        }
        if (*firstFocus == nullptr && TakesFocus(control.kind) && !control.disabled) {
            *firstFocus = hwnd;
        }
    }
    return true;
}

} // namespace

HWND CreateDialogIndirectParam(HINSTANCE, const DialogTemplate& dialogTemplate, HWND parent,
                               DialogHandler* handler, LPARAM initParam) {
    if (dialogTemplate.width < 0 || dialogTemplate.height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto owned = std::make_unique<DialogWindow>(handler);
    DialogWindow* window = owned.get();
    DWORD style = WS_VISIBLE | (parent ? WS_CHILD : WS_POPUP);
    HWND dialog =
        CreateWindowOwning(std::move(owned), dialogTemplate.title.c_str(), style, 0, 0,
                           dialogTemplate.width, dialogTemplate.height, parent, 0, nullptr);
    if (dialog == nullptr) {
        return nullptr;
    }
    HWND firstFocus = nullptr;
    if (!MakeControls(dialog, dialogTemplate, &firstFocus)) {
        // The error is saved and restored so the caller sees why creation failed, not any code set
        // while destroying.
        DWORD error = GetLastError();
        DestroyWindow(dialog);
        SetLastError(error);
        return nullptr;
    }
    window->Open();
    // A nonzero answer to WM_INITDIALOG asks for the default focus; the control is checked again
    // because the handler may have destroyed it.
    if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstFocus), initParam) &&
        firstFocus != nullptr && IsWindow(firstFocus)) {
        SetFocus(firstFocus);
    }
    // The handler may have destroyed the dialog while initialising, which gives null here.
    return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate,
                               HWND parent, DialogHandler* handler, LPARAM initParam) {
    // By the Win32 rule, EnableWindow returns nonzero when the parent was already disabled, so
    // only a parent this call disabled is enabled again.
    bool parentWasDisabled = parent && EnableWindow(parent, FALSE);
    HWND dialog = CreateDialogIndirectParam(instance, dialogTemplate, parent, handler, initParam);
    if (dialog == nullptr) {
        if (parent && !parentWasDisabled) {
            EnableWindow(parent, TRUE);
        }
        return -1;
    }
    // A handler that called EndDialog during WM_INITDIALOG ends the dialog before the backend runs
    // it.
    if (!IsDialogEnded(dialog)) {
        GetWinBackend().RunDialog(dialog);
    }
    INT_PTR result = IDCANCEL;
    if (auto* window = DialogWindow::Of(dialog); window && window->Ended()) {
        result = window->Result();
    }
    DestroyWindow(dialog);
    if (parent && !parentWasDisabled) {
        EnableWindow(parent, TRUE);
    }
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto* window = DialogWindow::Of(dialog);
    if (window == nullptr) {
        return FALSE;
    }
    window->End(result);
    return TRUE;
}

BOOL IsDialogEnded(HWND dialog) {
    auto* window = DialogWindow::Of(dialog);
    return window && window->Ended() ? TRUE : FALSE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return FALSE;
    }
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!OwnWindow(dialog)) {
        return FALSE;
    }
    // Ids missing from the dialog are skipped, and each button is set directly rather than through
    // its group, so buttons outside first to last are left as they are.
    for (int id = first; id <= last; ++id) {
        if (HWND control = GetDlgItem(dialog, id)) {
            SendMessage(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        if (buffer != nullptr && maxCount > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowText(control, buffer, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // With isSigned the bits are read as INT: 4294967295 prints as -1.
    std::string text = isSigned ? std::to_string(static_cast<INT>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    auto fail = [translated] {
        if (translated != nullptr) {
            *translated = FALSE;
        }
        return 0u;
    };
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return fail();
    }
    // Leaves room for the reported length plus a terminator, then cuts the string to the
    // characters actually copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLength(control)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowText(control, text.data(), static_cast<int>(text.size()))));
    auto begin = text.find_first_not_of(" \t");
    auto end = text.find_last_not_of(" \t");
    // Blank text fails, and unsigned text may not start with a minus sign, which strtoll would
    // otherwise accept.
    if (begin == std::string::npos || (!isSigned && text[begin] == '-')) {
        return fail();
    }
    std::string number = text.substr(begin, end - begin + 1);
    char* stop = nullptr;
    errno = 0;
    long long value = std::strtoll(number.c_str(), &stop, 10);
    // The range is checked on the long long, so 4294967296 fails either way and -1 fails unsigned;
    // text after the digits, such as 12a, fails because stop must reach the end.
    bool fits =
        isSigned ? (value >= INT_MIN && value <= INT_MAX) : (value >= 0 && value <= UINT_MAX);
    if (errno != 0 || stop == number.c_str() || *stop != '\0' || !fits) {
        return fail();
    }
    if (translated != nullptr) {
        *translated = TRUE;
    }
    return static_cast<UINT>(value);
}
