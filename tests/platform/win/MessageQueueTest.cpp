/*
 * Checks the window message machinery on one thread: creation and destruction messages, the order
 * of the posted queue, peek filters, WM_QUIT, thread messages, nested SendMessage, and how calls
 * behave on destroyed handles or from another thread. The fixture creates a visible 100x80 window
 * and clears its record after pumping its startup messages. TearDown destroys the window and
 * removes every queued message, because the queue belongs to the thread and would otherwise carry
 * leftovers into the next test. Parent/child destruction, the failure of a window whose surface
 * can't be created, and geometry and text calls are covered too.
 */
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/platform/win/RecordingWindow.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages left over from earlier work on this thread are dispatched first, so they don't
        // mix with this window's record.
        PumpPendingMessages();
        hwnd = CreateWindow(&handler, "main", WS_VISIBLE, 0, 0, 100, 80);
        ASSERT_NE(hwnd, nullptr);
        PumpPendingMessages();
        handler.received.clear();
    }
    void TearDown() override {
        DestroyWindow(hwnd);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    RecordingWindow handler;
    HWND hwnd = nullptr;
};

TEST_F(MessageQueue, CreationSendsCreateThenSizeAndDestroyRetiresTheHandle) {
    RecordingWindow other;
    HWND w = CreateWindow(&other, "other", WS_VISIBLE, 5, 5, 30, 20);
    ASSERT_NE(w, nullptr);
    // Creation delivers WM_CREATE and then WM_SIZE synchronously, before CreateWindow returns.
    EXPECT_EQ(other.Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE}));
    // WM_SIZE packs the client width in the low word and the height in the high word: 30 and 20
    // here.
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(other.received[1].lParam)), 30);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(other.received[1].lParam)), 20);
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(other.Messages().back(), WM_DESTROY);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(MessageQueue, PostedMessagesArriveInTheOrderPosted) {
    for (UINT i = 0; i < 5; ++i) {
        // lParam is set to -i so the check below also covers a negative value surviving the queue.
        ASSERT_TRUE(PostMessage(hwnd, WM_USER + i, i, -static_cast<LPARAM>(i)));
    }
    EXPECT_EQ(handler.received.size(), 0u) << "nothing runs before the pump";
    // PumpPendingMessages returns how many messages it dispatched.
    EXPECT_EQ(PumpPendingMessages(), 5);
    ASSERT_EQ(handler.received.size(), 5u);
    for (UINT i = 0; i < 5; ++i) {
        EXPECT_EQ(handler.received[i].message, WM_USER + i);
        EXPECT_EQ(handler.received[i].wParam, i);
        EXPECT_EQ(handler.received[i].lParam, -static_cast<LPARAM>(i));
    }
}

TEST_F(MessageQueue, PeekWithoutRemovingLeavesTheMessageAndFiltersSkipOthers) {
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // A filter range that holds only WM_USER + 2 takes that message out ahead of the older WM_USER
    // + 1.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    // A filter on hwnd still matches WM_USER + 1, which the PM_NOREMOVE peek left in place.
    ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, QuitComesAfterPostedMessagesAndStopsThePump) {
    PostQuitMessage(7);
    PostMessage(hwnd, WM_USER, 0, 0);
    // The quit was posted first but is held back: the pump dispatches only the WM_USER and stops
    // short of WM_QUIT.
    EXPECT_EQ(PumpPendingMessages(), 1);
    MSG msg;
    // GetMessage returns FALSE for WM_QUIT and hands over the exit code 7 in wParam.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, ThreadMessagesHaveNoWindowAndAreNotDispatched) {
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 9, 1, 2));
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_USER + 9);
    // A thread message has no window, so DispatchMessage finds no handler and returns 0.
    EXPECT_EQ(DispatchMessage(&msg), 0);
    // An id that names no thread is refused with ERROR_INVALID_THREAD_ID.
    EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

