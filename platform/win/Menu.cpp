/*
 * Keeps every popup menu of the process in one table, guarded by one mutex, that maps a handle to
 * that menu's vector of items, and builds the menu API on it. Each public function takes the
 * table's mutex, finds the menu with Find or the item with Locate, and edits the MenuItem in
 * place. A submenu item holds only the child's handle; the child's items live in their own table
 * entry. DeleteMenu and ModifyMenu destroy a submenu they remove, recursively. TrackPopupMenu asks
 * the backend for a choice without holding the lock, then checks that choice against the table
 * before returning or sending it.
 */
#include "platform/win/Menu.h"

#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Id reported for items with no command: MakeItem gives it to popup items, and GetMenuItemID
// returns it for submenus and bad positions.
inline constexpr UINT kNoId = 0xFFFFFFFFu;
// The bits that MIIM_STATE replaces; every other flag, such as MF_POPUP or MF_SEPARATOR, is kept.
inline constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;

// One entry of a menu; for a popup item id is kNoId and submenu names another table entry.
struct MenuItem {
    UINT flags = 0; // MF_ type and state bits, never MF_BYPOSITION
    UINT id = 0;
    std::string text;
    HMENU submenu = nullptr;
};

// The vector holding an item and the item's index. It points into the table, so it is usable only
// while the mutex is held and until that vector changes or its menu is erased.
struct ItemPlace {
    std::vector<MenuItem>* items = nullptr;
    std::size_t index = 0;
    MenuItem& Item() const { return (*items)[index]; }
};

// Every menu of the process, from handle to its items; handles are never reused.
class MenuTable {
public:
    // Public so each API function can hold it across a whole lookup and edit; no MenuTable method
    // locks it, so every call into them must already hold it.
    std::mutex mutex;

    static MenuTable& Instance() {
        static MenuTable table;
        return table;
    }

    HMENU Add() {
        // Handles come from a counter that only grows, so a destroyed menu's handle is never given
        // out again: the first is 0x20000 + 1 * 16 = 0x20010, the next 0x20020.
        auto handle = reinterpret_cast<HMENU>(0x20000 + (++lastNumber_) * 16);
        menus_.emplace(handle, std::vector<MenuItem>{});
        return handle;
    }

    std::vector<MenuItem>* Find(HMENU menu) {
        auto it = menus_.find(menu);
        if (it == menus_.end()) {
            // Set on every unknown handle, so callers that just return FALSE leave this error for
            // GetLastError.
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return nullptr;
        }
        return &it->second;
    }

    void Destroy(HMENU menu) {
        auto it = menus_.find(menu);
        if (it == menus_.end()) {
            return;
        }
        // The entry is erased before recursing, so the loop walks a local vector, and a handle met
        // again through a cycle of submenus is no longer found and ends the recursion.
        auto items = std::move(it->second);
        menus_.erase(it);
        for (const auto& item : items) {
            if (item.submenu) {
                Destroy(item.submenu);
            }
        }
    }

    // An item by position, or by command id anywhere in the menu and its submenus.
    std::optional<ItemPlace> Locate(HMENU menu, UINT item, UINT flags) {
        auto* items = Find(menu);
        if (items == nullptr) {
            return std::nullopt;
        }
        // By position the index counts only this menu's own items; an index past the end falls
        // through to the not-found error.
        if (flags & MF_BYPOSITION) {
            if (item < items->size()) {
                return ItemPlace{items, item};
            }
        } else if (auto place = LocateCommand(*items, item)) {
            return place;
        }
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return std::nullopt;
    }

private:
    // Depth-first in item order: a submenu's items are searched before the items after it, and the
    // first match wins, so with duplicate ids the earliest in that order is found. Separators
    // never match, and a popup item is never matched by its own id.
    std::optional<ItemPlace> LocateCommand(std::vector<MenuItem>& items, UINT id) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].submenu) {
                // A submenu missing from the table is skipped; Find's ERROR_INVALID_MENU_HANDLE is
                // then overwritten by Locate if nothing matches.
                if (auto* sub = Find(items[i].submenu)) {
                    if (auto place = LocateCommand(*sub, id)) {
                        return place;
                    }
                }
            } else if (!(items[i].flags & MF_SEPARATOR) && items[i].id == id) {
                return ItemPlace{&items, i};
            }
        }
        return std::nullopt;
    }

    std::unordered_map<HMENU, std::vector<MenuItem>> menus_;
    std::uintptr_t lastNumber_ = 0;
};

