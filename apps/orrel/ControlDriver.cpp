/*
 * Drives a control's window the way a user would: each action checks its arguments first, focuses
 * the window, injects mouse or key input with any modifier keys held around it, and then pumps the
 * queue. Menu and Choose both work by installing a callback on the headless backend, through
 * PopupAnswer, for the length of one right click. The callback either only reads the popup into a
 * MenuEntry tree, or answers it with an item id. Menu remembers the window, the point and the
 * items it read. Choose accepts only a window that Menu read last, and right-clicks again at that
 * same point.
 */
#include "apps/orrel/ControlDriver.h"

#include "apps/orrel/JsError.h"
#include "host/draw/KvPicture.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InjectInput.h"
#include "platform/win/InputState.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <cctype>
#include <map>

namespace {

// A window that keeps posting to itself must not hang the script.
constexpr int kMaxPumpRounds = 10000;

// The modifier keys to hold down around one action; both start released.
struct Modifiers {
    bool shift = false;
    bool control = false;
};

// Splits the text at spaces, '+', ',' and '|', and lowers each word before matching it.
// "Ctrl+Shift" sets both keys, "control|shift" does the same, and an empty text sets neither.
// Repeated separators make empty words, which are skipped; any other word throws a TypeError.
Modifiers ParseModifiers(const std::string& text) {
    Modifiers modifiers;
    std::string word;
    // Matches the word gathered so far and then empties it, so each separator ends one word.
    auto take = [&] {
        if (word == "shift") {
            modifiers.shift = true;
        } else if (word == "ctrl" || word == "control") {
            modifiers.control = true;
        } else if (!word.empty()) {
            throw JsError(JsError::Kind::Type,
                          "unknown modifier '" + word + "' (the modifiers are shift and ctrl)");
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '+' || c == ',' || c == '|') {
            take();
        } else {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // The last word has no separator after it, so it is matched here.
    take();
    return modifiers;
}

// Holds the modifier keys down for one action, as the user would around a click.
class HeldModifiers {
public:
    // Keys go down in the constructor and up in the destructor, so they are released even when the
    // injection between the two throws.
    explicit HeldModifiers(Modifiers modifiers) : modifiers_(modifiers) { Press(true); }
    ~HeldModifiers() { Press(false); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    // Sends Control before Shift, in the same order for pressing and for releasing.
    void Press(bool down) const {
        if (modifiers_.control) {
            InjectKey(VK_CONTROL, down);
        }
        if (modifiers_.shift) {
            InjectKey(VK_SHIFT, down);
        }
    }
    Modifiers modifiers_;
};

// Calls SetFocus only when the focus is on another window.
void Focus(HWND window) {
    if (GetFocus() != window) {
        SetFocus(window);
    }
}

// The action name must match exactly: unlike key names, it is not lowered first, so "Down" throws.
UINT MouseMessage(const std::string& action) {
    static const std::map<std::string, UINT> kActions{
        {"move", WM_MOUSEMOVE},    {"down", WM_LBUTTONDOWN}, {"up", WM_LBUTTONUP},
        {"rdown", WM_RBUTTONDOWN}, {"rup", WM_RBUTTONUP},    {"mdown", WM_MBUTTONDOWN},
        {"mup", WM_MBUTTONUP},     {"wheel", WM_MOUSEWHEEL}, {"dblclick", WM_LBUTTONDBLCLK},
    };
    auto found = kActions.find(action);
    if (found == kActions.end()) {
        throw JsError(JsError::Kind::Type,
                      "unknown mouse action '" + action +
                          "' (the actions are move, down, up, rdown, rup, mdown, mup, wheel "
                          "and dblclick)");
    }
    return found->second;
}

// Names are looked up in lower case, so callers lower them first, as Key does.
UINT NamedKey(const std::string& name) {
    static const std::map<std::string, UINT> kKeys{
        {"space", VK_SPACE},  {"left", VK_LEFT},      {"right", VK_RIGHT},   {"up", VK_UP},
        {"down", VK_DOWN},    {"delete", VK_DELETE},  {"escape", VK_ESCAPE}, {"enter", VK_RETURN},
        {"tab", VK_TAB},      {"backspace", VK_BACK}, {"home", VK_HOME},     {"end", VK_END},
        {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT},  {"insert", VK_INSERT},
    };
    auto found = kKeys.find(name);
    if (found == kKeys.end()) {
        throw JsError(JsError::Kind::Type, "unknown key '" + name + "'");
    }
    return found->second;
}

// InjectMouse returns null when the message did not reach the window, and that becomes a JsError.
void Click(HWND window, UINT message, int x, int y) {
    if (InjectMouse(window, message, x, y) == nullptr) {
        throw JsError("the mouse message did not reach the control", E_FAIL);
    }
}

// Sends right-button down and then up at the same point, and pumps while the caller's PopupAnswer
// is still installed, so whatever popup the clicks bring up is answered before the caller checks
// the result.
void RightClick(HWND window, int x, int y) {
    Focus(window);
    Click(window, WM_RBUTTONDOWN, x, y);
    Click(window, WM_RBUTTONUP, x, y);
    ControlDriver::Pump();
}

// Reads the menu by position into a tree. An item that opens a submenu gets its children in items
// and keeps id 0; any other item gets its command id.
std::vector<ControlDriver::MenuEntry> ReadMenu(HMENU menu) {
    std::vector<ControlDriver::MenuEntry> entries;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const auto position = static_cast<UINT>(i);
        ControlDriver::MenuEntry entry;
        const UINT state = GetMenuState(menu, position, MF_BYPOSITION);
        entry.separator = (state & MF_SEPARATOR) != 0;
        // A separator is never reported as enabled, even when it carries no grayed or disabled
        // flag.
        entry.enabled = (state & (MF_GRAYED | MF_DISABLED)) == 0 && !entry.separator;
        entry.checked = (state & MF_CHECKED) != 0;
        // The first call, with no buffer, only asks for the length. The buffer gets one more char
        // for the terminating NUL, which is then trimmed: "Copy" has length 4, is read into 5
        // chars and resized to 4.
        const int length = GetMenuString(menu, position, nullptr, 0, MF_BYPOSITION);
        if (length > 0) {
            std::string text(static_cast<std::size_t>(length) + 1, '\0');
            GetMenuString(menu, position, text.data(), length + 1, MF_BYPOSITION);
            text.resize(static_cast<std::size_t>(length));
            entry.text = text;
        }
        if (HMENU submenu = GetSubMenu(menu, i)) {
            entry.items = ReadMenu(submenu);
        } else {
            entry.id = GetMenuItemID(menu, i);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Searches depth first in menu order and returns the first match, so with a duplicate id the
// earlier item wins. Separators and submenu headers never match, so only an item that runs a
// command can be found.
const ControlDriver::MenuEntry* FindItem(const std::vector<ControlDriver::MenuEntry>& entries,
                                         UINT id) {
    for (const auto& entry : entries) {
        if (!entry.separator && entry.items.empty() && entry.id == id) {
            return &entry;
        }
        // A leaf's items are empty, so this recursion returns null for it at once.
        if (const auto* inner = FindItem(entry.items, id)) {
            return inner;
        }
    }
    return nullptr;
}

// Answers the popup menus shown while it lives, and puts the backend back afterwards.
class PopupAnswer {
public:
    // The chooser is installed on the default backend for as long as this object lives. The
    // destructor installs an empty chooser, so a later popup is never answered by a callback whose
    // captured locals have gone.
    explicit PopupAnswer(HeadlessBackend::PopupChooser chooser) {
        HeadlessBackend::Default().SetPopupChooser(std::move(chooser));
    }
    ~PopupAnswer() { HeadlessBackend::Default().SetPopupChooser({}); }
    PopupAnswer(const PopupAnswer&) = delete;
    PopupAnswer& operator=(const PopupAnswer&) = delete;
};

} // namespace

// Repeats PumpPendingMessages until a round dispatches nothing, or for at most kMaxPumpRounds
// rounds. Rounds of 3, 1 and then 0 messages return 4.
int ControlDriver::Pump() {
    int total = 0;
    for (int round = 0; round < kMaxPumpRounds; ++round) {
        const int dispatched = PumpPendingMessages();
        if (dispatched == 0) {
            break;
        }
        total += dispatched;
    }
    return total;
}

void ControlDriver::Resize(const ScriptControl& control, int width, int height) {
    // Both sides must lie in 1 to KvPicture::kMaxSize; a zero or negative size throws a RangeError
    // before the window is touched.
    if (width < 1 || height < 1 || width > KvPicture::kMaxSize || height > KvPicture::kMaxSize) {
        throw JsError(JsError::Kind::Range, "Orrel.resize: a size is 1 to " +
                                                std::to_string(KvPicture::kMaxSize) + " pixels");
    }
    // Passes the window's current left and top to MoveWindow, so only the size changes.
    RECT rect{};
    GetWindowRect(control.window, &rect);
    if (!MoveWindow(control.window, rect.left, rect.top, width, height, TRUE)) {
        throw JsError("Orrel.resize: the window refused the size", E_FAIL);
    }
    Pump();
}

void ControlDriver::Mouse(const ScriptControl& control, const std::string& action, int x, int y,
                          const std::string& modifiers, int notches) {
    // The action and the modifiers are both parsed before any input is sent, so a bad argument
    // injects nothing.
    const UINT message = MouseMessage(action);
    const Modifiers held = ParseModifiers(modifiers);
    // Notches are checked only for the wheel; other actions ignore them. The wheel accepts a
    // nonzero count no larger than kMaxNotches either way. Three notches become 3 * WHEEL_DELTA,
    // that is 360.
    if (message == WM_MOUSEWHEEL &&
        (notches == 0 || notches < -kMaxNotches || notches > kMaxNotches)) {
        throw JsError(JsError::Kind::Range,
                      "Orrel.mouse: a wheel turns by 1 to " + std::to_string(kMaxNotches) +
                          " notches either way, not " + std::to_string(notches));
    }
    Focus(control.window);
    {
        // The inner block releases the keys before the pump, so handlers run with the modifiers
        // already up, as after a real click.
        HeldModifiers keys(held);
        if (InjectMouse(control.window, message, x, y,
                        message == WM_MOUSEWHEEL ? notches * WHEEL_DELTA : 0) == nullptr) {
            throw JsError("the mouse message did not reach the control", E_FAIL);
        }
    }
    Pump();
}

void ControlDriver::Key(const ScriptControl& control, const std::string& key,
                        const std::string& modifiers) {
    Modifiers held = ParseModifiers(modifiers);
    UINT virtualKey = 0;
    char character = 0;
    // A single character is mapped in this order. A letter becomes the virtual key of its capital,
    // so "a" and "A" both send 'A', with Shift added for "A". A digit is its own virtual key and a
    // space is VK_SPACE. Any other printable ASCII character, such as "%", has no virtual key here
    // and is sent as a character instead.
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        if (std::isalpha(c)) {
            // A capital is typed with Shift.
            held.shift = held.shift || std::isupper(c) != 0;
            virtualKey = static_cast<UINT>(std::toupper(c));
        } else if (std::isdigit(c)) {
            virtualKey = c;
        } else if (c == ' ') {
            virtualKey = VK_SPACE;
        } else if (c >= 0x21 && c < 0x7F) {
            character = static_cast<char>(c);
        } else {
            throw JsError(JsError::Kind::Type, "Orrel.key: keys are printable ASCII characters");
        }
    } else {
        std::string lower = key;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        virtualKey = NamedKey(lower);
    }
    Focus(control.window);
    {
        HeldModifiers keys(held);
        // Exactly one of the two is set: a character goes through InjectChar, and everything else
        // goes through a keystroke of its virtual key.
        const BOOL sent = character != 0 ? InjectChar(character) : InjectKeyStroke(virtualKey);
        if (!sent) {
            throw JsError("the key did not reach the control", E_FAIL);
        }
    }
    Pump();
}

// An empty list is returned without a click when the point is outside the client area.
std::vector<ControlDriver::MenuEntry> ControlDriver::Menu(const ScriptControl& control, int x,
                                                          int y) {
    bool shown = false;
    std::vector<MenuEntry> items;
    RECT client{};
    GetClientRect(control.window, &client);
    // Right and bottom are exclusive: in a window 200 pixels wide, x = 199 is inside and x = 200
    // is not.
    if (x < client.left || y < client.top || x >= client.right || y >= client.bottom) {
        // No right click lands outside the window: there is no menu there.
        menuWindow_ = control.window;
        menu_.clear();
        return items;
    }
    {
        // Captures shown and items by reference, which is why the callback must be gone before
        // they are. Returning 0 dismisses the popup without choosing anything.
        PopupAnswer answer([&](HMENU menu, int, int, HWND) -> UINT {
            shown = true;
            items = ReadMenu(menu);
            return 0;
        });
        RightClick(control.window, x, y);
    }
    if (!shown) {
        throw JsError("Orrel.menu: the control showed no menu at (" + std::to_string(x) + ", " +
                          std::to_string(y) + ")",
                      E_FAIL);
    }
    // The menu is stored only after a popup was seen, so a failed Menu leaves the previous menu
    // and point in place.
    menuWindow_ = control.window;
    menuX_ = x;
    menuY_ = y;
    menu_ = items;
    return items;
}

// Fails early, without any click, when no menu was read for this window, or when the stored menu
// has no item with the id or shows it disabled. It then right-clicks at the stored point and
// checks the freshly shown menu again, because the control may build it differently now.
void ControlDriver::Choose(const ScriptControl& control, UINT id) {
    if (menuWindow_ != control.window) {
        throw JsError("Orrel.menuItem: read the control's menu with Orrel.menu first", E_FAIL);
    }
    const MenuEntry* item = FindItem(menu_, id);
    if (item == nullptr) {
        throw JsError("Orrel.menuItem: the menu has no item " + std::to_string(id), E_INVALIDARG);
    }
    if (!item->enabled) {
        throw JsError("Orrel.menuItem: the item '" + item->text + "' is disabled", E_INVALIDARG);
    }
    bool chosen = false;
    {
        PopupAnswer answer([&](HMENU menu, int, int, HWND) -> UINT {
            const auto now = ReadMenu(menu);
            const MenuEntry* again = FindItem(now, id);
            chosen = again != nullptr && again->enabled;
            // Returning the id picks the item; returning 0 closes the popup with nothing chosen.
            return chosen ? id : 0;
        });
        RightClick(control.window, menuX_, menuY_);
    }
    // The flag is false both when no popup appeared and when the new popup lacked the item or had
    // it disabled.
    if (!chosen) {
        throw JsError("Orrel.menuItem: the menu shown again had no enabled item " +
                          std::to_string(id),
                      E_FAIL);
    }
}
