/*
 * Tests injected keyboard and mouse input on the headless backend. The Input fixture makes a
 * visible top-level window at 100,50 with a child at 20,10 whose id is 3. It pumps the creation
 * messages, then clears both RecordingWindow logs so that each test sees only its own traffic.
 * Asynchronous key state changes as soon as input is injected, while GetKeyState changes only as
 * the messages are handled. Focus and capture changes are announced by messages, the cursor is set
 * through WM_SETCURSOR, and mouse input reaches the window under the point in that window's
 * coordinates.
 */
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InjectInput.h"
#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/platform/win/RecordingWindow.h"

#include <gtest/gtest.h>

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = CreateWindow(&handler, "input", WS_VISIBLE, 100, 50, 200, 100);
        child = CreateWindow(&childHandler, "child", WS_VISIBLE, 20, 10, 50, 40, hwnd, 3);
        PumpPendingMessages();
        // Cleared after pumping so that creation messages are not counted by the tests.
        handler.received.clear();
        childHandler.received.clear();
    }
    void TearDown() override {
        DestroyWindow(hwnd);
        PumpPendingMessages();
    }

    RecordingWindow handler;
    RecordingWindow childHandler;
    HWND hwnd = nullptr;
    HWND child = nullptr;
};

TEST_F(Input, KeyStateFollowsTheMessagesAsTheyAreHandled) {
    SetFocus(hwnd);
    std::vector<bool> shiftSeen;
    handler.reactions[WM_KEYDOWN] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        // Records Shift as this handler sees it, which follows handled messages rather than the
        // injection.
        shiftSeen.push_back(GetKeyState(VK_SHIFT) < 0);
        return 0;
    };
    std::vector<WPARAM> chars;
    handler.reactions[WM_CHAR] = [&](HWND, WPARAM c, LPARAM) -> LRESULT {
        chars.push_back(c);
        return 0;
    };
    InjectKey(VK_SHIFT, true);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "not handled yet";
    InjectKeyStroke('A');
    InjectKey(VK_SHIFT, false);
    InjectKeyStroke('B');
    InjectKeyStroke(VK_OEM_PERIOD);
    // Nothing is handled until this pump, so each key-down sees the Shift state that was queued
    // with it. That state is down for Shift and A and up for B and the period.
    PumpPendingMessages();
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(shiftSeen, (std::vector<bool>{true, true, false, false}));
    // With Shift, the A key gives 'A'. After Shift is released, B arrives as 'b' and the period
    // key as '.'.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'A', 'b', '.'}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    auto downs = handler.Of(WM_KEYDOWN);
    auto ups = handler.Of(WM_KEYUP);
    ASSERT_FALSE(ups.empty());
    // Bits 30 and 31 of lParam, the previous-state and transition flags, are both set on a release
    // and both clear on a first press.
    EXPECT_EQ(static_cast<std::uint32_t>(ups[0].lParam) >> 30, 3u) << "release bits";
    EXPECT_EQ(static_cast<std::uint32_t>(downs[0].lParam) >> 30, 0u);
}

TEST_F(Input, KeysNeedAFocusWindowAndFocusMovesWithMessages) {
    SetFocus(nullptr);
    // With no focus window a key has nowhere to go, so the injection fails.
    EXPECT_FALSE(InjectKey('X', true));
    EXPECT_EQ(SetFocus(hwnd), nullptr);
    EXPECT_EQ(SetFocus(child), hwnd);
    EXPECT_EQ(GetFocus(), child);
    ASSERT_EQ(handler.Of(WM_KILLFOCUS).size(), 1u);
    // WM_KILLFOCUS names the window that gains the focus in wParam.
    EXPECT_EQ(handler.Of(WM_KILLFOCUS)[0].wParam, reinterpret_cast<WPARAM>(child));
    EXPECT_EQ(childHandler.Of(WM_SETFOCUS).size(), 1u);
    DestroyWindow(child);
    EXPECT_EQ(GetFocus(), nullptr) << "a destroyed window loses the focus";
}

TEST_F(Input, MouseGoesToTheChildUnderThePointWithItsOwnCoordinates) {
    // The point 30,25 in the parent lies in the child at 20,10, which receives 10,15. InjectMouse
    // returns the window it targeted.
    EXPECT_EQ(InjectMouse(hwnd, WM_LBUTTONDOWN, 30, 25), child);
    EXPECT_EQ(InjectMouse(hwnd, WM_MOUSEMOVE, 150, 80), hwnd);
    PumpPendingMessages();
    auto down = childHandler.Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 15);
    EXPECT_EQ(down[0].wParam & MK_LBUTTON, MK_LBUTTON);
    auto move = handler.Of(WM_MOUSEMOVE);
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(move[0].wParam & MK_LBUTTON, MK_LBUTTON) << "the button is still down";
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    InjectMouse(hwnd, WM_LBUTTONUP, 150, 80);
    PumpPendingMessages();
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    // Each pointer message is preceded by WM_SETCURSOR, which set the arrow by default.
    EXPECT_EQ(childHandler.Of(WM_SETCURSOR).size(), 1u);
    EXPECT_STREQ(GetCursorName(GetCursor()), IDC_ARROW);
}

