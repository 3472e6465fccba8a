/*
 * Shows the progress of one clustering. Report, called from the worker, stores the pass and the
 * message and moves the base's progress. The window's thread paints the heading, the message and a
 * bar filled in proportion to the progress. Close and Escape go to the owner's cancel callback.
 */
#include "tessera/ClusterProgress.h"

#include "platform/win/WinMessages.h"

#include <algorithm>
#include <utility>

ClusterProgress::ClusterProgress(HWND parent, std::string heading, int items,
                                 std::function<void()> cancel)
    : KvProgressView(parent, items), heading_(std::move(heading)), cancel_(std::move(cancel)) {}

ClusterProgress::~ClusterProgress() = default;

void ClusterProgress::Report(KvCharStar message, double pass) {
    pass_ = pass;
    // The base's own store does not repaint: one repaint request per report is enough.
    KvProgress::Msg(message);
    // The fractional pass is truncated for the base's integer progress.
    ProgressTo(static_cast<int>(pass));
}

void ClusterProgress::DrawProgress() {
    const int w = Width();
    const int h = Height();
    ForeColor(ResourceColor(KvResource::KVCOLOR_BACKGROUND2));
    FillRect(0, 0, w, h);
    ForeColor(ResourceColor(KvResource::KVCOLOR_FOREGROUND));
    DrawRect(0, 0, w - 1, h - 1);
    DrawString(8, 6, heading_, KVDRAW_LEFT | KVDRAW_TOP);
    DrawString(8, 6 + FontHeight(), Message(), KVDRAW_LEFT | KVDRAW_TOP);
    const int barTop = h - 14;
    DrawRect(8, barTop, w - 17, 8);
    ForeColor(ResourceColor(KvResource::KVCOLOR_SELECTED));
    // Inner width times progress over maximum: w 218, Pass 20, Max 40 fills 200 * 20 / 40 = 100
    // pixels. max(1, ...) keeps a maximum of zero from dividing by zero.
    FillRect(9, barTop + 1, (w - 18) * Pass() / std::max(1, Max()), 7);
}

void ClusterProgress::AskToCancel() {
    // An empty callback makes Escape and Close do nothing.
    if (cancel_) {
        cancel_();
    }
}

LRESULT ClusterProgress::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintWindow([this](const RECT&) { DrawProgress(); });
        return 0;
    case WM_CLOSE:
        AskToCancel();
        // Returning without default handling keeps the window alive; its owner destroys it.
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            AskToCancel();
            return 0;
        }
        break;
    default:
        break;
    }
    return KvProgressView::WindowProc(hwnd, message, wParam, lParam);
}
