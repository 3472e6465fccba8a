// The view base: mouse, wheel and key input, and the gestures they make (selecting by area,
// clicking, panning, the automatic scrolling of a drag past the plot's edge).
#include "host/pool/KvSession.h"
#include "host/pool/KvTable.h"
#include "host/pool/KvTransaction.h"
#include "host/view/KvBaseView.h"
#include "platform/win/InputState.h"
#include "platform/win/Timer.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// OnTimer compares against this id to tell the auto-scroll timer apart, so it must differ from any
// timer id a derived view sets on the same window.
constexpr UINT_PTR kAutoScrollTimer = 0x4B56; // "KV"
constexpr UINT kAutoScrollMs = 50;
// A press stays Pending, and its release counts as a click, until the pointer has moved this many
// pixels along x or y from the press.
constexpr int kDragThreshold = 3;   // pixels before a press becomes a drag
// The wheel factor is pow(1.25, delta / 120): one notch forward (delta 120) zooms by 1.25, one
// notch back (-120) by 0.8.
constexpr double kWheelStep = 1.25; // zoom factor per wheel notch

// The cast to SHORT keeps the sign, so a captured pointer left of or above the window gives a
// negative coordinate instead of a value near 65535.
int xOf(LPARAM lParam) {
    return static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
}
int yOf(LPARAM lParam) {
    return static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
}

} // namespace

// ---- Input ----

bool KvBaseView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // The point and modifiers are stored before beginGesture, because DoMouse reads MouseX and
        // MouseY and gestureOp reads shift_.
        mouseX_ = xOf(lParam);
        mouseY_ = yOf(lParam);
        shift_ = (wParam & MK_SHIFT) != 0;
        control_ = (wParam & MK_CONTROL) != 0;
        beginGesture(mouseX_, mouseY_, wParam);
        return true;
    case WM_MBUTTONDOWN:
        // The middle button pans. The undo step is opened here so that cancelGesture can take the
        // pan back. Capturing the mouse keeps moves and the release coming when the pointer leaves
        // the window.
        mouseX_ = startX_ = xOf(lParam);
        mouseY_ = startY_ = yOf(lParam);
        gesture_ = Gesture::Panning;
        gestureStep_.emplace(Text(9023, "?Pan").c_str());
        if (WindowHandle()) {
            SetCapture(WindowHandle());
        }
        return true;
    case WM_MOUSEMOVE:
        moveGesture(xOf(lParam), yOf(lParam), wParam);
        return true;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
        endGesture(xOf(lParam), yOf(lParam));
        return true;
    // The right press is taken and ignored; the menu opens on the release.
    case WM_RBUTTONDOWN:
        return true;
    case WM_RBUTTONUP:
        mouseX_ = xOf(lParam);
        mouseY_ = yOf(lParam);
        DoMenu(mouseX_, mouseY_);
        return true;
    case WM_MOUSEWHEEL: {
        // The wheel delta is in the high word of wParam, and the point in lParam is in screen
        // coordinates, so it is converted to the client area before ZoomAt.
        const auto delta = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wParam)));
        POINT p{xOf(lParam), yOf(lParam)};
        if (WindowHandle()) {
            ScreenToClient(WindowHandle(), &p);
        }
        ZoomAt(p.x, p.y, std::pow(kWheelStep, delta / 120.0));
        return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        lastKey_ = static_cast<int>(wParam);
        // GetKeyState is negative while the key is held down.
        shift_ = GetKeyState(VK_SHIFT) < 0;
        control_ = GetKeyState(VK_CONTROL) < 0;
        // Escape cancels any gesture under way, and DoKey does not see it.
        if (message == WM_KEYDOWN && lastKey_ == VK_ESCAPE && gesture_ != Gesture::None) {
            cancelGesture();
            return true;
        }
        return DoKey(message == WM_KEYDOWN ? KeyDown : message == WM_CHAR ? KeyChar : KeyUp);
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return true;
    case WM_SETCURSOR:
        SetCursor(Cursor());
        return true;
    default:
        return false;
    }
}

