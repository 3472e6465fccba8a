/*
 * Wraps a popup menu handle and keeps the record each command was added with. Changes go to every
 * item running a command, found by a recursive walk through submenus, while reads use the window
 * system's lookup by command, which finds only the first match. The handle is destroyed with the
 * object only while it is owned; Detach hands ownership away.
 */
#include "host/view/KvMenu.h"

#include "platform/win/Menu.h"

namespace {

// Calls apply(menu, position) for every item of `menu` and its submenus that runs command
// `id`: a menu may offer one command in several places (once per axis, say), and each copy
// shows the same text and state.
template <class Apply>
void forEachCopy(HMENU menu, int id, const Apply& apply) {
    // Submenu openers are only descended into, and separators are skipped so that a command
    // numbered 0 cannot match them.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU submenu = GetSubMenu(menu, i)) {
            forEachCopy(submenu, id, apply);
        } else if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) == 0 &&
                   GetMenuItemID(menu, i) == static_cast<UINT>(id)) {
            apply(menu, static_cast<UINT>(i));
        }
    }
}

} // namespace

KvMenu::KvMenu() : handle_(CreatePopupMenu()), owned_(true) {}

KvMenu::KvMenu(HMENU handle, bool owned) : handle_(handle), owned_(owned) {}

KvMenu::~KvMenu() {
    // Unowned or detached handles, and a null one, are left alone.
    if (owned_ && handle_) {
        DestroyMenu(handle_);
    }
}

HMENU KvMenu::Detach() noexcept {
    owned_ = false;
    return handle_;
}

void KvMenu::Add(const KvMenuRecord& record, const std::string& text) {
    // Either the separator resource or the separator flag makes a separator; such records are not
    // stored.
    if (record.labelResource == kSeparatorResource || (record.flags & kSeparatorFlag) != 0) {
        AddSeparator();
        return;
    }
    // A command added twice keeps the later record for LabelOf and FlagsOf.
    records_[record.command] = record;
    const std::string label = text.empty() ? std::to_string(record.command) : text;
    AppendMenu(handle_, MF_STRING, static_cast<UINT_PTR>(record.command), label.c_str());
}

void KvMenu::AddSeparator() {
    AppendMenu(handle_, MF_SEPARATOR, 0, nullptr);
}

std::vector<int> KvMenu::Ids() const {
    std::vector<int> ids;
    const int n = GetMenuItemCount(handle_);
    for (int i = 0; i < n; ++i) {
        const UINT id = GetMenuItemID(handle_, i);
        // GetMenuItemID answers -1 for an item that opens a submenu, which reads as 0 here; only
        // top-level items are listed.
        ids.push_back(id == 0xFFFFFFFFu ? 0 : static_cast<int>(id));
    }
    return ids;
}

int KvMenu::LabelOf(int id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? 0 : it->second.labelResource;
}

int KvMenu::FlagsOf(int id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? 0 : it->second.flags;
}

void KvMenu::SetText(int id, const std::string& text) {
    MENUITEMINFO info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.c_str();
    forEachCopy(handle_, id,
                [&](HMENU menu, UINT position) { SetMenuItemInfo(menu, position, TRUE, &info); });
}

std::string KvMenu::Text(int id) const {
    // At most 255 characters come back; no matching item or empty text gives an empty string.
    char buf[256];
    const int n = GetMenuString(handle_, static_cast<UINT>(id), buf, sizeof buf, MF_BYCOMMAND);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

void KvMenu::Check(int id, bool checked) {
    forEachCopy(handle_, id, [&](HMENU menu, UINT position) {
        CheckMenuItem(menu, position, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
    });
}

void KvMenu::Enable(int id, bool enabled) {
    forEachCopy(handle_, id, [&](HMENU menu, UINT position) {
        EnableMenuItem(menu, position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    });
}

bool KvMenu::IsChecked(int id) const {
    const UINT state = GetMenuState(handle_, static_cast<UINT>(id), MF_BYCOMMAND);
    return state != kMenuItemNotFound && (state & MF_CHECKED) != 0;
}

bool KvMenu::IsEnabled(int id) const {
    const UINT state = GetMenuState(handle_, static_cast<UINT>(id), MF_BYCOMMAND);
    // Either grayed or disabled makes an item read as not enabled, and so does a command with no
    // item.
    return state != kMenuItemNotFound && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}