// Fills an item from AppendMenu/ModifyMenu arguments; false for a bad submenu.
bool MakeItem(MenuTable& table, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text, MenuItem* item) {
    // MF_BYPOSITION only steers the lookup, so it is stripped and never appears in GetMenuState.
    item->flags = flags & ~MF_BYPOSITION;
    // Separators keep no text; a null text becomes an empty string.
    item->text = (flags & MF_SEPARATOR) || text == nullptr ? "" : text;
    item->submenu = nullptr;
    item->id = static_cast<UINT>(idOrSubmenu);
    // With MF_POPUP the argument is a menu handle that must already be in the table; the caller
    // holds the lock for this Find.
    if (flags & MF_POPUP) {
        item->submenu = reinterpret_cast<HMENU>(idOrSubmenu);
        item->id = kNoId;
        return table.Find(item->submenu) != nullptr;
    }
    return true;
}

// Returns the count copied, without the terminator, or the full length when there is no buffer to
// fill. For "Open" with maxCount 3 it copies "Op", puts the terminator at index 2 and returns 2.
int CopyText(const std::string& text, LPSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) {
        return static_cast<int>(text.size());
    }
    auto count = std::min(text.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

// Only an enabled command item can be chosen by the user.
bool Choosable(HMENU menu, UINT id) {
    // TrackPopupMenu treats id 0 as no choice, so it is rejected before any lookup.
    if (id == 0) {
        return false;
    }
    auto& table = MenuTable::Instance();
    // Locks for itself, so TrackPopupMenu must call it only after the backend has answered.
    std::lock_guard lock(table.mutex);
    auto place = table.Locate(menu, id, MF_BYCOMMAND);
    // The by-command search reaches nested submenus too, so an enabled nested item counts; a
    // grayed or disabled one does not.
    return place && !(place->Item().flags & (MF_GRAYED | MF_DISABLED));
}

} // namespace

HMENU CreatePopupMenu() {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    return table.Add();
}

BOOL DestroyMenu(HMENU menu) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    // Destroy alone ignores an unknown handle, so this Find is what makes DestroyMenu return FALSE
    // with the error set.
    if (!table.Find(menu)) {
        return FALSE;
    }
    table.Destroy(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    return table.Find(menu) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    auto* items = table.Find(menu);
    MenuItem item;
    // The item is built before anything is appended, so a bad submenu handle leaves the menu
    // unchanged.
    if (items == nullptr || !MakeItem(table, flags, idOrSubmenu, text, &item)) {
        return FALSE;
    }
    // A menu placed directly in itself is refused.
    if (item.submenu == menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    items->push_back(std::move(item));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    // The same flags both locate the item (MF_BYPOSITION) and describe its replacement.
    auto place = table.Locate(menu, item, flags);
    MenuItem replacement;
    if (!place || !MakeItem(table, flags, idOrSubmenu, text, &replacement)) {
        return FALSE;
    }
    // The old submenu is read before the overwrite and destroyed only when the replacement holds a
    // different handle, so re-setting an item to its own submenu keeps it alive.
    HMENU oldSubmenu = place->Item().submenu;
    place->Item() = std::move(replacement);
    if (oldSubmenu && oldSubmenu != place->Item().submenu) {
        table.Destroy(oldSubmenu);
    }
    return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    auto place = table.Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!place || info == nullptr) {
        return FALSE;
    }
    MenuItem& target = place->Item();
    // Checked before any field changes, so a bad submenu leaves the item as it was.
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !table.Find(info->hSubMenu)) {
        return FALSE;
    }
    if (info->fMask & MIIM_STATE) {
        // MFS_GRAYED is 0x0003, so it sets MF_GRAYED and MF_DISABLED together; MFS_ENABLED (0)
        // clears both and the check mark.
        target.flags = (target.flags & ~kStateBits) | (info->fState & kStateBits);
    }
    if (info->fMask & MIIM_ID) {
        target.id = info->wID;
    }
    if (info->fMask & MIIM_SUBMENU) {
        target.submenu = info->hSubMenu;
        // A null hSubMenu turns the item back into a plain one by clearing MF_POPUP.
        target.flags = info->hSubMenu ? (target.flags | MF_POPUP) : (target.flags & ~MF_POPUP);
    }
    if (info->fMask & MIIM_STRING) {
        target.text = info->dwTypeData ? info->dwTypeData : "";
    }
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    auto place = table.Locate(menu, item, flags);
    if (!place) {
        return FALSE;
    }
    // The handle is read before erase, which shifts the vector; the submenu is destroyed once the
    // item is gone.
    HMENU submenu = place->Item().submenu;
    place->items->erase(place->items->begin() + static_cast<std::ptrdiff_t>(place->index));
    if (submenu) {
        table.Destroy(submenu);
    }
    return TRUE;
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    auto place = table.Locate(menu, item, flags);
    if (!place) {
        return kMenuItemNotFound;
    }
    UINT& itemFlags = place->Item().flags;
    UINT previous = itemFlags & MF_CHECKED;
    // Only MF_CHECKED from flags is applied; the result is 0 or 0x0008, never equal to
    // kMenuItemNotFound.
    itemFlags = (itemFlags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    auto place = table.Locate(menu, item, flags);
    if (!place) {
        return kMenuItemNotFound;
    }
    constexpr UINT kEnableBits = MF_GRAYED | MF_DISABLED;
    UINT& itemFlags = place->Item().flags;
    UINT previous = itemFlags & kEnableBits;
    // Only the grayed and disabled bits are copied, so MF_ENABLED (0) clears both; MF_BYPOSITION
    // in flags only steers Locate.
    itemFlags = (itemFlags & ~kEnableBits) | (flags & kEnableBits);
    return previous;
}