void KvBaseView::beginGesture(int x, int y, WPARAM) {
    startX_ = x;
    startY_ = y;
    // The mouse is captured before DoMouse so that the release reaches this window even when it
    // happens outside.
    if (WindowHandle()) {
        SetCapture(WindowHandle());
    }
    // A derived view gets the press first; if it takes it, only DoMouse sees the rest of the
    // gesture.
    if (DoMouse(MouseStart, MousePrimary)) {
        gesture_ = Gesture::ViewOwned;
        return;
    }
    gesture_ = Gesture::Pending;
    if (continuousIndicate) {
        Indicate(x, y);
    }
    // A brush selects at once, without waiting for a drag.
    if (selectorShape == KvSelector::RectBrush || selectorShape == KvSelector::CircleBrush) {
        gesture_ = Gesture::Selecting;
        gestureStep_.emplace(Text(9021, "?Select").c_str());
        // With half at 12, a press at (100, 100) gives a rectangle from (88, 88) to (112, 112), or
        // a circle centred at (100, 100) through (112, 100).
        const double half = 12.0;
        selector_ = selectorShape == KvSelector::RectBrush
                        ? KvSelector::Rect({x - half, y - half}, {x + half, y + half}, true)
                        : KvSelector::Round({double(x), double(y)}, {x + half, double(y)}, true);
        DoSelect(*selector_, gestureOp());
    }
}

void KvBaseView::moveGesture(int x, int y, WPARAM keys) {
    // dx and dy are measured from the previous move, not from the press, so a pan or a brush
    // follows each step.
    const int dx = x - mouseX_;
    const int dy = y - mouseY_;
    mouseX_ = x;
    mouseY_ = y;
    switch (gesture_) {
    case Gesture::None:
        if (hoverIndicate) {
            Indicate(x, y);
        }
        if (hoverLocate) {
            Locate(x, y);
        }
        return;
    case Gesture::ViewOwned:
        DoMouse(MouseMove, 0);
        return;
    case Gesture::Panning:
        PanBy(dx, dy);
        return;
    case Gesture::Pending:
        // With a press at (100, 100), a move to (102, 99) stays Pending, while a move to (103,
        // 100) starts an area selection.
        if (std::abs(x - startX_) < kDragThreshold && std::abs(y - startY_) < kDragThreshold) {
            break;
        }
        gesture_ = Gesture::Selecting;
        gestureStep_.emplace(Text(9021, "?Select").c_str());
        if (selectorShape == KvSelector::Polygon) {
            selector_ =
                KvSelector::Poly({{double(startX_), double(startY_)}, {double(x), double(y)}});
        } else if (selectorShape == KvSelector::Circle) {
            selector_ =
                KvSelector::Round({double(startX_), double(startY_)}, {double(x), double(y)});
        } else {
            selector_ =
                KvSelector::Rect({double(startX_), double(startY_)}, {double(x), double(y)});
        }
        break;
    case Gesture::Selecting:
        // A brush is moved by the step and selects at every move. The other shapes are rebuilt
        // from the press to the pointer and select only at the release.
        if (selector_->IsBrush()) {
            selector_->Move(dx, dy);
            DoSelect(*selector_, gestureOp());
        } else if (selector_->GetShape() == KvSelector::Polygon) {
            // A polygon gains one vertex at each move.
            auto points = selector_->Points();
            points.push_back({double(x), double(y)});
            selector_ = KvSelector::Poly(std::move(points));
        } else if (selector_->GetShape() == KvSelector::Circle) {
            selector_ =
                KvSelector::Round({double(startX_), double(startY_)}, {double(x), double(y)});
        } else {
            selector_ =
                KvSelector::Rect({double(startX_), double(startY_)}, {double(x), double(y)});
        }
        // A drag past the plot's edge starts auto-scrolling in that direction.
        if (x < plotLeft || x > plotRight || y < plotTop || y > plotBottom) {
            ExecAutoScroll(x, y);
        }
        break;
    }
    if ((keys & MK_LBUTTON) != 0 && continuousIndicate) {
        Indicate(x, y);
    }
    if ((keys & MK_LBUTTON) != 0 && continuousLocate) {
        Locate(x, y);
    }
    // Pending and Selecting reach this line; the rubber band is drawn again over the kept scene.
    ExposeOverlay();
}

