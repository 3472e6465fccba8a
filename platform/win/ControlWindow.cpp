/*
 * Keeps each dialog control's state in its handler and answers control messages by kind: a check
 * mark for buttons, a range and position for a track bar, and items with their data and a
 * selection for a combo box. WindowProc routes each message by the kind fixed at construction, and
 * anything a kind does not handle goes to DefWindowProc. A click or a changed edit text is
 * reported to the parent as WM_COMMAND. A radio button finds its group in the parent's child list,
 * bounded by WS_GROUP and by non-radio neighbours.
 */
#include "platform/win/ControlWindow.h"

#include "platform/win/Dialog.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// A missing record, or a handler that is not a ControlWindow, counts as not a radio button, and so
// ends a group.
bool IsRadio(const std::shared_ptr<WindowRecord>& record) {
    auto* control = record ? ControlWindow::Of(record->handle) : nullptr;
    return control && control->Kind() == DialogControlKind::RadioButton;
}

// Writes at most maxCount - 1 characters plus a terminator and returns the count copied: "Hello"
// with maxCount 5 writes "Hell" and returns 4.
int CopyText(const std::string& text, LPSTR buffer, std::size_t maxCount) {
    if (buffer == nullptr || maxCount == 0) {
        return 0;
    }
    auto count = std::min(text.size(), maxCount - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

LPCSTR TextOf(LPARAM lParam) {
    return lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
}

} // namespace

ControlWindow* ControlWindow::Of(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    return record ? dynamic_cast<ControlWindow*>(record->handler) : nullptr;
}

LRESULT ControlWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (kind_) {
    case DialogControlKind::PushButton:
    case DialogControlKind::CheckBox:
    case DialogControlKind::RadioButton:
        return Button(hwnd, message, wParam, lParam);
    case DialogControlKind::TrackBar:
        return TrackBar(hwnd, message, wParam, lParam);
    case DialogControlKind::ComboBox:
        return ComboBox(hwnd, message, wParam, lParam);
    case DialogControlKind::Edit:
        return Edit(hwnd, message, wParam, lParam);
    case DialogControlKind::Static:
    case DialogControlKind::GroupBox:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void ControlWindow::Notify(HWND hwnd, WORD code) {
    auto record = OwnWindow(hwnd);
    if (record && record->parent) {
        // The id is the low word and the notification the high word of wParam, as Dialog.h
        // describes.
        SendMessage(record->parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(record->id), code),
                    reinterpret_cast<LPARAM>(hwnd));
    }
}

LRESULT ControlWindow::Button(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_GETCHECK:
        return checked_ ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (kind_ != DialogControlKind::PushButton) {
            checked_ = wParam == BST_CHECKED;
        }
        return 0;
    case BM_CLICK:
        // A disabled or hidden button neither changes nor notifies and returns 0, while a handled
        // click returns 1.
        if (!IsWindowEnabled(hwnd) || !IsWindowVisible(hwnd)) {
            return 0;
        }
        if (kind_ == DialogControlKind::CheckBox) {
            checked_ = !checked_;
        } else if (kind_ == DialogControlKind::RadioButton) {
            CheckInGroup(hwnd);
        }
        Notify(hwnd, BN_CLICKED);
        return 1;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void ControlWindow::CheckInGroup(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    auto parent = record ? WindowTable::Instance().Find(record->parent) : nullptr;
    if (!parent) {
        checked_ = true;
        return;
    }
    const auto& siblings = parent->children;
    auto self = std::find(siblings.begin(), siblings.end(), hwnd);
    auto first = self;
    // Walks back while this button has no WS_GROUP and the previous sibling is a radio button, so
    // the group starts at a WS_GROUP button or just after a non-radio sibling.
    while (!(WindowTable::Instance().Find(*first)->style & WS_GROUP) && first != siblings.begin() &&
           IsRadio(WindowTable::Instance().Find(*(first - 1)))) {
        --first;
    }
    // Goes forward until a non-radio sibling or another WS_GROUP button: with siblings label, A
    // (WS_GROUP), B, C, check box, a click on C checks C and clears A and B.
    for (auto it = first; it != siblings.end(); ++it) {
        auto sibling = WindowTable::Instance().Find(*it);
        if (!IsRadio(sibling) || (it != first && (sibling->style & WS_GROUP))) {
            break;
        }
        SendMessage(*it, BM_SETCHECK, *it == hwnd ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

LRESULT ControlWindow::TrackBar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every setter re-clamps, so the position always lies between rangeMin_ and rangeMax_.
    auto clamp = [this] { position_ = std::clamp(position_, rangeMin_, rangeMax_); };
    switch (message) {
    case TBM_GETPOS:
        return position_;
    case TBM_GETRANGEMIN:
        return rangeMin_;
    case TBM_GETRANGEMAX:
        return rangeMax_;
    case TBM_SETPOS:
        position_ = static_cast<int>(lParam);
        clamp();
        return 0;
    case TBM_SETRANGE:
        rangeMin_ = GET_X_LPARAM(lParam);
        // A maximum below the minimum is raised to it: MAKELPARAM(50, 10) gives the range 50 to
        // 50.
        rangeMax_ = std::max(rangeMin_, GET_Y_LPARAM(lParam));
        clamp();
        return 0;
    case TBM_SETRANGEMIN:
        rangeMin_ = std::min(static_cast<int>(lParam), rangeMax_);
        clamp();
        return 0;
    case TBM_SETRANGEMAX:
        rangeMax_ = std::max(static_cast<int>(lParam), rangeMin_);
        clamp();
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT ControlWindow::SelectItem(WPARAM index) {
    auto wanted = static_cast<LPARAM>(index);
    // Any index outside the items, including WPARAM -1, clears the selection and returns CB_ERR.
    if (wanted < 0 || wanted >= static_cast<LPARAM>(items_.size())) {
        selection_ = -1;
        return CB_ERR;
    }
    selection_ = static_cast<int>(wanted);
    return selection_;
}

LRESULT ControlWindow::ComboBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // These are worked out for every message; at falls back to the first item when the index is
    // out of range, and is used only after inRange is checked.
    auto index = static_cast<LPARAM>(wParam);
    bool inRange = index >= 0 && index < static_cast<LPARAM>(items_.size());
    auto at = items_.begin() + (inRange ? index : 0);
    switch (message) {
    case CB_ADDSTRING:
        items_.emplace_back(TextOf(lParam), 0);
        return static_cast<LRESULT>(items_.size() - 1);
    case CB_INSERTSTRING:
        if (index == -1) {
            items_.emplace_back(TextOf(lParam), 0);
            return static_cast<LRESULT>(items_.size() - 1);
        }
        if (index < 0 || index > static_cast<LPARAM>(items_.size())) {
            return CB_ERR;
        }
        items_.emplace(items_.begin() + index, TextOf(lParam), 0);
        // An item inserted at or before the selection moves it down, so the same text stays
        // selected: selection 2 with an insert at 1 becomes 3.
        if (selection_ >= index) {
            ++selection_;
        }
        return index;
    case CB_DELETESTRING:
        if (!inRange) {
            return CB_ERR;
        }
        items_.erase(at);
        // Deleting the selected item clears the selection, and deleting one before it shifts it
        // back; the count left is returned.
        if (selection_ == index) {
            selection_ = -1;
        } else if (selection_ > index) {
            --selection_;
        }
        return static_cast<LRESULT>(items_.size());
    case CB_RESETCONTENT:
        items_.clear();
        selection_ = -1;
        return 0;
    case CB_GETCOUNT:
        return static_cast<LRESULT>(items_.size());
    case CB_GETCURSEL:
        return selection_;
    case CB_SETCURSEL:
        return SelectItem(wParam);
    case CB_GETLBTEXT:
        // No buffer length is given, so the buffer is taken to hold the item's length plus one, as
        // CB_GETLBTEXTLEN tells the caller to allow.
        return inRange ? CopyText(at->first, reinterpret_cast<LPSTR>(lParam), at->first.size() + 1)
                       : CB_ERR;
    case CB_GETLBTEXTLEN:
        return inRange ? static_cast<LRESULT>(at->first.size()) : CB_ERR;
    case CB_GETITEMDATA:
        return inRange ? at->second : CB_ERR;
    case CB_SETITEMDATA:
        if (!inRange) {
            return CB_ERR;
        }
        at->second = lParam;
        return 0;
    case CB_FINDSTRINGEXACT: {
        // Searches after `index` and wraps round, ignoring case, as the platform does.
        auto count = static_cast<LPARAM>(items_.size());
        for (LPARAM step = 1; step <= count; ++step) {
            // Starts just after index, or at 0 when index is negative, and wraps: with four items
            // and index 2 the order is 3, 0, 1, 2. An empty list skips the loop and returns
            // CB_ERR.
            LPARAM i = ((index < 0 ? -1 : index) + step) % count;
            if (strcasecmp(items_[static_cast<std::size_t>(i)].first.c_str(), TextOf(lParam)) ==
                0) {
                return i;
            }
        }
        return CB_ERR;
    }
    case WM_GETTEXT:
        return selection_ < 0 ? CopyText("", reinterpret_cast<LPSTR>(lParam), wParam)
                              : CopyText(items_[static_cast<std::size_t>(selection_)].first,
                                         reinterpret_cast<LPSTR>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return selection_ < 0 ? 0
                              : static_cast<LRESULT>(
                                    items_[static_cast<std::size_t>(selection_)].first.size());
    case WM_SETTEXT: {
        // A drop-down list shows only its items: the text selects the item that has it.
        LRESULT found = ComboBox(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        return found == CB_ERR ? CB_ERR : (SelectItem(static_cast<WPARAM>(found)), TRUE);
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT ControlWindow::Edit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SETTEXT) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto record = OwnWindow(hwnd);
    // The current text is compared before the default handling runs, and EN_CHANGE is sent
    // afterwards only when the two differ.
    bool changed = record && record->text != TextOf(lParam);
    LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
    if (changed) {
        Notify(hwnd, EN_CHANGE);
    }
    return result;
}
