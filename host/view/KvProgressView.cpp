/*
 * Draws a KvProgress in a window of its own. Show, ProgressTo and Msg first update the base
 * progress, then act on the window only if its handle exists. A new pass or message only
 * invalidates the window. The next WM_PAINT redraws the background, frame, message, pass line and
 * bar from the stored state.
 */
#include "host/view/KvProgressView.h"

#include "host/text/KvFormat.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

namespace {
constexpr int kWidth = 260;
constexpr int kHeight = 64;
} // namespace

KvProgressView::KvProgressView(HWND parent, int maximum)
    : KvBaseView("Progress", nullptr, nullptr, 0, 0, 0, 0), KvProgress(maximum), parent_(parent) {
    // The window has a fixed size of kWidth by kHeight and sits at (0, 0) relative to parent_.
    SetWindowHandle(CreateWindow(this, "progress", 0, 0, 0, kWidth, kHeight, parent_));
}

KvProgressView::~KvProgressView() {
    if (WindowHandle()) {
        DestroyWindow(WindowHandle());
    }
}

void KvProgressView::Show(bool show) {
    KvProgress::Show(show);
    if (WindowHandle()) {
        ShowWindow(WindowHandle(), show ? SW_SHOW : SW_HIDE);
    }
}

void KvProgressView::ProgressTo(int pass) {
    KvProgress::ProgressTo(pass);
    if (WindowHandle()) {
        InvalidateRect(WindowHandle(), nullptr, TRUE);
    }
}

void KvProgressView::Msg(KvCharStar message) {
    KvProgress::Msg(message);
    if (WindowHandle()) {
        InvalidateRect(WindowHandle(), nullptr, TRUE);
    }
}

std::unique_ptr<KvProgress> KvProgressView::Clone() const {
    // The new view gets the same parent and maximum, but the KvProgress constructor starts it at
    // pass 0 with an empty message.
    return std::make_unique<KvProgressView>(parent_, Max());
}

std::string KvProgressView::PassText() const {
    return KvPrintF(Text(8114, "?Pass %1% of %2%"), {Pass(), Max()});
}

void KvProgressView::DrawView() {
    const int w = Width();
    const int h = Height();
    ForeColor(ResourceColor(KvResource::KVCOLOR_BACKGROUND2));
    FillRect(0, 0, w, h);
    ForeColor(ResourceColor(KvResource::KVCOLOR_FOREGROUND));
    DrawRect(0, 0, w - 1, h - 1);
    DrawString(8, 6, Message(), KVDRAW_LEFT | KVDRAW_TOP);
    DrawString(8, 6 + FontHeight(), PassText(), KVDRAW_LEFT | KVDRAW_TOP);
    const int barTop = h - 14;
    DrawRect(8, barTop, w - 17, 8);
    ForeColor(ResourceColor(KvResource::KVCOLOR_SELECTED));
    // The bar's width is the inner width scaled by Pass/Max in integer arithmetic. For example, w
    // 260 at pass 3 of 10 gives 242*3/10 = 72 pixels. max(1, Max()) keeps a zero maximum from
    // dividing by zero.
    FillRect(9, barTop + 1, (w - 18) * Pass() / std::max(1, Max()), 7);
}

LRESULT KvProgressView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintWindow([this](const RECT&) { DrawView(); });
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
