// The window that shows how far the clustering of an axis has come: a heading naming the
// axis, the current message ("Setting up", "Pass 3 of 40") and a bar. The clustering reports
// from its worker thread through Report, which only stores and asks for a repaint; the
// window itself is painted on the thread that made it. Escape or closing the window asks its
// owner to cancel; the owner destroys the window.
#pragma once

#include "host/view/KvProgressView.h"

#include <atomic>
#include <functional>
#include <string>

class ClusterProgress : public KvProgressView {
public:
    // Over `parent`'s area, hidden until Show, for `items` items (passes 1 to items - 1).
    ClusterProgress(HWND parent, std::string heading, int items, std::function<void()> cancel);
    ~ClusterProgress() override;

    // Safe from any thread.
    void Report(KvCharStar message, double pass);
    double PassNumber() const noexcept { return pass_.load(); }
    const std::string& Heading() const noexcept { return heading_; }

    void DrawProgress();
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AskToCancel();

    std::string heading_;
    std::atomic<double> pass_{0.0};
    std::function<void()> cancel_;
};
