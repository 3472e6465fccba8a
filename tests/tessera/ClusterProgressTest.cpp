// The progress window of a clustering: reports from a worker thread shown at the next paint
// (heading, message and bar), and the user's ways to cancel.
#include "tessera/ClusterProgress.h"

#include "host/draw/KvRecordingCanvas.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// Owns a visible 400 by 300 window that exists only to parent the progress window. Every message
// goes to the default window procedure, and the destructor destroys the window again.
class ParentWindow : public WindowHandler {
public:
    ParentWindow() : hwnd(CreateWindow(this, "tessera", WS_VISIBLE, 0, 0, 400, 300)) {}
    ~ParentWindow() override { DestroyWindow(hwnd); }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        return DefWindowProc(window, message, wParam, lParam);
    }
    HWND hwnd;
};

// Records one paint of the progress window on a canvas of the window's own size. It calls
// BeginDraw, DrawProgress and EndDraw in that order and returns the recorded text, which the tests
// search for headings, messages and bar rectangles.
std::string Drawn(ClusterProgress& progress) {
    KvRecordingCanvas canvas(progress.Width(), progress.Height());
    progress.BeginDraw(canvas);
    progress.DrawProgress();
    progress.EndDraw();
    return canvas.Text();
}

TEST(ClusterProgress, ShowsWhatAWorkerReported) {
    ParentWindow parent;
    ClusterProgress progress(parent.hwnd, "Clustering Rows", 10, {});
    progress.Msg("Setting up");
    progress.Show(true);
    // Report runs on another thread, as a clustering worker's would. The join ensures it has
    // returned before the pump.
    std::thread worker([&] { progress.Report("Pass 5 of 10", 5.0); });
    worker.join();
    // Pumping after the join lets any message the report left for the window be handled before the
    // state and the picture are checked.
    PumpPendingMessages();

    EXPECT_EQ(progress.PassNumber(), 5.0);
    EXPECT_EQ(progress.Pass(), 5);
    EXPECT_EQ(progress.Message(), "Pass 5 of 10");
    const std::string drawn = Drawn(progress);
    EXPECT_NE(drawn.find("Clustering Rows"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("Pass 5 of 10"), std::string::npos) << drawn;
    // Pass 5 of 10 fills half the bar. The bar starts 9 pixels in and leaves 18 of the width
    // unused. For a window 318 wide, the fill is (318 - 18) / 2 = 150 pixels, 7 high, with its top
    // 13 pixels above the window's bottom.
    const std::string halfBar = "fillrect 9 " + std::to_string(progress.Height() - 13) + " " +
                                std::to_string((progress.Width() - 18) / 2) + " 7";
    EXPECT_NE(drawn.find(halfBar), std::string::npos) << drawn;
}

TEST(ClusterProgress, EscapeOrClosingAsksToCancelAndKeepsTheWindow) {
    ParentWindow parent;
    int asked = 0;
    // The cancel callback only counts how often a cancel was asked for. The tests check that count
    // after each message.
    ClusterProgress progress(parent.hwnd, "Clustering Columns", 4, [&] { ++asked; });
    const HWND window = progress.WindowHandle();
    SendMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(asked, 1);
    SendMessage(window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(asked, 1) << "other keys do nothing";
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 2);
    // Closing only asks to cancel. The window must outlive the request so it can keep showing
    // progress until the work stops.
    EXPECT_TRUE(IsWindow(window));

    // An empty callback leaves nobody to ask. Closing must then neither crash nor destroy the
    // window.
    ClusterProgress quiet(parent.hwnd, "Clustering Columns", 4, {});
    SendMessage(quiet.WindowHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(quiet.WindowHandle())) << "nobody to ask: closing does nothing";
}

} // namespace