void KvBaseView::endGesture(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    // gesture_ already reads None for the calls below, and the saved kind chooses how the gesture
    // ends.
    const Gesture gesture = std::exchange(gesture_, Gesture::None);
    TermAutoScroll();
    if (WindowHandle() && GetCapture() == WindowHandle()) {
        ReleaseCapture();
    }
    switch (gesture) {
    case Gesture::ViewOwned:
        DoMouse(MouseEnd, MousePrimary);
        break;
    // A release while still Pending is a click at that point.
    case Gesture::Pending:
        clickSelect(x, y, gestureOp());
        break;
    case Gesture::Selecting:
        // A brush has already selected at each move.
        if (!selector_->IsBrush()) {
            DoSelect(*selector_, gestureOp());
        }
        break;
    default:
        break;
    }
    selector_.reset();
    // The step is dropped only after the final DoSelect, so that selection becomes part of the
    // gesture's undo step.
    gestureStep_.reset();
    if (!hoverIndicate) {
        ClearIndication();
    }
    ExposeOverlay();
}

void KvBaseView::cancelGesture() {
    const Gesture gesture = std::exchange(gesture_, Gesture::None);
    TermAutoScroll();
    if (WindowHandle() && GetCapture() == WindowHandle()) {
        ReleaseCapture();
    }
    if (gesture == Gesture::ViewOwned) {
        // MouseStart together with MouseCancel tells a view that owns the gesture that it was
        // abandoned.
        DoMouse(MouseStart, MouseCancel);
    }
    // What the gesture changed so far (a brush's selections, a pan) goes back.
    if (gestureStep_) {
        gestureStep_->Cancel();
        gestureStep_.reset();
    }
    selector_.reset();
    ExposeOverlay();
}

bool KvBaseView::DoKey(int kind) {
    // Only key-down events act. Ctrl+Shift+Z redoes, and Delete runs CmdDeleteUnselected; the
    // answer is whether Command handled the key.
    if (kind != KeyDown) {
        return false;
    }
    if (control_ && (lastKey_ == 'Z' || lastKey_ == 'z')) {
        return Command(shift_ ? CmdRedo : CmdUndo, KvCharStar(), 0, 0) != 0;
    }
    if (control_ && (lastKey_ == 'Y' || lastKey_ == 'y')) {
        return Command(CmdRedo, KvCharStar(), 0, 0) != 0;
    }
    if (control_ && (lastKey_ == 'A' || lastKey_ == 'a')) {
        return Command(CmdSelectAll, KvCharStar(), 0, 0) != 0;
    }
    if (lastKey_ == VK_DELETE) {
        return Command(CmdDeleteUnselected, KvCharStar(), 0, 0) != 0;
    }
    return false;
}

bool KvBaseView::DoMouse(int, int) {
    // The base view declines, so the gestures above handle every press.
    return false;
}

HCURSOR KvBaseView::Cursor() {
    if (gesture_ == Gesture::Panning) {
        return LoadCursor(nullptr, IDC_SIZEALL);
    }
    // The plot's edges count as inside it.
    const bool inPlot =
        mouseX_ >= plotLeft && mouseX_ <= plotRight && mouseY_ >= plotTop && mouseY_ <= plotBottom;
    return LoadCursor(nullptr, inPlot ? IDC_CROSS : IDC_ARROW);
}

void KvBaseView::ExecAutoScroll(int x, int y) {
    // Each axis gets a direction of -1, 0 or 1; for example, x left of plotLeft gives -1. If
    // SetTimer fails, autoScrolling_ stays false and the next move tries again.
    scrollX_ = x < plotLeft ? -1 : x > plotRight ? 1 : 0;
    scrollY_ = y < plotTop ? -1 : y > plotBottom ? 1 : 0;
    if ((scrollX_ != 0 || scrollY_ != 0) && !autoScrolling_ && WindowHandle()) {
        autoScrolling_ = SetTimer(WindowHandle(), kAutoScrollTimer, kAutoScrollMs) != 0;
    }
}

void KvBaseView::TermAutoScroll() {
    if (autoScrolling_ && WindowHandle()) {
        KillTimer(WindowHandle(), kAutoScrollTimer);
    }
    autoScrolling_ = false;
    // Clearing the direction along with the flag makes any later timer tick do nothing.
    scrollX_ = scrollY_ = 0;
}

void KvBaseView::OnTimer(UINT_PTR id) {
    if (id == kAutoScrollTimer && autoScrolling_) {
        constexpr int step = 8;
        // Scrolling moves the data under a fixed selector start, so keep the start with it.
        PanBy(-scrollX_ * step, -scrollY_ * step);
        startX_ -= scrollX_ * step;
        startY_ -= scrollY_ * step;
    }
}
