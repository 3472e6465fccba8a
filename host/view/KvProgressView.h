// A small window that shows a progress: its message and "Pass n of m" with a bar. Progress
// reported from a worker thread is shown at the next repaint, which Refresh asks for
// (PostMessage-safe: it only invalidates).
#pragma once

#include "host/view/KvBaseView.h"
#include "host/view/KvProgress.h"
#include "platform/win/WindowHandler.h"

class KvProgressView : public KvBaseView, public KvProgress, public WindowHandler {
public:
    // Opens a window of its own (hidden until Show) over `parent`'s area.
    KvProgressView(HWND parent, int maximum);
    ~KvProgressView() override;

    void Show(bool show) override;
    void ProgressTo(int pass) override;
    void Msg(KvCharStar message) override;
    std::unique_ptr<KvProgress> Clone() const override;

    // The line under the message, e.g. "Pass 3 of 10".
    std::string PassText() const;
    void DrawView();

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND parent_;
};
