/*
 * Tests the headless backend's timers on a fake clock. A timer fires when it is due, and once more
 * for each later interval, however late the pump runs. Killing a timer or destroying its window
 * stops it. Setting a timer again restarts its interval. Posted messages are handled before a due
 * timer, and GetMessage hands out a due timer.
 */
#include "platform/win/Timer.h"

#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/platform/win/RecordingWindow.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

class Timers : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake clock is switched on before the window exists, so the timers count only the
        // time a test advances.
        HeadlessBackend::Default().UseFakeClock();
        hwnd = CreateWindow(&handler, "timers", WS_VISIBLE, 0, 0, 10, 10);
        // Creation messages are pumped and cleared so that Fired and Messages see only what a test
        // causes.
        PumpPendingMessages();
        handler.received.clear();
    }
    void TearDown() override {
        DestroyWindow(hwnd);
        HeadlessBackend::Default().UseRealClock();
    }
    std::vector<WPARAM> Fired() {
        std::vector<WPARAM> ids;
        for (const auto& r : handler.Of(WM_TIMER)) {
            ids.push_back(r.wParam);
        }
        // Clearing makes each call report only the timers fired since the call before it.
        handler.received.clear();
        return ids;
    }
    void Advance(int ms) { HeadlessBackend::Default().AdvanceClock(milliseconds(ms)); }

    RecordingWindow handler;
    HWND hwnd = nullptr;
};

TEST_F(Timers, ATimerFiresWhenDueAndAgainEachInterval) {
    ASSERT_EQ(SetTimer(hwnd, 7, 100), 7u);
    Advance(99);
    PumpPendingMessages();
    EXPECT_TRUE(Fired().empty());
    Advance(1);
    PumpPendingMessages();
    EXPECT_EQ(Fired(), (std::vector<WPARAM>{7}));
    PumpPendingMessages();
    EXPECT_TRUE(Fired().empty()) << "not again until the next interval";
    Advance(100);
    PumpPendingMessages();
    EXPECT_EQ(Fired(), (std::vector<WPARAM>{7}));
    // Late by several intervals: one message, not a burst.
    Advance(450);
    PumpPendingMessages();
    EXPECT_EQ(Fired(), (std::vector<WPARAM>{7}));
}

TEST_F(Timers, KilledTimersAndTimersOfDestroyedWindowsStop) {
    SetTimer(hwnd, 1, 50);
    SetTimer(hwnd, 2, 50);
    EXPECT_TRUE(KillTimer(hwnd, 1));
    // A second kill of the same id finds nothing and returns false.
    EXPECT_FALSE(KillTimer(hwnd, 1));
    Advance(60);
    PumpPendingMessages();
    EXPECT_EQ(Fired(), (std::vector<WPARAM>{2}));

    RecordingWindow other;
    HWND w = CreateWindow(&other, "other", WS_VISIBLE, 0, 0, 5, 5);
    SetTimer(w, 3, 10);
    // The window goes while its timer is pending, before the clock reaches the 10 ms due time.
    DestroyWindow(w);
    Advance(20);
    PumpPendingMessages();
    EXPECT_TRUE(other.Of(WM_TIMER).empty());
    EXPECT_FALSE(KillTimer(w, 3));
}

TEST_F(Timers, SettingAgainRestartsTheIntervalAndPostedMessagesGoFirst) {
    SetTimer(hwnd, 4, 100);
    Advance(80);
    SetTimer(hwnd, 4, 100);
    // 160 ms have passed in all, but only 80 since the timer was set again, so nothing is due; 20
    // more make exactly 100.
    Advance(80);
    PumpPendingMessages();
    EXPECT_TRUE(Fired().empty());
    Advance(20);
    PostMessage(hwnd, WM_USER, 0, 0);
    PumpPendingMessages();
    // Messages leaves out cursor, erase and paint messages, so the list shows the posted WM_USER
    // handled ahead of the timer.
    EXPECT_EQ(handler.Messages(), (std::vector<UINT>{WM_USER, WM_TIMER}));
    EXPECT_EQ(SetTimer(hwnd, 0, 10), 0u);
}

TEST_F(Timers, GetMessageReturnsADueTimer) {
    SetTimer(hwnd, 9, 10);
    Advance(10);
    MSG msg;
    // Nothing was pumped; a null window and a 0 to 0 range let GetMessage return any message, and
    // the due timer is the only one.
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_EQ(msg.hwnd, hwnd);
}

} // namespace
