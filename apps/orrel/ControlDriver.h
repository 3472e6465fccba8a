// Works a control's window as a user would, for scripts: size, mouse, keys and popup menus,
// through the headless backend's input injection and programmed menu answers. Every action
// pumps the message queue until it is empty, so its effects are done when it returns.
// Failures throw JsError.
#pragma once

#include "apps/orrel/ScriptControl.h"

#include <string>
#include <vector>

class ControlDriver {
public:
    struct MenuEntry {
        UINT id = 0;
        std::string text;
        bool enabled = false;
        bool checked = false;
        bool separator = false;
        std::vector<MenuEntry> items; // of a submenu
    };

    // Dispatches posted messages, paints and timers until nothing is left; returns how
    // many messages went.
    static int Pump();
    static void Resize(const ScriptControl& control, int width, int height);
    // action: "move", "down", "up", "rdown", "rup", "mdown", "mup", "wheel" (turned by
    // `notches`, signed: positive away from the user) or "dblclick"; modifiers: a text that may
    // hold "shift" and "ctrl".
    static void Mouse(const ScriptControl& control, const std::string& action, int x, int y,
                      const std::string& modifiers, int notches = 1);
    static constexpr int kMaxNotches = 100;
    // key: one character, or "space", "left", "right", "up", "down", "delete", "escape",
    // "enter", "tab", "backspace", "home", "end", "pageup", "pagedown".
    static void Key(const ScriptControl& control, const std::string& key,
                    const std::string& modifiers);
    // The popup menu a right click at (x, y) shows; nothing is chosen. It is remembered for
    // Choose.
    std::vector<MenuEntry> Menu(const ScriptControl& control, int x, int y);
    // Chooses item `id` of the menu Menu read last for this control, by right-clicking
    // at the same point again and answering the popup with `id`.
    void Choose(const ScriptControl& control, UINT id);

private:
    HWND menuWindow_ = nullptr;
    int menuX_ = 0;
    int menuY_ = 0;
    std::vector<MenuEntry> menu_;
};
