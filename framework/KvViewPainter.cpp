/*
 * Draws a control's whole view in one pass, either into a KvWindow or into the Cairo context
 * behind a device context. The HDC overload translates and clips the context to the bounds and
 * opens a drawing session of a fresh KvWindow on a KvCairoCanvas. It fills the background colour
 * and then calls the window overload. The window overload finishes pending view work, turns
 * progressive drawing off for the pass, and restores the view afterwards even when drawing throws.
 */
#include "framework/KvViewPainter.h"

#include "host/control/CKvBaseCOM.h"
#include "host/draw/KvCairoCanvas.h"
#include "host/draw/KvViewColors.h"
#include "host/draw/KvWindow.h"
#include "host/view/KvBaseView.h"
#include "platform/com/OleErrors.h"
#include "platform/win/Paint.h"

#include <cairo.h>

namespace {

// Keeps the caller's transformation and clip around a drawing into its context.
class SavedContext {
public:
    // The save and restore pair up, so the translate and clip made under this guard never reach
    // the caller's context.
    explicit SavedContext(cairo_t* cr) : cr_(cr) { cairo_save(cr_); }
    ~SavedContext() { cairo_restore(cr_); }
    SavedContext(const SavedContext&) = delete;
    SavedContext& operator=(const SavedContext&) = delete;

private:
    cairo_t* cr_;
};

// A drawing session of `window` on `canvas` that ends however the drawing does.
class Session {
public:
    Session(KvWindow& window, KvCanvas& canvas) : window_(window) { window_.BeginDraw(canvas); }
    ~Session() { window_.EndDraw(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    KvWindow& window_;
};

} // namespace

void KvViewPainter::Draw(CKvBaseCOM& control, KvWindow& target) {
    KvBaseView* view = control.View();
    KvCanvas* canvas = target.Canvas();
    if (view == nullptr || canvas == nullptr) {
        return;
    }
    const int width = target.Width();
    const int height = target.Height();
    const bool progressive = view->IsProgressive();
    KvViewColors::Scope colors(control.Colors());
    // Pending work is completed and progressive passes are off, so the one DrawView call draws
    // everything rather than a first partial pass.
    view->CompleteWork();
    view->SetProgressive(false);
    view->BeginDraw(*canvas);
    // This runs on return and on a throw: it ends the view's drawing, gives back its progressive
    // setting and lays it out again.
    struct Restore {
        KvBaseView& view;
        bool progressive;
        ~Restore() {
            view.EndDraw();
            view.SetProgressive(progressive);
            view.Layout();
        }
    } restore{*view, progressive};
    view->Layout();
    view->DrawView(RECT{0, 0, width, height});
}

HRESULT KvViewPainter::Draw(CKvBaseCOM& control, HDC dc, const RECT& bounds) {
    cairo_t* cr = DcCairo(dc);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    if (cr == nullptr || width <= 0 || height <= 0) {
        return E_INVALIDARG;
    }
    // The view is made again only when a table name is still bound. A failed Manufacture leaves
    // View() null, so only the background is drawn.
    if (control.View() == nullptr && control.HasBoundName(0)) {
        control.Manufacture();
    }
    try {
        SavedContext saved(cr);
        cairo_translate(cr, bounds.left, bounds.top);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_clip(cr);
        KvCairoCanvas canvas(cr, width, height);
        KvWindow target;
        Session session(target, canvas);
        target.ForeColor(control.Colors().Color(KvResource::KVCOLOR_BACKGROUND));
        target.FillRect(0, 0, width, height);
        Draw(control, target);
    } catch (...) {
        return VIEW_E_DRAW;
    }
    // An error state Cairo left on the context also counts as a failed drawing, even when nothing
    // threw.
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? S_OK : VIEW_E_DRAW;
}