// Sends bounce between the two windows with depth rising by one each time. At depth 4 the first
// handler sends WM_USER + 1, which has no reaction and gives 0, then adds 100. The results unwind
// as 100, 100, 101, 101, 102, and the negative entries in the trace show the code after each
// nested send running only once that send has returned.
TEST_F(MessageQueue, SendMessageIsReentrant) {
    RecordingWindow second;
    HWND other = CreateWindow(&second, "second", WS_VISIBLE, 0, 0, 10, 10);
    std::vector<int> trace;
    handler.reactions[WM_USER] = [&](HWND self, WPARAM depth, LPARAM) -> LRESULT {
        trace.push_back(static_cast<int>(depth));
        if (depth < 3) {
            // The nested send returns before this handler goes on.
            LRESULT inner = SendMessage(other, WM_USER, depth + 1, 0);
            trace.push_back(-static_cast<int>(depth));
            return inner + 1;
        }
        return SendMessage(self, WM_USER + 1, 0, 0) + 100;
    };
    second.reactions[WM_USER] = [&](HWND, WPARAM depth, LPARAM) -> LRESULT {
        trace.push_back(static_cast<int>(depth) * 10);
        return SendMessage(hwnd, WM_USER, depth + 1, 0);
    };
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 102);
    EXPECT_EQ(trace, (std::vector<int>{0, 10, 2, 30, 4, -2, 0}));
    DestroyWindow(other);
}

TEST_F(MessageQueue, AWindowDestroyingItselfInsideAHandlerFinishesCleanly) {
    handler.reactions[WM_USER] = [&](HWND self, WPARAM, LPARAM) -> LRESULT {
        DestroyWindow(self);
        DestroyWindow(self); // a second destroy inside the first is harmless
        return 5;
    };
    PostMessage(hwnd, WM_USER, 0, 0);
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    // The handler's result 5 still comes back even though the window died during the call.
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 5);
    EXPECT_FALSE(IsWindow(hwnd));
    // WM_DESTROY is delivered only once despite the two DestroyWindow calls.
    EXPECT_EQ(handler.Of(WM_DESTROY).size(), 1u);
    auto before = handler.received.size();
    PumpPendingMessages(); // messages still queued for the dead window are dropped
    EXPECT_EQ(handler.received.size(), before);
}

TEST_F(MessageQueue, CallsOnADestroyedHandleFailCleanly) {
    RecordingWindow gone;
    HWND dead = CreateWindow(&gone, "gone", WS_VISIBLE, 0, 0, 10, 10);
    DestroyWindow(dead);
    RECT rect;
    struct Case {
        const char* call;
        bool ok;
    };
    // Every call is made on the destroyed handle; the list holds only whether each one succeeded.
    const Case cases[] = {
        {"IsWindow", IsWindow(dead) != FALSE},
        {"PostMessage", PostMessage(dead, WM_USER, 0, 0) != FALSE},
        {"SendMessage", SendMessage(dead, WM_USER, 0, 0) != 0},
        {"GetClientRect", GetClientRect(dead, &rect) != FALSE},
        {"MoveWindow", MoveWindow(dead, 0, 0, 5, 5, TRUE) != FALSE},
        {"DestroyWindow", DestroyWindow(dead) != FALSE},
        {"SetWindowText", SetWindowText(dead, "x") != FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.ok) << c.call;
    }
    // Only the last call's error is checked here: SetWindowText's.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A new window never gets the dead one's handle.
    HWND fresh = CreateWindow(&gone, "fresh", WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_NE(fresh, dead);
    // An arbitrary small value is not taken for a window either.
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(std::uintptr_t{1})));
    DestroyWindow(fresh);
}

TEST_F(MessageQueue, SendingFromAnotherThreadIsRefused) {
    LRESULT result = 1;
    DWORD error = 0;
    RECT rect;
    BOOL rectResult = TRUE;
    // The worker writes into these locals, and join makes its writes visible before they are
    // checked.
    std::thread other([&] {
        result = SendMessage(hwnd, WM_USER, 0, 0);
        error = GetLastError();
        rectResult = GetClientRect(hwnd, &rect);
    });
    other.join();
    // A send from another thread fails with 0 and ERROR_INVALID_THREAD_ID, and even GetClientRect
    // is refused there.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, ERROR_INVALID_THREAD_ID);
    EXPECT_FALSE(rectResult);
    EXPECT_TRUE(handler.Of(WM_USER).empty());
}

