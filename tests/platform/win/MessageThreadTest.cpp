// Messages posted from other threads: the way worker threads hand results back.
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/platform/win/RecordingWindow.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace {

TEST(MessageThreads, PostsFromManyThreadsAllArriveInOrderPerSender) {
    RecordingWindow handler;
    HWND hwnd = CreateWindow(&handler, "main", WS_VISIBLE, 0, 0, 10, 10);
    PumpPendingMessages();
    handler.received.clear();

    // Six threads each post 1000 messages, with the sender in wParam and a running count in
    // lParam.
    constexpr int kSenders = 6;
    constexpr int kEach = 1000;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([hwnd, s] {
            for (int i = 0; i < kEach; ++i) {
                // A refused post is retried after a yield, so each of the 6000 messages is posted
                // in the end.
                while (!PostMessage(hwnd, WM_USER, static_cast<WPARAM>(s), i)) {
                    std::this_thread::yield();
                }
            }
        });
    }
    // The window's thread keeps handling while the senders post.
    std::size_t expected = kSenders * kEach;
    MSG msg;
    // The loop stops once 6000 messages are recorded; GetMessage returning FALSE for WM_QUIT would
    // also end it.
    while (handler.received.size() < expected && GetMessage(&msg, nullptr, 0, 0)) {
        DispatchMessage(&msg);
    }
    for (auto& t : senders) {
        t.join();
    }
    // Anything still queued after the senders join is dispatched here.
    PumpPendingMessages();

    // Each sender's next expected count: order is checked per sender only, because posts from
    // different threads may interleave.
    std::map<WPARAM, LPARAM> next;
    std::size_t users = 0;
    for (const auto& r : handler.received) {
        if (r.message != WM_USER) {
            continue;
        }
        ++users;
        EXPECT_EQ(r.lParam, next[r.wParam]) << "sender " << r.wParam;
        next[r.wParam] = r.lParam + 1;
    }
    EXPECT_EQ(users, expected);
    for (int s = 0; s < kSenders; ++s) {
        // Every sender should finish at 1000, which shows that none of its posts went missing.
        EXPECT_EQ(next[static_cast<WPARAM>(s)], kEach);
    }
    DestroyWindow(hwnd);
}

TEST(MessageThreads, GetMessageWakesForAPostFromAWorker) {
    RecordingWindow handler;
    HWND hwnd = CreateWindow(&handler, "main", WS_VISIBLE, 0, 0, 10, 10);
    PumpPendingMessages();
    std::thread worker([hwnd] {
        // The delay gives GetMessage time to block on an empty queue before the post arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessage(hwnd, WM_USER + 5, 42, 0);
    });
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    worker.join();
    EXPECT_EQ(msg.message, WM_USER + 5);
    EXPECT_EQ(msg.wParam, 42u);
    DestroyWindow(hwnd);
}

TEST(MessageThreads, WindowsOfAnEndedThreadGoWithIt) {
    HWND left = nullptr;
    RecordingWindow handler;
    std::thread owner([&] { left = CreateWindow(&handler, "theirs", WS_VISIBLE, 0, 0, 5, 5); });
    owner.join();
    ASSERT_NE(left, nullptr);
    // The window was created on a thread that has now ended, so its handle is no longer valid.
    EXPECT_FALSE(IsWindow(left));
    EXPECT_FALSE(PostMessage(left, WM_USER, 0, 0));
}

TEST(MessageThreads, AWorkerInvalidatesAndTheWindowsThreadPaints) {
    RecordingWindow handler;
    std::vector<RECT> areas;
    handler.reactions[WM_PAINT] = [&](HWND w, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT paint;
        BeginPaint(w, &paint);
        areas.push_back(paint.rcPaint);
        EndPaint(w, &paint);
        return 0;
    };
    HWND hwnd = CreateWindow(&handler, "progress", WS_VISIBLE, 0, 0, 100, 20);
    PumpPendingMessages();
    areas.clear();
    std::thread worker([hwnd] {
        // Fifty one-pixel-wide strips are invalidated, from x 0 to 50.
        for (int pass = 0; pass < 50; ++pass) {
            RECT bar{pass, 0, pass + 1, 20};
            InvalidateRect(hwnd, &bar, FALSE);
        }
        PostMessage(hwnd, WM_USER, 0, 0);
    });
    MSG msg;
    // WM_USER is posted after every invalidation, so it ends the loop undispatched; paints that
    // were still waiting come out of the pump below.
    while (GetMessage(&msg, nullptr, 0, 0) && msg.message != WM_USER) {
        DispatchMessage(&msg);
    }
    worker.join();
    PumpPendingMessages();
    // Invalidations may be joined into fewer paints, so only the union of the painted areas is
    // checked: the full {0, 0, 50, 20}.
    ASSERT_FALSE(areas.empty());
    RECT all{};
    for (const auto& a : areas) {
        all = UnionRect(all, a);
    }
    EXPECT_EQ(all, (RECT{0, 0, 50, 20}));
    DestroyWindow(hwnd);
}

TEST(MessageThreads, AWorkerPostsToAThreadQueue) {
    DWORD main = GetCurrentThreadId();
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes sure this thread has a queue
    std::thread worker([main] { PostThreadMessage(main, WM_USER + 3, 0, 0); });
    worker.join();
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 3);
}

} // namespace
