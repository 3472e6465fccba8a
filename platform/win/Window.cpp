/*
 * Implements window lifetime, the window tree, geometry, visibility, text and the last-error calls
 * over the process-wide window table and the calling thread's state. Nearly every call on a window
 * first goes through OwnWindow, which fails for an unknown handle, a window of another thread, or
 * a window already retired. Create registers the record, gives a top-level window a backend
 * surface, then sends WM_CREATE and WM_SIZE. DestroyWindow sends WM_DESTROY to the window before
 * its children, then retires each one from its thread's lists and the table. A child's rect is in
 * its parent's coordinates, and a top-level rect is in screen coordinates, so screen positions are
 * summed up the parent chain.
 */
#include "platform/win/Window.h"

#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WindowAccess.h"
#include "platform/win/WindowHandler.h"
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cstring>

namespace {

// Per thread, so an error left by one thread's failing call never shows in another's GetLastError.
thread_local DWORD lastError = ERROR_SUCCESS;

void RemoveFrom(std::vector<HWND>& list, HWND hwnd) {
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// Climbs parents. A parent missing from the table ends the climb with false.
bool IsDescendantOrSelf(HWND ancestor, HWND hwnd) {
    while (hwnd != nullptr) {
        if (hwnd == ancestor) {
            return true;
        }
        auto record = WindowTable::Instance().Find(hwnd);
        hwnd = record ? record->parent : nullptr;
    }
    return false;
}

// Takes a window out of every list of its thread and retires its handle.
void Retire(WindowRecord& record) {
    auto& state = CurrentState();
    // Cleared first, so OwnWindow refuses this handle in calls still running further up the stack.
    record.alive = false;
    std::erase_if(state.windows, [&](const auto& w) { return w->handle == record.handle; });
    std::erase_if(state.timers, [&](const auto& t) { return t.hwnd == record.handle; });
    if (state.cursorWindow == record.handle) {
        state.cursorWindow = nullptr;
    }
    if (auto parent = WindowTable::Instance().Find(record.parent)) {
        RemoveFrom(parent->children, record.handle);
    }
    WindowTable::Instance().Remove(record.handle);
    // Only top-level windows get a surface, so only they give one back.
    if (record.parent == nullptr) {
        GetWinBackend().DestroySurface(record.handle);
    }
}

// The window first, then its children, as the platform does.
void DestroyTree(const std::shared_ptr<WindowRecord>& record) {
    // Set before WM_DESTROY, so a DestroyWindow on this window from its own handler returns TRUE
    // without starting over.
    record->destroying = true;
    SendMessage(record->handle, WM_DESTROY, 0, 0);
    // A copy, because each child's Retire removes it from this record's children list while the
    // loop runs.
    auto children = record->children;
    for (HWND child : children) {
        if (auto c = WindowTable::Instance().Find(child); c && !c->destroying) {
            DestroyTree(c);
        }
    }
    // Retired last, after every child has left its children list.
    Retire(*record);
}

// Copies at most maxCount - 1 characters plus a terminator and returns the count copied. "Hello"
// with maxCount 3 writes "He" and returns 2. A null buffer or maxCount <= 0 writes nothing.
int CopyText(const std::string& text, LPSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) {
        return 0;
    }
    auto count = std::min(text.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

} // namespace

// ---- Rectangles ----

RECT UnionRect(const RECT& a, const RECT& b) {
    // An empty rectangle adds nothing; when both are empty, b comes back.
    if (IsRectEmpty(a)) {
        return b;
    }
    if (IsRectEmpty(b)) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT IntersectRect(const RECT& a, const RECT& b) {
    // {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; rectangles that do not meet give all zeros.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return IsRectEmpty(r) ? RECT{} : r;
}

// ---- Looking windows up ----

std::shared_ptr<WindowRecord> AnyWindow(HWND hwnd) {
    // Works for windows of any thread; a null or unknown handle leaves
    // ERROR_INVALID_WINDOW_HANDLE.
    auto record = hwnd ? WindowTable::Instance().Find(hwnd) : nullptr;
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return record;
}

std::shared_ptr<WindowRecord> OwnWindow(HWND hwnd) {
    auto record = AnyWindow(hwnd);
    // The thread is checked before liveness, so another thread's window reports
    // ERROR_INVALID_THREAD_ID.
    if (record && record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return nullptr;
    }
    // Retired while a call on it was still running further up the stack.
    if (record && !record->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return record;
}

ThreadState& CurrentState() {
    return ThreadQueue::Current()->state;
}

// When a parent is missing from the table, the climb stops and that parent's handle is returned.
HWND TopLevelOf(const WindowRecord& record) {
    HWND top = record.handle;
    HWND parent = record.parent;
    while (parent != nullptr) {
        top = parent;
        auto p = WindowTable::Instance().Find(parent);
        parent = p ? p->parent : nullptr;
    }
    return top;
}

// Sums the window's rect origin and that of each ancestor below the top-level window. A child at
// (5,5) in a panel at (10,20) gives (15,25). `hold` keeps each ancestor's record alive while
// `current` points into it.
POINT OffsetInTopLevel(const WindowRecord& record) {
    POINT offset;
    const WindowRecord* current = &record;
    std::shared_ptr<WindowRecord> hold;
    while (current->parent != nullptr) {
        offset.x += current->rect.left;
        offset.y += current->rect.top;
        hold = WindowTable::Instance().Find(current->parent);
        if (!hold) {
            break;
        }
        current = hold.get();
    }
    return offset;
}

POINT ScreenOrigin(const WindowRecord& record) {
    POINT origin = OffsetInTopLevel(record);
    // The top-level rect is in screen coordinates, so adding it turns the offset into a screen
    // position.
    if (auto top = WindowTable::Instance().Find(TopLevelOf(record))) {
        origin.x += top->rect.left;
        origin.y += top->rect.top;
    }
    return origin;
}

void InvalidateTree(const WindowRecord& record, bool erase) {
    InvalidateRect(record.handle, nullptr, erase ? TRUE : FALSE);
    for (HWND child : record.children) {
        if (auto c = WindowTable::Instance().Find(child)) {
            InvalidateTree(*c, erase);
        }
    }
}

// ---- Creation and destruction ----

namespace {

HWND Create(WindowHandler* handler, std::unique_ptr<WindowHandler> owned, LPCSTR title, DWORD style,
            int x, int y, int width, int height, HWND parent, UINT id, void* createParam) {
    // Zero width or height is allowed; negative sizes are refused.
    if (handler == nullptr || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<WindowRecord> parentRecord;
    // A parent must belong to the calling thread, because OwnWindow refuses any other.
    if (parent != nullptr && !(parentRecord = OwnWindow(parent))) {
        return nullptr;
    }
    auto queue = ThreadQueue::Current();
    auto record = std::make_shared<WindowRecord>();
    record->threadId = queue->ThreadId();
    record->queue = queue;
    record->handler = handler;
    record->ownedHandler = std::move(owned);
    record->parent = parent;
    record->style = parent ? (style | WS_CHILD) : (style & ~WS_CHILD);
    record->id = id;
    record->text = title ? title : "";
    record->rect = RECT{x, y, x + width, y + height};
    // Added first because the backend keys the surface by the handle. If the surface is refused,
    // the handle leaves the table again and no message is sent.
    HWND hwnd = WindowTable::Instance().Add(record);
    if (!parent && !GetWinBackend().CreateSurface(hwnd, width, height)) {
        WindowTable::Instance().Remove(hwnd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Appended after its parent, which keeps the list's parents-before-children order.
    queue->state.windows.push_back(record);
    if (parentRecord) {
        parentRecord->children.push_back(hwnd);
    }
    // The whole client area starts dirty with erase set, so the first BeginPaint erases and paints
    // everything.
    record->dirty = record->ClientRect();
    record->erase = true;

    // The CREATESTRUCT fields run cy, cx, y, x, so the arguments follow that order.
    CREATESTRUCT create{createParam, parent, height, width, y, x, record->style, title, id};
    // A -1 from WM_CREATE destroys the window, so WM_DESTROY is sent, and creation fails with
    // ERROR_INVALID_PARAMETER.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A handler may have destroyed the window during WM_CREATE. In that case no WM_SIZE is sent
    // and the call returns null.
    if (record->alive) {
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
    return record->alive ? hwnd : nullptr;
}

} // namespace

HWND CreateWindow(WindowHandler* handler, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, UINT id, void* createParam) {
    return Create(handler, nullptr, title, style, x, y, width, height, parent, id, createParam);
}

HWND CreateWindowOwning(std::unique_ptr<WindowHandler> handler, LPCSTR title, DWORD style, int x,
                        int y, int width, int height, HWND parent, UINT id, void* createParam) {
    // The raw pointer is taken before the move empties `handler`.
    WindowHandler* raw = handler.get();
    return Create(raw, std::move(handler), title, style, x, y, width, height, parent, id,
                  createParam);
}

BOOL DestroyWindow(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    // Destroying an already-dying window succeeds without doing anything more.
    if (record->destroying) {
        return TRUE;
    }
    auto& state = CurrentState();
    // Capture and focus held by this window or any descendant are given up before any WM_DESTROY
    // is sent.
    if (state.capture != nullptr && IsDescendantOrSelf(hwnd, state.capture)) {
        ReleaseCapture();
    }
    if (state.focus != nullptr && IsDescendantOrSelf(hwnd, state.focus)) {
        SetFocus(nullptr);
    }
    if (!record->destroying) {
        DestroyTree(record);
    }
    return TRUE;
}

// Any thread may ask; no error code is left, and a retired window answers FALSE because it has
// left the table.
BOOL IsWindow(HWND hwnd) {
    auto record = hwnd ? WindowTable::Instance().Find(hwnd) : nullptr;
    return record ? TRUE : FALSE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        // A close with no handler of its own destroys the window.
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Painting nothing still validates the window, so it does not stay dirty and keep drawing
        // WM_PAINT.
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        cairo_t* cr = DcCairo(reinterpret_cast<HDC>(wParam));
        // Returning 0 means not erased, so the background still needs erasing.
        if (cr == nullptr) {
            return 0;
        }
        // Save and restore keep the caller's source and state after the white fill.
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_restore(cr);
        return 1;
    }
    case WM_SETTEXT:
        record->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        return TRUE;
    case WM_GETTEXT:
        return CopyText(record->text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(record->text.size());
    case WM_SETCURSOR:
        // The parent chooses first; a TRUE from any ancestor ends the search.
        if (record->parent && SendMessage(record->parent, WM_SETCURSOR, wParam, lParam)) {
            return TRUE;
        }
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    case WM_HELP:
        // Help climbs the parent chain, and a top-level window with no handler of its own answers
        // 0.
        return record->parent ? SendMessage(record->parent, WM_HELP, wParam, lParam) : 0;
    case WM_KEYDOWN:
        // F1 builds a HELPINFO naming this window and its id, and sends it to the window itself,
        // which by default passes it upward.
        if (wParam == VK_F1) {
            HELPINFO help;
            help.iCtrlId = static_cast<int>(record->id);
            help.hItemHandle = hwnd;
            SendMessage(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        }
        return 0;
    default:
        return 0;
    }
}

// ---- Tree ----

HWND GetParent(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    return record ? record->parent : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    auto record = OwnWindow(hwnd);
    // True for a descendant at any depth, never for the window itself.
    return record && parent != hwnd && IsDescendantOrSelf(parent, hwnd) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND parent, int id) {
    auto record = OwnWindow(parent);
    if (!record) {
        return nullptr;
    }
    // Searches only direct children, and the first match in creation order wins.
    for (HWND child : record->children) {
        auto c = WindowTable::Instance().Find(child);
        if (c && static_cast<int>(c->id) == id) {
            return child;
        }
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    return record ? static_cast<int>(record->id) : 0;
}

// ---- Geometry ----

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    auto record = OwnWindow(hwnd);
    if (!record || rect == nullptr) {
        return FALSE;
    }
    *rect = record->ClientRect();
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    auto record = OwnWindow(hwnd);
    if (!record || rect == nullptr) {
        return FALSE;
    }
    POINT origin = ScreenOrigin(*record);
    *rect = RECT{origin.x, origin.y, origin.x + record->Width(), origin.y + record->Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    auto record = OwnWindow(hwnd);
    if (!record || point == nullptr) {
        return FALSE;
    }
    POINT origin = ScreenOrigin(*record);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    auto record = OwnWindow(hwnd);
    if (!record || point == nullptr) {
        return FALSE;
    }
    POINT origin = ScreenOrigin(*record);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool resized = width != record->Width() || height != record->Height();
    bool moved = x != record->rect.left || y != record->rect.top;
    // The surface is resized first, so a refusal leaves the window unchanged.
    if (resized && record->parent == nullptr &&
        !GetWinBackend().ResizeSurface(hwnd, width, height)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    RECT old = record->rect;
    record->rect = RECT{x, y, x + width, y + height};
    // Dirty parts outside the new client area are dropped.
    record->dirty = IntersectRect(record->dirty, record->ClientRect());
    if (repaint && record->parent && (moved || resized)) {
        // The parent redraws the area the window used to cover.
        InvalidateRect(record->parent, &old, TRUE);
    }
    if (resized) {
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
    // A new surface starts blank: everything on it must be drawn again.
    if (resized && record->parent == nullptr) {
        InvalidateTree(*record, true);
    } else if (repaint || resized) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

// The second argument, a z-order window, is ignored.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    if (flags & SWP_NOMOVE) {
        x = record->rect.left;
        y = record->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        width = record->Width();
        height = record->Height();
    }
    // SWP_NOREDRAW is passed on as MoveWindow's repaint FALSE.
    if (!MoveWindow(hwnd, x, y, width, height, (flags & SWP_NOREDRAW) ? FALSE : TRUE)) {
        return FALSE;
    }
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(hwnd, SW_SHOW);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(hwnd, SW_HIDE);
    }
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    bool wasVisible = (record->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    // No change means no WM_SHOWWINDOW. The return is always the previous visibility.
    if (show == wasVisible) {
        return wasVisible ? TRUE : FALSE;
    }
    record->style = show ? (record->style | WS_VISIBLE) : (record->style & ~WS_VISIBLE);
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (show) {
        // A shown window repaints with all its descendants, while a hidden child leaves its area
        // dirty in the parent.
        InvalidateTree(*record, true);
    } else if (record->parent) {
        InvalidateRect(record->parent, &record->rect, TRUE);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    // A window counts as visible only when it and each ancestor up to the top level carry
    // WS_VISIBLE; a missing ancestor gives FALSE.
    while (record) {
        if (!(record->style & WS_VISIBLE)) {
            return FALSE;
        }
        if (record->parent == nullptr) {
            return TRUE;
        }
        record = WindowTable::Instance().Find(record->parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    bool wasDisabled = (record->style & WS_DISABLED) != 0;
    // No change means no WM_ENABLE. The return is the previous disabled state, not the new one.
    if (wasDisabled == !enable) {
        return wasDisabled ? TRUE : FALSE;
    }
    record->style = enable ? (record->style & ~WS_DISABLED) : (record->style | WS_DISABLED);
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    return record && !(record->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- Text ----

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!OwnWindow(hwnd)) {
        return FALSE;
    }
    // Goes through WM_SETTEXT, so a handler can store or refuse the text.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
    if (!OwnWindow(hwnd)) {
        // Even on failure, the buffer gets an empty string when it has room.
        CopyText("", buffer, maxCount);
        return 0;
    }
    // A negative maxCount is passed as 0, so the default handler writes nothing.
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT,
                                        static_cast<WPARAM>(std::max(maxCount, 0)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!OwnWindow(hwnd)) {
        return 0;
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetForegroundWindow(HWND hwnd) {
    // Only checks that the window is valid and belongs to this thread.
    return OwnWindow(hwnd) ? TRUE : FALSE;
}

// ---- Threads and errors ----

DWORD GetCurrentThreadId() {
    // Each thread draws its id from a shared counter on its first call: ids start at 1 and are
    // never 0 or repeated.
    static std::atomic<DWORD> lastThread{0};
    thread_local DWORD id = ++lastThread;
    return id;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    auto record = AnyWindow(hwnd);
    // Every known window reports process 1, and an unknown one reports 0.
    if (processId != nullptr) {
        *processId = record ? 1 : 0;
    }
    return record ? record->threadId : 0;
}

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}