int GetMenuItemCount(HMENU menu) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    auto* items = table.Find(menu);
    return items ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    // Refused before the cast, which would turn a negative position into a huge index.
    if (position < 0) {
        return kNoId;
    }
    auto place = table.Locate(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return place && !place->Item().submenu ? place->Item().id : kNoId;
}

HMENU GetSubMenu(HMENU menu, int position) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    if (position < 0) {
        return nullptr;
    }
    auto place = table.Locate(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return place ? place->Item().submenu : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    auto place = table.Locate(menu, item, flags);
    if (!place) {
        return kMenuItemNotFound;
    }
    const MenuItem& found = place->Item();
    if (found.submenu) {
        auto* sub = table.Find(found.submenu);
        UINT count = sub ? static_cast<UINT>(sub->size()) : 0;
        // For a popup item the child's count sits above the low byte and only the low byte of the
        // flags is kept: 3 items with MF_CHECKED give (3 << 8) | 0x08 | 0x10 = 0x318.
        return (count << 8) | (found.flags & 0xFF) | MF_POPUP;
    }
    return found.flags;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
    auto& table = MenuTable::Instance();
    std::lock_guard lock(table.mutex);
    auto place = table.Locate(menu, item, flags);
    if (!place) {
        // A missing item leaves an empty string in the buffer and returns 0, just like empty text.
        if (buffer && maxCount > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    return CopyText(place->Item().text, buffer, maxCount);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // OwnWindow is the check SendMessage makes, so an owner on another thread fails here, before
    // the menu is shown.
    if (!OwnWindow(owner)) {
        return FALSE;
    }
    // Asked without the table locked: a chooser may read the menu.
    UINT id = GetWinBackend().ChoosePopupItem(menu, x, y, owner);
    // The answer is checked against the table as it is now, since the menu may have changed while
    // unlocked; an id that fails becomes 0, a dismissal.
    if (!Choosable(menu, id)) {
        id = 0;
    }
    if (flags & TPM_RETURNCMD) {
        // With TPM_RETURNCMD the id itself is returned as the BOOL, and no WM_COMMAND is sent.
        return static_cast<BOOL>(id);
    }
    if (id != 0 && !(flags & TPM_NONOTIFY)) {
        // The id goes in wParam's low word with 0 in the high word.
        SendMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0);
    }
    return id != 0 ? TRUE : FALSE;
}
