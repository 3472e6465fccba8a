/*
 * Keeps one cairo image surface per window handle in a map, hands out programmed answers for
 * popups and dialogs, and serves a clock that can be frozen. Every member that touches shared
 * state takes mutex_. The popup chooser and the dialog runner are copied under the lock and called
 * after it is released, so a callback can call back into the backend without blocking on the same
 * mutex. Pixel and WritePng look a window up in the window table, then read its top-level window's
 * surface at the window's offset.
 */
#include "platform/win/HeadlessBackend.h"

#include "platform/win/Message.h"
#include "platform/win/WindowAccess.h"

#include <cairo.h>
#include <cstring>

namespace {

// Returns null rather than a surface in an error state, so callers need to test only for null.
cairo_surface_t* NewSurface(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

} // namespace

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() {
    for (auto& [hwnd, surface] : surfaces_) {
        cairo_surface_destroy(surface);
    }
}

HeadlessBackend& HeadlessBackend::Default() {
    // A function-local static, made on first use; its destructor frees any surfaces still in the
    // map at program exit.
    static HeadlessBackend backend;
    return backend;
}

// ---- Programmed user ----

void HeadlessBackend::ChooseNextPopupItem(UINT id) {
    std::lock_guard lock(mutex_);
    popupAnswers_.push_back(id);
}

void HeadlessBackend::SetPopupChooser(PopupChooser chooser) {
    std::lock_guard lock(mutex_);
    popupChooser_ = std::move(chooser);
}

void HeadlessBackend::SetDialogRunner(DialogRunner runner) {
    std::lock_guard lock(mutex_);
    dialogRunner_ = std::move(runner);
}

void HeadlessBackend::ResetProgram() {
    std::lock_guard lock(mutex_);
    popupAnswers_.clear();
    popupChooser_ = nullptr;
    dialogRunner_ = nullptr;
    failingSurfaces_ = 0;
    fakeClock_ = false;
}

// ---- Clock ----

void HeadlessBackend::UseFakeClock() {
    std::lock_guard lock(mutex_);
    // A second call keeps the time already frozen instead of taking a new reading.
    if (!fakeClock_) {
        fakeClock_ = true;
        fakeNow_ = Clock::now();
    }
}

void HeadlessBackend::UseRealClock() {
    std::lock_guard lock(mutex_);
    fakeClock_ = false;
}

void HeadlessBackend::AdvanceClock(std::chrono::milliseconds step) {
    std::lock_guard lock(mutex_);
    // An advance made while the real clock is in use is lost, because UseFakeClock restarts the
    // fake time from now.
    fakeNow_ += step;
}

WinBackend::Clock::time_point HeadlessBackend::Now() {
    std::lock_guard lock(mutex_);
    return fakeClock_ ? fakeNow_ : Clock::now();
}

// ---- Failures ----

void HeadlessBackend::FailNextSurfaces(int count) {
    std::lock_guard lock(mutex_);
    failingSurfaces_ = count;
}

// ---- Surfaces and pixels ----

bool HeadlessBackend::CreateSurface(HWND window, int width, int height) {
    std::lock_guard lock(mutex_);
    // While the count is positive, each creation fails and uses one up: after FailNextSurfaces(2),
    // the next two creations fail and the third succeeds.
    if (failingSurfaces_ > 0) {
        --failingSurfaces_;
        return false;
    }
    cairo_surface_t* surface = NewSurface(width, height);
    if (surface == nullptr) {
        return false;
    }
    surfaces_[window] = surface;
    return true;
}

void HeadlessBackend::DestroySurface(HWND window) {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(window);
    if (it != surfaces_.end()) {
        cairo_surface_destroy(it->second);
        surfaces_.erase(it);
    }
}

bool HeadlessBackend::ResizeSurface(HWND window, int width, int height) {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(window);
    // The replacement is made before the lookup, and the old surface stays in place when either
    // the window or the new surface is missing; on success the old pixels are not copied, so the
    // window starts cleared.
    cairo_surface_t* surface = NewSurface(width, height);
    if (it == surfaces_.end() || surface == nullptr) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_destroy(it->second);
    it->second = surface;
    return true;
}

cairo_surface_t* HeadlessBackend::Surface(HWND window) {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(window);
    return it == surfaces_.end() ? nullptr : it->second;
}

void HeadlessBackend::Invalidated(HWND, const RECT&) {}

std::uint32_t HeadlessBackend::Pixel(HWND window, int x, int y) {
    auto record = OwnWindow(window);
    // x and y are client coordinates of the given window; a point outside its client rectangle
    // reads as 0.
    if (!record || !PtInRect(record->ClientRect(), POINT{x, y})) {
        return 0;
    }
    cairo_surface_t* surface = Surface(TopLevelOf(*record));
    if (surface == nullptr) {
        return 0;
    }
    // A child's point is shifted by its offset in the top-level surface: a child at offset (10,
    // 20) read at (3, 4) reads surface pixel (13, 24).
    POINT offset = OffsetInTopLevel(*record);
    int px = x + offset.x;
    int py = y + offset.y;
    // Flushing makes pending drawing visible in the raw data before it is read.
    cairo_surface_flush(surface);
    if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(surface) ||
        py >= cairo_image_surface_get_height(surface)) {
        return 0;
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::uint32_t pixel = 0;
    // A row starts at py times the stride, which can be more than width times 4, and each ARGB32
    // pixel takes 4 bytes in native byte order; memcpy reads them without relying on the alignment
    // of the pointer.
    std::memcpy(&pixel,
                data + static_cast<std::ptrdiff_t>(py) * cairo_image_surface_get_stride(surface) +
                    static_cast<std::ptrdiff_t>(px) * 4,
                sizeof pixel);
    return pixel;
}

bool HeadlessBackend::WritePng(HWND window, const std::string& path) {
    auto record = OwnWindow(window);
    if (!record) {
        return false;
    }
    cairo_surface_t* source = Surface(TopLevelOf(*record));
    // The image has the window's own size. Painting the top-level surface at the negative offset
    // puts the window's part at the origin, and the SOURCE operator copies alpha as it is instead
    // of blending over the empty image.
    cairo_surface_t* image = source ? NewSurface(record->Width(), record->Height()) : nullptr;
    if (image == nullptr) {
        return false;
    }
    POINT offset = OffsetInTopLevel(*record);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, source, -offset.x, -offset.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    bool written = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return written;
}

// ---- Programmed answers ----

UINT HeadlessBackend::ChoosePopupItem(HMENU menu, int x, int y, HWND owner) {
    // Queued answers are used first, in the order they were queued. The chooser is asked only when
    // the queue is empty, and with neither the result is 0, which dismisses the menu.
    PopupChooser chooser;
    {
        std::lock_guard lock(mutex_);
        if (!popupAnswers_.empty()) {
            UINT id = popupAnswers_.front();
            popupAnswers_.pop_front();
            return id;
        }
        chooser = popupChooser_;
    }
    return chooser ? chooser(menu, x, y, owner) : 0;
}

void HeadlessBackend::CursorChanged(HWND window, HCURSOR cursor) {
    std::lock_guard lock(mutex_);
    // Kept for tests, which read it through LastCursor and LastCursorWindow.
    lastCursor_ = cursor;
    lastCursorWindow_ = window;
}

HCURSOR HeadlessBackend::LastCursor() const {
    std::lock_guard lock(mutex_);
    return lastCursor_;
}

HWND HeadlessBackend::LastCursorWindow() const {
    std::lock_guard lock(mutex_);
    return lastCursorWindow_;
}

void HeadlessBackend::RunDialog(HWND dialog) {
    DialogRunner runner;
    {
        std::lock_guard lock(mutex_);
        runner = dialogRunner_;
    }
    if (runner) {
        runner(dialog);
    }
    // Pumping after the runner means that whatever it posted is handled before RunDialog returns,
    // and this happens whether or not a runner is set.
    PumpPendingMessages();
}

void HeadlessBackend::MessagePosted(DWORD) {}
