/*
 * Gives out device contexts, small heap objects that wrap a cairo context on the top-level
 * window's surface, and keeps each window's dirty rectangle and erase flag. InvalidateRect grows
 * the dirty area and reports it to the backend in top-level coordinates, or queues the request on
 * the owner thread when called from another thread. BeginPaint takes and clears the dirty area,
 * optionally sending WM_ERASEBKGND, and EndPaint frees the context. Contexts from GetDC are freed
 * by ReleaseDC, and DeleteDC accepts only those with no window, as CreateCairoDC makes.
 */
#include "platform/win/Paint.h"

#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowAccess.h"

#include <cairo.h>

// A device context: a cairo context on the top-level window's surface, moved to the
// window's client origin and clipped.
struct HDC__ {
    cairo_t* cr = nullptr;
    // Null only for a CreateCairoDC context, which is how DeleteDC tells the kinds apart.
    HWND hwnd = nullptr;
};

namespace {

HDC MakeDC(const WindowRecord& record, const RECT* clip) {
    // With no surface for the top-level window, no context is made and callers get null.
    cairo_surface_t* surface = GetWinBackend().Surface(TopLevelOf(record));
    if (surface == nullptr) {
        return nullptr;
    }
    auto* dc = new HDC__{cairo_create(surface), record.handle};
    POINT offset = OffsetInTopLevel(record);
    // After the translate, (0,0) is the window's client origin, so both clips are in client
    // coordinates; the second clip can only narrow the first.
    cairo_translate(dc->cr, offset.x, offset.y);
    cairo_rectangle(dc->cr, 0, 0, record.Width(), record.Height());
    cairo_clip(dc->cr);
    if (clip != nullptr) {
        cairo_rectangle(dc->cr, clip->left, clip->top, clip->right - clip->left,
                        clip->bottom - clip->top);
        cairo_clip(dc->cr);
    }
    return dc;
}

void FreeDC(HDC dc) {
    // Flushed before destroying so finished drawing reaches the surface.
    cairo_surface_flush(cairo_get_target(dc->cr));
    cairo_destroy(dc->cr);
    delete dc;
}

// `from` less `cut`, where what is left is still one rectangle; otherwise `from`.
RECT Subtract(const RECT& from, const RECT& cut) {
    // Exact only when the cut spans a full side: (0,0,100,100) less (0,0,100,40) leaves
    // (0,40,100,100), but a cut of (20,20,40,40) leaves from unchanged, so the result always still
    // covers every point not cut.
    RECT common = IntersectRect(from, cut);
    if (IsRectEmpty(common)) {
        return from;
    }
    if (common == from) {
        return RECT{};
    }
    RECT rest = from;
    if (common.left == from.left && common.right == from.right) {
        if (common.top == from.top) {
            rest.top = common.bottom;
        } else if (common.bottom == from.bottom) {
            rest.bottom = common.top;
        }
    } else if (common.top == from.top && common.bottom == from.bottom) {
        if (common.left == from.left) {
            rest.left = common.right;
        } else if (common.right == from.right) {
            rest.right = common.left;
        }
    }
    return rest;
}

} // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // From another thread the request is queued for the owner thread and applied there, and TRUE
    // is returned without checking the rectangle.
    if (auto foreign = AnyWindow(hwnd); foreign && foreign->threadId != GetCurrentThreadId()) {
        foreign->queue->PostInvalidation(hwnd, rect, erase != FALSE);
        GetWinBackend().MessagePosted(foreign->threadId);
        return TRUE;
    }
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    RECT client = record->ClientRect();
    // A null rect means the whole client area; a given one is clipped to it, and an empty result
    // changes nothing.
    RECT area = rect ? IntersectRect(*rect, client) : client;
    if (IsRectEmpty(area)) {
        return TRUE;
    }
    record->dirty = UnionRect(record->dirty, area);
    // Once any invalidation asks for erasing, the flag stays set until the area is validated or
    // painted.
    record->erase = record->erase || erase;
    POINT offset = OffsetInTopLevel(*record);
    // Reported in top-level coordinates: a child at offset (10,20) invalidating (0,0,5,5) reports
    // (10,20,15,25).
    GetWinBackend().Invalidated(TopLevelOf(*record),
                                RECT{area.left + offset.x, area.top + offset.y,
                                     area.right + offset.x, area.bottom + offset.y});
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    // A null rect validates everything.
    record->dirty = rect ? Subtract(record->dirty, *rect) : RECT{};
    if (IsRectEmpty(record->dirty)) {
        record->dirty = RECT{};
        record->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    // Written even when empty, so the caller gets an empty rect along with FALSE.
    if (rect != nullptr) {
        *rect = record->dirty;
    }
    if (IsRectEmpty(record->dirty)) {
        return FALSE;
    }
    if (erase && record->erase) {
        if (HDC dc = MakeDC(*record, &record->dirty)) {
            // The flag is cleared only when the handler returns nonzero to say it erased.
            if (SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) {
                record->erase = false;
            }
            FreeDC(dc);
        }
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    if (!record) {
        return FALSE;
    }
    if (!IsRectEmpty(record->dirty) && IsWindowVisible(hwnd)) {
        // Sent directly rather than queued, and only when dirty and visible.
        SendMessage(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    auto record = OwnWindow(hwnd);
    if (!record || paint == nullptr) {
        return nullptr;
    }
    // Dirty and erase are cleared before the context is made, so a handler that invalidates while
    // painting marks a fresh area for the next paint.
    paint->rcPaint = record->dirty;
    bool erase = record->erase;
    record->dirty = RECT{};
    record->erase = false;
    paint->hdc = MakeDC(*record, &paint->rcPaint);
    paint->fErase = erase ? TRUE : FALSE;
    // fErase stays TRUE when WM_ERASEBKGND returns 0, telling the painter to erase itself.
    if (erase && paint->hdc &&
        SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0)) {
        paint->fErase = FALSE;
    }
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint == nullptr) {
        return FALSE;
    }
    if (paint->hdc != nullptr) {
        FreeDC(paint->hdc);
    }
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    auto record = OwnWindow(hwnd);
    return record ? MakeDC(*record, nullptr) : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    if (dc == nullptr) {
        return 0;
    }
    FreeDC(dc);
    return 1;
}

HDC CreateCairoDC(cairo_t* cr) {
    if (cr == nullptr) {
        return nullptr;
    }
    // Takes its own reference, so the caller keeps its cr and FreeDC drops only the added one.
    return new HDC__{cairo_reference(cr), nullptr};
}

BOOL DeleteDC(HDC dc) {
    if (dc == nullptr || dc->hwnd != nullptr) {
        return FALSE;
    }
    FreeDC(dc);
    return TRUE;
}

cairo_t* DcCairo(HDC dc) {
    return dc ? dc->cr : nullptr;
}

HWND WindowFromDC(HDC dc) {
    return dc ? dc->hwnd : nullptr;
}
