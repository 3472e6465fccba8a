// Inside the window system: one thread's message queue and the input state of that
// thread. Posting is safe from any thread (a mutex and a condition variable guard the
// posted messages); everything in `state` belongs to the queue's own thread.
#pragma once

#include "platform/win/WinBackend.h"
#include "platform/win/WindowRecord.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct WindowTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    WinBackend::Clock::duration interval{};
    WinBackend::Clock::time_point due;
};

// What only the owning thread reads and writes.
struct ThreadState {
    // Live windows of the thread in creation order (parents before their children).
    std::vector<std::shared_ptr<WindowRecord>> windows;
    std::vector<WindowTimer> timers;
    HWND focus = nullptr;
    HWND capture = nullptr;
    std::optional<HCURSOR> cursor; // unset: the arrow
    HWND cursorWindow = nullptr;
    // Per virtual key: bit 7 down, bit 0 toggled.
    std::array<BYTE, 256> keys{};
    bool quitPending = false;
    int quitCode = 0;
};

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD threadId) : threadId_(threadId) {}

    // The calling thread's queue, made on first use.
    static std::shared_ptr<ThreadQueue> Current();
    // The queue of a thread that has one; null otherwise.
    static std::shared_ptr<ThreadQueue> ForThread(DWORD threadId);

    DWORD ThreadId() const { return threadId_; }

    // Any thread. False when the queue is full.
    bool Post(const MSG& msg);
    // Owner thread: the first posted message that passes the filter.
    bool TakePosted(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove);
    // Any thread: a window of this queue's thread became dirty (null area: all of it).
    // The owner applies it before it next looks for a message.
    void PostInvalidation(HWND hwnd, const RECT* area, bool erase);
    // Owner thread: applies the invalidations other threads posted.
    void ApplyInvalidations();
    // Owner thread: waits until a message that passes the filter is posted (or a window is
    // invalidated from another thread), or until `until` passes on the steady clock.
    void WaitPosted(WinBackend::Clock::time_point until, HWND hwnd, UINT first, UINT last);

    ThreadState state;

private:
    const DWORD threadId_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<MSG> messages_;
    struct Invalidation {
        HWND hwnd;
        bool whole;
        RECT area;
        bool erase;
    };
    std::vector<Invalidation> invalidations_;
};
