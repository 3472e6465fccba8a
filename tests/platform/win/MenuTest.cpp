/*
 * Builds a four-item popup menu and checks how the menu calls read it, change it, track it and
 * fail on dead handles. The fixture's menu holds checked item 10, a separator, a "Jitter" submenu
 * with items 1801 and grayed 1802, and item 11. TrackPopupMenu does not wait for a user here: the
 * headless backend's ChooseNextPopupItem or SetPopupChooser decides which id comes back.
 */
#include "platform/win/Menu.h"

#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/platform/win/RecordingWindow.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Reads an item's text into a 64-byte buffer, so text longer than 63 characters comes back cut
// short; flags choose lookup by position or by command id.
std::string Text(HMENU menu, UINT item, UINT flags) {
    char buffer[64];
    GetMenuString(menu, item, buffer, sizeof buffer, flags);
    return buffer;
}

class Menus : public ::testing::Test {
protected:
    // The window's creation messages are pumped and the record cleared, so each test sees only
    // what its own calls cause.
    void SetUp() override {
        hwnd = CreateWindow(&handler, "menus", WS_VISIBLE, 0, 0, 50, 50);
        PumpPendingMessages();
        handler.received.clear();
        menu = CreatePopupMenu();
        sub = CreatePopupMenu();
        AppendMenu(sub, MF_STRING, 1801, "Jitter X");
        AppendMenu(sub, MF_STRING | MF_GRAYED, 1802, "Jitter Y");
        AppendMenu(menu, MF_STRING | MF_CHECKED, 10, "Show grid");
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Jitter");
        AppendMenu(menu, MF_STRING, 11, "Properties...");
    }
    // ResetProgram runs last so that a popup choice or chooser set by one test is not left for the
    // next.
    void TearDown() override {
        DestroyMenu(menu);
        DestroyWindow(hwnd);
        HeadlessBackend::Default().ResetProgram();
    }

    RecordingWindow handler;
    HWND hwnd = nullptr;
    HMENU menu = nullptr;
    HMENU sub = nullptr;
};

TEST_F(Menus, ItemsReadBackByPositionAndByCommand) {
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuItemID(menu, 0), 10u);
    // Position 2 holds the submenu, so GetMenuItemID answers with all bits set instead of an id.
    EXPECT_EQ(GetMenuItemID(menu, 2), 0xFFFFFFFFu) << "a submenu has no id";
    EXPECT_EQ(GetSubMenu(menu, 2), sub);
    EXPECT_EQ(Text(menu, 2, MF_BYPOSITION), "Jitter");
    // A by-command lookup goes on into submenus, so 1801 is found through the top menu.
    EXPECT_EQ(Text(menu, 1801, MF_BYCOMMAND), "Jitter X") << "found in the submenu";
    // With a null buffer the call returns the text length: "Properties..." is 13 characters.
    EXPECT_EQ(GetMenuString(menu, 11, nullptr, 0, MF_BYCOMMAND), 13);
    EXPECT_EQ(GetMenuState(menu, 10, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    // For a popup item the state carries the submenu's item count in the high byte: sub has 2
    // items, giving (2 << 8) | MF_POPUP.
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), (2u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), kMenuItemNotFound);
}

