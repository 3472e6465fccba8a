/*
 * Implements each thread's message retrieval over its ThreadQueue: posted messages come from the
 * queue, while WM_QUIT, WM_PAINT and WM_TIMER are made up from the thread's state each time Take
 * looks. GetMessage, PeekMessage, WaitMessage and PumpPendingMessages all go through Take;
 * GetMessage and WaitMessage sleep in WaitPosted until the time WakeTime gives. Removing an input
 * message updates the thread's key table. PostTo queues a message and notifies the backend with
 * the target thread id, while SendMessage and DispatchMessage call the handler directly on the
 * owning thread.
 */
#include "platform/win/Message.h"

#include "platform/win/InputState.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"
#include "platform/win/WindowHandler.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace {

using Clock = WinBackend::Clock;
using TimerKey = std::pair<HWND, UINT_PTR>;

// What one pump has already delivered, so it never paints a window or fires a timer twice.
struct Delivered {
    // Windows already given a WM_PAINT in this pump; PaintMessage skips them even if they are
    // dirty again.
    std::set<HWND> painted;
    // Keyed by window and id, so two windows may use the same timer id.
    std::set<TimerKey> fired;
};

// Zero for both bounds admits everything; otherwise both bounds are inclusive, so first == last ==
// WM_PAINT takes only paints.
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The high bit marks the key down; the low bit flips only on a press from up, so repeated
// key-downs while held leave it alone. From 0x00 a press gives 0x81, a repeat keeps 0x81, and a
// release gives 0x01.
void Press(BYTE& key) {
    if (!(key & 0x80)) {
        key ^= 0x01;
    }
    key |= 0x80;
}

void Release(BYTE& key) {
    key &= 0x7F;
}

// GetKeyState answers as of the message being handled, so the state moves as input is
// taken from the queue.
void NoteInput(ThreadState& state, const MSG& msg) {
    auto& keys = state.keys;
    switch (msg.message) {
    case WM_KEYDOWN:
        // wParam is masked to its low byte before indexing the key table.
        Press(keys[msg.wParam & 0xFF]);
        break;
    case WM_KEYUP:
        Release(keys[msg.wParam & 0xFF]);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(keys[VK_LBUTTON]);
        break;
    case WM_LBUTTONUP:
        Release(keys[VK_LBUTTON]);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        Press(keys[VK_RBUTTON]);
        break;
    case WM_RBUTTONUP:
        Release(keys[VK_RBUTTON]);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        Press(keys[VK_MBUTTON]);
        break;
    case WM_MBUTTONUP:
        Release(keys[VK_MBUTTON]);
        break;
    default:
        break;
    }
}

// Offers the first window, in the thread's window order, that is alive, dirty, visible, passes the
// filter and was not painted in this pump. Dirty is not cleared here, so the same paint keeps
// being offered until BeginPaint or ValidateRect clears it, whether or not the message is removed.
std::optional<MSG> PaintMessage(ThreadState& state, HWND hwnd, const Delivered* delivered) {
    for (const auto& record : state.windows) {
        if (!record->alive || IsRectEmpty(record->dirty) || (hwnd && record->handle != hwnd) ||
            (delivered && delivered->painted.count(record->handle)) ||
            !IsWindowVisible(record->handle)) {
            continue;
        }
        MSG msg;
        msg.hwnd = record->handle;
        msg.message = WM_PAINT;
        msg.time = MessageTime();
        return msg;
    }
    return std::nullopt;
}

// A due timer is moved to now + interval only when the message is removed, so a peek leaves it
// due. A timer several intervals late fires once, not once per missed interval.
std::optional<MSG> TimerMessage(ThreadState& state, HWND hwnd, bool remove,
                                const Delivered* delivered) {
    auto now = GetWinBackend().Now();
    for (auto& timer : state.timers) {
        if (now < timer.due || (hwnd && timer.hwnd != hwnd) ||
            (delivered && delivered->fired.count({timer.hwnd, timer.id}))) {
            continue;
        }
        if (remove) {
            timer.due = now + timer.interval;
        }
        MSG msg;
        msg.hwnd = timer.hwnd;
        msg.message = WM_TIMER;
        msg.wParam = timer.id;
        msg.time = MessageTime();
        return msg;
    }
    return std::nullopt;
}

// The next message in the platform's order: posted, quit, paint, timer.
bool Take(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove,
          const Delivered* delivered = nullptr) {
    auto queue = ThreadQueue::Current();
    auto& state = queue->state;
    queue->ApplyInvalidations();
    if (queue->TakePosted(msg, hwnd, first, last, remove)) {
        if (remove) {
            // Key state moves only when input is removed, so a peek does not change what
            // GetKeyState reports.
            NoteInput(state, *msg);
        }
        return true;
    }
    // WM_QUIT ignores the hwnd and range filter, so even a filtered GetMessage ends the loop; a
    // peek leaves it pending.
    if (state.quitPending) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(state.quitCode);
        if (remove) {
            state.quitPending = false;
        }
        return true;
    }
    std::optional<MSG> synthesised;
    // A paint is preferred over a timer, and each is made only when the range admits it.
    if (InRange(WM_PAINT, first, last)) {
        synthesised = PaintMessage(state, hwnd, delivered);
    }
    if (!synthesised && InRange(WM_TIMER, first, last)) {
        synthesised = TimerMessage(state, hwnd, remove, delivered);
    }
    if (synthesised) {
        *msg = *synthesised;
        return true;
    }
    return false;
}

