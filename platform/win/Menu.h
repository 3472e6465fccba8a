// Popup menus: items with ids, texts, check marks, grey-outs and submenus, and
// TrackPopupMenu, which asks the backend what the user chose. Menus may be used from any
// thread; a destroyed menu's handle fails with ERROR_INVALID_MENU_HANDLE.
#pragma once

#include "platform/win/WinDefs.h"

// Item flags (AppendMenu, ModifyMenu) and states (GetMenuState).
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// TrackPopupMenu.
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// SetMenuItemInfo.
inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_ID = 0x0002;
inline constexpr UINT MIIM_SUBMENU = 0x0004;
inline constexpr UINT MIIM_STRING = 0x0040;
inline constexpr UINT MFS_ENABLED = 0x0000;
inline constexpr UINT MFS_GRAYED = 0x0003;
inline constexpr UINT MFS_CHECKED = 0x0008;

struct MENUITEMINFO {
    UINT cbSize = sizeof(MENUITEMINFO);
    UINT fMask = 0;
    UINT fState = 0; // MFS_ flags
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    LPCSTR dwTypeData = nullptr; // the text, for MIIM_STRING
};

// Returned by GetMenuState, CheckMenuItem and EnableMenuItem for an item that is not there.
inline constexpr UINT kMenuItemNotFound = 0xFFFFFFFFu;

HMENU CreatePopupMenu();
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// MF_POPUP: idOrSubmenu is an HMENU (cast), which the menu then owns.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
// Replaces an item (MF_BYCOMMAND searches submenus too).
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info);
// Removes an item, destroying its submenu.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
// Return the previous MF_CHECKED / MF_GRAYED|MF_DISABLED bits, or kMenuItemNotFound.
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);

int GetMenuItemCount(HMENU menu);
// The id at a position; 0xFFFFFFFF for a submenu or a bad position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's flags; for a submenu the item count is in the high byte.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies the text (at most maxCount - 1 characters); with a null buffer returns its length.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags);

// Shows the menu at screen (x, y) for `owner` and waits for the user. With TPM_RETURNCMD
// returns the chosen id (0: none); otherwise sends WM_COMMAND (wParam: the id) to the
// owner, unless TPM_NONOTIFY, and returns TRUE when an item was chosen. Only an enabled
// command item can be chosen: the backend naming any other id counts as dismissal.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);