TEST_F(Menus, CheckEnableAndModifyReturnThePreviousState) {
    // Each call returns the state from before it, so unchecking item 10 returns MF_CHECKED and
    // checking it again returns MF_UNCHECKED.
    EXPECT_EQ(CheckMenuItem(menu, 10, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 10, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(EnableMenuItem(menu, 1802, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 3, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(CheckMenuItem(menu, 77, MF_BYCOMMAND), kMenuItemNotFound);
    // ModifyMenu replaces the id as well as the text, so the item is looked up afterwards as 12,
    // not 11.
    EXPECT_TRUE(ModifyMenu(menu, 11, MF_BYCOMMAND | MF_STRING, 12, "Settings"));
    EXPECT_EQ(Text(menu, 12, MF_BYCOMMAND), "Settings");
    MENUITEMINFO info;
    // Only the masked fields are read, so the rest of info can stay unset; TRUE below means item 0
    // is taken by position.
    info.fMask = MIIM_STRING | MIIM_STATE;
    info.dwTypeData = "Grid";
    info.fState = MFS_CHECKED;
    EXPECT_TRUE(SetMenuItemInfo(menu, 0, TRUE, &info));
    EXPECT_EQ(Text(menu, 0, MF_BYPOSITION), "Grid");
    EXPECT_EQ(GetMenuState(menu, 10, MF_BYCOMMAND), MF_CHECKED);
    // Removing position 2 takes out the submenu and destroys sub, so the count drops from 4 to 3.
    EXPECT_TRUE(DeleteMenu(menu, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub)) << "deleting an item destroys its submenu";
    EXPECT_EQ(GetMenuItemCount(menu), 3);
}

TEST_F(Menus, TheChoiceComesBackWithReturnCmd) {
    HeadlessBackend::Default().ChooseNextPopupItem(1801);
    // With TPM_RETURNCMD the chosen id, here from the submenu, is returned and no WM_COMMAND
    // reaches the owner.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 5, 5, 0, hwnd, nullptr), 1801);
    EXPECT_TRUE(handler.Of(WM_COMMAND).empty());
    // Nothing programmed: the menu is dismissed.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 5, 5, 0, hwnd, nullptr), 0);
}

// The chooser is handed the menu, the x and y of the call and the owner, and its return value is
// the picked id.
TEST_F(Menus, WithoutReturnCmdTheOwnerGetsWmCommand) {
    HMENU seen = nullptr;
    HeadlessBackend::Default().SetPopupChooser([&](HMENU m, int x, int y, HWND owner) -> UINT {
        seen = m;
        EXPECT_EQ(x, 12);
        EXPECT_EQ(y, 34);
        EXPECT_EQ(owner, hwnd);
        return 11;
    });
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 12, 34, 0, hwnd, nullptr));
    EXPECT_EQ(seen, menu);
    // The WM_COMMAND is already recorded when TrackPopupMenu returns, with no pump: id 11 in the
    // low word and 0 in the high word.
    auto commands = handler.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 11);
    EXPECT_EQ(HIWORD(commands[0].wParam), 0);
}

TEST_F(Menus, GreyedSeparatorsAndUnknownIdsCannotBeChosen) {
    // 1802 is grayed, 0 is the separator's id and 999 is in no menu, so each pick counts as a
    // dismissal.
    for (UINT id : {1802u, 0u, 999u}) {
        HeadlessBackend::Default().ChooseNextPopupItem(id);
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 0) << id;
    }
    HeadlessBackend::Default().ChooseNextPopupItem(1802);
    // Without TPM_RETURNCMD a refused pick gives FALSE and sends no command.
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, hwnd, nullptr));
    EXPECT_TRUE(handler.Of(WM_COMMAND).empty());
}

TEST_F(Menus, DestroyedMenusFailCleanly) {
    HMENU gone = CreatePopupMenu();
    AppendMenu(gone, MF_STRING, 1, "x");
    EXPECT_TRUE(DestroyMenu(gone));
    EXPECT_FALSE(IsMenu(gone));
    // A dead handle reports -1 items, and a failed append sets ERROR_INVALID_MENU_HANDLE.
    EXPECT_EQ(GetMenuItemCount(gone), -1);
    EXPECT_FALSE(AppendMenu(gone, MF_STRING, 2, "y"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_FALSE(TrackPopupMenu(gone, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr));
    EXPECT_FALSE(DestroyMenu(gone));
    // A destroyed menu can't be attached as a submenu either.
    EXPECT_FALSE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(gone), "dead submenu"));
}

} // namespace