// When the next timer the filter lets through falls due, on the steady clock.
Clock::time_point WakeTime(HWND hwnd, UINT first, UINT last) {
    // Without a timer, wake now and then anyway; nothing is lost by looking again.
    auto wake = Clock::now() + std::chrono::seconds(1);
    // A filter that excludes WM_TIMER keeps the one-second wake.
    if (!InRange(WM_TIMER, first, last)) {
        return wake;
    }
    auto now = GetWinBackend().Now();
    for (const auto& timer : CurrentState().timers) {
        if (!hwnd || timer.hwnd == hwnd) {
            // Due times are on the backend's clock, so only the gap to its Now is carried over to
            // Clock::now(); an overdue timer gives a zero gap and wakes at once. A timer due in
            // 200 ms wakes at now + 200 ms instead of + 1 s.
            wake = std::min(wake, Clock::now() + std::max(timer.due - now, Clock::duration{}));
        }
    }
    return wake;
}

bool PostTo(ThreadQueue& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = MessageTime();
    // Only a post that went in is reported to the backend; a refused one sets
    // ERROR_NOT_ENOUGH_QUOTA.
    if (!queue.Post(msg)) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    GetWinBackend().MessagePosted(queue.ThreadId());
    return true;
}

} // namespace

DWORD MessageTime() {
    auto since = GetWinBackend().Now().time_since_epoch();
    // Milliseconds of the backend clock cut to 32 bits, so the value wraps every 2^32 ms, about
    // 49.7 days.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window means a thread message to the caller's own queue.
    if (hwnd == nullptr) {
        return PostTo(*ThreadQueue::Current(), nullptr, message, wParam, lParam) ? TRUE : FALSE;
    }
    auto record = AnyWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    // The message goes to the window owner's queue, which may belong to another thread.
    return PostTo(*record->queue, hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto queue = ThreadQueue::ForThread(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostTo(*queue, nullptr, message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Held for the whole call: a handler that destroys its own window keeps its record
    // (and an owned handler) alive until it returns.
    auto record = OwnWindow(hwnd);
    if (!record) {
        return 0;
    }
    return record->handler->WindowProc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    // Only sets a flag, which Take turns into WM_QUIT once posted messages run out; a second call
    // just replaces the exit code.
    auto& state = CurrentState();
    state.quitPending = true;
    state.quitCode = exitCode;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (msg == nullptr || (hwnd != nullptr && !OwnWindow(hwnd))) {
        return -1;
    }
    auto queue = ThreadQueue::Current();
    // Loops because a wake may bring nothing this filter accepts, such as a post for another
    // window or a timeout.
    while (!Take(msg, hwnd, first, last, true)) {
        queue->WaitPosted(WakeTime(hwnd, first, last), hwnd, first, last);
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlags) {
    if (msg == nullptr || (hwnd != nullptr && !OwnWindow(hwnd))) {
        return FALSE;
    }
    return Take(msg, hwnd, first, last, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() {
    MSG msg;
    // Returns at once when anything, including a pending paint or due timer, is already there;
    // nothing is removed.
    if (!Take(&msg, nullptr, 0, 0, false)) {
        ThreadQueue::Current()->WaitPosted(WakeTime(nullptr, 0, 0), nullptr, 0, 0);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) {
        return 0;
    }
    auto record = OwnWindow(msg->hwnd);
    if (!record) {
        return 0;
    }
    // The range stops before WM_MOUSEWHEEL, so the wheel neither moves cursorWindow nor sends
    // WM_SETCURSOR.
    bool pointer = msg->message >= WM_MOUSEFIRST && msg->message < WM_MOUSEWHEEL;
    if (pointer) {
        CurrentState().cursorWindow = msg->hwnd;
    }
    if (pointer && GetCapture() == nullptr) {
        SendMessage(msg->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg->hwnd),
                    MAKELPARAM(HTCLIENT, static_cast<int>(msg->message)));
        // The WM_SETCURSOR handler may have destroyed the window; the held record still says so,
        // and the original message is then dropped.
        if (!record->alive) {
            return 0;
        }
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    return msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) ? TRUE
                                                                                      : FALSE;
}

int PumpPendingMessages() {
    Delivered delivered;
    int count = 0;
    MSG msg;
    // Peeks first so a WM_QUIT is seen and left queued, then removes the same message. The
    // delivered sets make each paint and timer drop out after one delivery, which is what lets the
    // loop end.
    while (Take(&msg, nullptr, 0, 0, false, &delivered) && msg.message != WM_QUIT) {
        Take(&msg, nullptr, 0, 0, true, &delivered);
        // Recorded before dispatch, so a handler that invalidates again is not repainted in this
        // call.
        if (msg.message == WM_PAINT) {
            delivered.painted.insert(msg.hwnd);
        } else if (msg.message == WM_TIMER) {
            delivered.fired.insert({msg.hwnd, msg.wParam});
        }
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}
