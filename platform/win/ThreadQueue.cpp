/*
 * Keeps one message queue per thread. Current makes it on first use and lists it in a process-wide
 * registry keyed by thread id, so other threads can find it with ForThread. Posted messages and
 * invalidations from other threads are added under the queue's mutex and wake the owner through
 * the condition variable. The owner thread applies pending invalidations with ApplyInvalidations,
 * takes messages with TakePosted and sleeps in WaitPosted. When a thread ends, its thread-local
 * holder drops the thread's windows and removes the registry entry.
 */
#include "platform/win/ThreadQueue.h"

#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

#include <map>

namespace {

// The registry holds weak pointers, so it never keeps a queue alive by itself; ForThread answers
// null once no shared pointer to the queue remains.
struct QueueRegistry {
    std::mutex mutex;
    std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;

    static QueueRegistry& Instance() {
        static QueueRegistry registry;
        return registry;
    }
};

// A thread that ends takes its windows with it: they leave the table without messages,
// since nobody is left to handle them.
struct ThreadQueueHolder {
    std::shared_ptr<ThreadQueue> queue;

    // Runs at thread exit. Windows leave the table without WM_DESTROY, and a surface is destroyed
    // only for a top-level window, the only kind Create gives one.
    ~ThreadQueueHolder() {
        if (!queue) {
            return;
        }
        for (auto& record : queue->state.windows) {
            record->alive = false;
            WindowTable::Instance().Remove(record->handle);
            if (record->parent == nullptr) {
                GetWinBackend().DestroySurface(record->handle);
            }
        }
        queue->state.windows.clear();
        auto& registry = QueueRegistry::Instance();
        std::lock_guard lock(registry.mutex);
        registry.queues.erase(queue->ThreadId());
    }
};

// A null hwnd matches every window, and first == last == 0 matches every message; otherwise the
// range is inclusive. For example, WM_KEYFIRST..WM_KEYLAST (0x100..0x102) passes WM_CHAR (0x102),
// and a range with first > last passes nothing.
bool Passes(const MSG& msg, HWND hwnd, UINT first, UINT last) {
    if (hwnd != nullptr && msg.hwnd != hwnd) {
        return false;
    }
    return (first == 0 && last == 0) || (msg.message >= first && msg.message <= last);
}

} // namespace

std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
    // Thread-local, so each thread gets its own queue and the holder's destructor runs when the
    // thread ends.
    thread_local ThreadQueueHolder holder;
    if (!holder.queue) {
        holder.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        auto& registry = QueueRegistry::Instance();
        std::lock_guard lock(registry.mutex);
        registry.queues[holder.queue->ThreadId()] = holder.queue;
    }
    return holder.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::ForThread(DWORD threadId) {
    auto& registry = QueueRegistry::Instance();
    std::lock_guard lock(registry.mutex);
    auto it = registry.queues.find(threadId);
    return it == registry.queues.end() ? nullptr : it->second.lock();
}

bool ThreadQueue::Post(const MSG& msg) {
    {
        std::lock_guard lock(mutex_);
        // When the queue is full, the message is dropped and the caller gets false.
        if (messages_.size() >= kPostedMessageLimit) {
            return false;
        }
        messages_.push_back(msg);
    }
    // Notifies after the lock is released, so the woken owner does not block at once on the mutex.
    posted_.notify_one();
    return true;
}

// Takes the earliest passing message in posting order; with remove false, the message stays queued
// and the call only peeks.
bool ThreadQueue::TakePosted(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    std::lock_guard lock(mutex_);
    for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (Passes(*it, hwnd, first, last)) {
            *msg = *it;
            if (remove) {
                messages_.erase(it);
            }
            return true;
        }
    }
    return false;
}

void ThreadQueue::PostInvalidation(HWND hwnd, const RECT* area, bool erase) {
    {
        std::lock_guard lock(mutex_);
        // A RECT cannot hold "null", so `whole` records that the whole client area was asked for,
        // and the area itself is zeroed.
        invalidations_.push_back({hwnd, area == nullptr, area ? *area : RECT{}, erase});
    }
    posted_.notify_one();
}

void ThreadQueue::ApplyInvalidations() {
    std::vector<Invalidation> pending;
    {
        std::lock_guard lock(mutex_);
        // Swapping lets InvalidateRect run without the mutex held. Invalidations posted while the
        // loop runs wait for the next call.
        pending.swap(invalidations_);
    }
    // A window destroyed meanwhile makes InvalidateRect fail, which is what we want.
    for (const auto& i : pending) {
        InvalidateRect(i.hwnd, i.whole ? nullptr : &i.area, i.erase ? TRUE : FALSE);
    }
}

void ThreadQueue::WaitPosted(WinBackend::Clock::time_point until, HWND hwnd, UINT first,
                             UINT last) {
    std::unique_lock lock(mutex_);
    // Any pending invalidation ends the wait whatever the filter is. The predicate is rechecked on
    // every wakeup, and the call returns at `until` even if nothing arrived.
    posted_.wait_until(lock, until, [&] {
        if (!invalidations_.empty()) {
            return true;
        }
        for (const auto& msg : messages_) {
            if (Passes(msg, hwnd, first, last)) {
                return true;
            }
        }
        return false;
    });
}