TEST_F(MessageQueue, ACreateHandlerCanRefuseTheWindow) {
    RecordingWindow refusing;
    // Returning -1 from WM_CREATE makes CreateWindow fail, yet WM_DESTROY still follows.
    refusing.reactions[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
    EXPECT_EQ(CreateWindow(&refusing, "no", WS_VISIBLE, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(refusing.Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

TEST_F(MessageQueue, AFailedSurfaceFailsTheWindow) {
    // The single surface failure is used up by this window, which fails with
    // ERROR_NOT_ENOUGH_MEMORY before any message is sent to it.
    HeadlessBackend::Default().FailNextSurfaces(1);
    RecordingWindow refused;
    EXPECT_EQ(CreateWindow(&refused, "no surface", WS_VISIBLE, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(refused.received.empty());
    // Children take no surface of their own, and the next window works again.
    HWND child = CreateWindow(&refused, "child", WS_VISIBLE, 0, 0, 5, 5, hwnd);
    EXPECT_NE(child, nullptr);
    DestroyWindow(child);
}

TEST_F(MessageQueue, DestroyingAParentDestroysItsChildrenAfterIt) {
    RecordingWindow parentHandler;
    RecordingWindow childHandler;
    std::vector<HWND> order;
    parentHandler.reactions[WM_DESTROY] = [&](HWND self, WPARAM, LPARAM) -> LRESULT {
        order.push_back(self);
        return 0;
    };
    // Both handlers share the lambda, so order records the WM_DESTROY sequence across both
    // windows.
    childHandler.reactions[WM_DESTROY] = parentHandler.reactions[WM_DESTROY];
    HWND parent = CreateWindow(&parentHandler, "p", WS_VISIBLE, 0, 0, 50, 50);
    // The trailing 7 is the child id that GetDlgItem looks up.
    HWND child = CreateWindow(&childHandler, "c", WS_VISIBLE, 10, 10, 20, 20, parent, 7);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetDlgItem(parent, 7), child);
    EXPECT_TRUE(IsChild(parent, child));
    DestroyWindow(parent);
    // The parent gets WM_DESTROY before its child does.
    EXPECT_EQ(order, (std::vector<HWND>{parent, child}));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(MessageQueue, MovingAWindowSendsSizeOnlyWhenTheSizeChanges) {
    // The window is moved to 10,10 but keeps its 100x80 size, so no WM_SIZE is sent.
    MoveWindow(hwnd, 10, 10, 100, 80, FALSE);
    EXPECT_TRUE(handler.Of(WM_SIZE).empty());
    SetWindowPos(hwnd, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(handler.Of(WM_SIZE).size(), 1u);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 120, 90}));
    RECT window;
    GetWindowRect(hwnd, &window);
    // The window rect is the kept position 10,10 plus the new size 120x90, giving right 130 and
    // bottom 100.
    EXPECT_EQ(window, (RECT{10, 10, 130, 100}));
    POINT p{5, 6};
    ClientToScreen(hwnd, &p);
    // ClientToScreen adds the window's 10,10 origin: 5,6 becomes 15,16.
    EXPECT_EQ(p, (POINT{15, 16}));
}

TEST_F(MessageQueue, TextAndEnabledStateAreKept) {
    EXPECT_TRUE(SetWindowText(hwnd, "A title"));
    char buffer[4];
    // A 4-byte buffer holds 3 characters and the terminator, so 3 of the 7 characters come back.
    EXPECT_EQ(GetWindowText(hwnd, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "A t");
    EXPECT_EQ(GetWindowTextLength(hwnd), 7);
    // EnableWindow returns whether the window was disabled before: FALSE the first time, TRUE
    // after it has been disabled.
    EXPECT_FALSE(EnableWindow(hwnd, FALSE));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_TRUE(EnableWindow(hwnd, TRUE));
}

} // namespace