TEST_F(Input, CaptureTakesTheMouseWhereverItIs) {
    EXPECT_EQ(SetCapture(child), nullptr);
    // Under capture the child gets the move even outside itself, at 150-20=130 and 5-10=-5.
    EXPECT_EQ(InjectMouse(hwnd, WM_MOUSEMOVE, 150, 5), child);
    PumpPendingMessages();
    auto move = childHandler.Of(WM_MOUSEMOVE);
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(move[0].lParam), 130);
    EXPECT_EQ(GET_Y_LPARAM(move[0].lParam), -5) << "negative coordinates outside the window";
    EXPECT_TRUE(childHandler.Of(WM_SETCURSOR).empty());

    EXPECT_EQ(SetCapture(hwnd), child);
    // The window losing capture gets WM_CAPTURECHANGED with the new owner in lParam.
    ASSERT_EQ(childHandler.Of(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(childHandler.Of(WM_CAPTURECHANGED)[0].lParam, reinterpret_cast<LPARAM>(hwnd));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // The parent held capture last, so ReleaseCapture notifies it.
    EXPECT_EQ(handler.Of(WM_CAPTURECHANGED).size(), 1u);
    SetCapture(child);
    DestroyWindow(child);
    // Destroying the window that holds capture leaves no capture.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, HandlersSetTheCursorByName) {
    childHandler.reactions[WM_SETCURSOR] = [](HWND, WPARAM, LPARAM) -> LRESULT {
        SetCursor(LoadCursor(nullptr, IDC_CROSS));
        return TRUE;
    };
    InjectMouse(hwnd, WM_MOUSEMOVE, 25, 15);
    PumpPendingMessages();
    EXPECT_STREQ(GetCursorName(GetCursor()), IDC_CROSS);
    // The backend records the cursor that was set and the child whose handler set it.
    EXPECT_EQ(HeadlessBackend::Default().LastCursor(), LoadCursor(nullptr, IDC_CROSS));
    EXPECT_EQ(HeadlessBackend::Default().LastCursorWindow(), child);
    for (LPCSTR name : {IDC_ARROW, IDC_HAND, IDC_SIZEALL, IDC_WAIT, IDC_IBEAM}) {
        EXPECT_STREQ(GetCursorName(LoadCursor(nullptr, name)), name);
    }
    EXPECT_EQ(LoadCursor(nullptr, "no such cursor"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // Restores the arrow, because the current cursor is shared with later tests.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(Input, WheelAndDisabledWindows) {
    InjectMouse(hwnd, WM_MOUSEWHEEL, 10, 10, -WHEEL_DELTA);
    PumpPendingMessages();
    auto wheel = handler.Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    // 10 in the window at x 100 comes out as 110.
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 110) << "screen coordinates";
    EnableWindow(child, FALSE);
    // The press over the disabled child is delivered to no window, so InjectMouse returns null.
    EXPECT_EQ(InjectMouse(hwnd, WM_LBUTTONDOWN, 30, 25), nullptr);
    // The release brings the left button back up in the key state.
    InjectMouse(hwnd, WM_LBUTTONUP, 30, 25);
    PumpPendingMessages();
    EXPECT_TRUE(childHandler.Of(WM_LBUTTONDOWN).empty());
}

TEST_F(Input, F1AsksForHelpUpTheParentChain) {
    SetFocus(child);
    InjectKeyStroke(VK_F1);
    PumpPendingMessages();
    EXPECT_EQ(childHandler.Of(WM_HELP).size(), 1u);
    // The child's WM_HELP goes on to the parent, so each window logs exactly one.
    EXPECT_EQ(handler.Of(WM_HELP).size(), 1u);
    EXPECT_TRUE(MessageBeep(0));
}

TEST(PackingHelpers, SignedCoordinatesSurviveARoundTrip) {
    struct Case {
        int x, y;
    };
    for (auto c : {Case{0, 0}, Case{-1, 5}, Case{32767, -32768}, Case{-300, -2}}) {
        // MAKELPARAM keeps the low 16 bits of each value, and GET_X_LPARAM and GET_Y_LPARAM
        // sign-extend them, so -300 and -32768 come back intact.
        LPARAM lp = MAKELPARAM(c.x, c.y);
        EXPECT_EQ(GET_X_LPARAM(lp), c.x);
        EXPECT_EQ(GET_Y_LPARAM(lp), c.y);
    }
    EXPECT_EQ(LOWORD(MAKEWPARAM(1801, 0)), 1801);
    EXPECT_EQ(HIWORD(MAKEWPARAM(5, 0x300)), 0x300);
}

} // namespace
