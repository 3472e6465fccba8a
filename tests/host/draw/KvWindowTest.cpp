/*
 * These tests drive KvWindow, a drawing view tied to a window handle, against the headless window
 * backend. ExposeMe is checked to mark exactly the requested area dirty and to pass its erase flag
 * on. During a paint, the callback receives the paint area and sees the full client size, and
 * drawing lands on the window's surface clipped to that area. DrawingWindow records each paint
 * area, size and erase, and the fixture opens an 80 by 60 window before each test. A last test
 * checks that a view with no window stays quiet.
 */
#include "host/draw/KvWindow.h"

#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Pixel values as HeadlessBackend::Pixel reports them, with the alpha byte set; KvColor(255, 0, 0)
// is expected to read back as kRed.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlack = 0xFF000000u;

// A window whose paint draws through a KvWindow, recording each painted area.
class DrawingWindow : public WindowHandler {
public:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ERASEBKGND) {
            ++erases;
        }
        if (message == WM_PAINT) {
            // The handle is set on each paint, so the view draws into whichever window is being
            // painted.
            view.SetWindowHandle(hwnd);
            view.PaintWindow([this](const RECT& area) {
                areas.push_back(area);
                // Width and Height are the client size, not the paint area's: a 20 by 20 expose
                // still records 80 by 60.
                sizes.push_back({view.Width(), view.Height()});
                if (draw) {
                    draw(view);
                }
            });
            // Returning here keeps DefWindowProc from also handling WM_PAINT.
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    KvWindow view;
    std::function<void(KvWindow&)> draw;
    std::vector<RECT> areas;
    std::vector<std::pair<int, int>> sizes;
    // Counted so that ExposeMe's erase flag can be checked through the WM_ERASEBKGND it causes.
    int erases = 0;
};

class KvWindowPainting : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = CreateWindow(&handler, "view", WS_VISIBLE, 0, 0, 80, 60);
        ASSERT_NE(hwnd, nullptr);
        // Creating the window paints it once, and that paint is cleared from the records so each
        // test counts only the paints it causes.
        PumpPendingMessages();
        handler.areas.clear();
        handler.sizes.clear();
        handler.erases = 0;
    }
    void TearDown() override { DestroyWindow(hwnd); }
    // Coordinates are in the client area of the window passed in, so the child test reads the
    // child's drawing through its parent.
    std::uint32_t Pixel(HWND w, int x, int y) { return HeadlessBackend::Default().Pixel(w, x, y); }

    DrawingWindow handler;
    HWND hwnd = nullptr;
};

TEST_F(KvWindowPainting, ExposeMeInvalidatesThatAreaAndPassesTheEraseFlag) {
    handler.view.SetWindowHandle(hwnd);
    handler.view.ExposeMe(10, 5, 20, 8, false);
    RECT dirty;
    ASSERT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
    // ExposeMe takes x, y, width and height, while RECT holds edges: 10 + 20 gives right 30, and 5
    // + 8 gives bottom 13.
    EXPECT_EQ(dirty, (RECT{10, 5, 30, 13}));
    PumpPendingMessages();
    ASSERT_EQ(handler.areas.size(), 1u);
    EXPECT_EQ(handler.areas[0], (RECT{10, 5, 30, 13}));
    EXPECT_EQ(handler.erases, 0);

    handler.view.ExposeMe(0, 0, handler.view.Width(), handler.view.Height(), true);
    PumpPendingMessages();
    ASSERT_EQ(handler.areas.size(), 2u);
    EXPECT_EQ(handler.areas[1], (RECT{0, 0, 80, 60}));
    EXPECT_EQ(handler.erases, 1);

    // A zero width leaves nothing to invalidate, so no update region remains.
    handler.view.ExposeMe(5, 5, 0, 10, true); // an empty area asks for nothing
    EXPECT_FALSE(GetUpdateRect(hwnd, &dirty, FALSE));
}

TEST_F(KvWindowPainting, PaintsOnTheWindowsSurfaceWithinThePaintArea) {
    handler.draw = [](KvWindow& view) {
        view.ForeColor(KvColor(255, 0, 0));
        view.FillRect(0, 0, view.Width(), view.Height());
        view.ForeColor(KvColor(0, 0, 0));
        // A size-2 glyph at (40, 30) is expected to cover 40 - 2 = 38 through 40 + 2 - 1 = 41 on
        // each axis, which the checks at (38, 28), (41, 31) and (42, 31) trace.
        view.StampGlyph(1, 40, 30, 2, KvColor(0, 0, 0));
    };
    handler.view.SetWindowHandle(hwnd);
    handler.view.ExposeMe(30, 20, 20, 20, false);
    PumpPendingMessages();
    ASSERT_EQ(handler.sizes.size(), 1u);
    EXPECT_EQ(handler.sizes[0], (std::pair<int, int>{80, 60}));
    EXPECT_EQ(Pixel(hwnd, 30, 20), kRed);
    EXPECT_EQ(Pixel(hwnd, 29, 20), kWhite); // outside the paint area
    EXPECT_EQ(Pixel(hwnd, 38, 28), kBlack); // the square glyph (38 .. 41)
    EXPECT_EQ(Pixel(hwnd, 41, 31), kBlack);
    EXPECT_EQ(Pixel(hwnd, 42, 31), kRed);
    // The canvas is only there while PaintWindow runs.
    EXPECT_EQ(handler.view.Canvas(), nullptr);
}

TEST_F(KvWindowPainting, AChildWindowDrawsInItsOwnClientCoordinates) {
    DrawingWindow child;
    child.draw = [](KvWindow& view) {
        view.ForeColor(KvColor(255, 0, 0));
        // The child sits at (10, 20) in its parent, so child (0, 0) reads as parent (10, 20). The
        // glyph's part at negative coordinates is cut away.
        view.StampGlyph(1, 0, 0, 3, KvColor(255, 0, 0)); // cut by the child's edge
        view.SetPixel(19, 9);
        // The child is 20 wide, so x = 20 lies outside it. Parent (29, 29) is child (19, 9) and
        // turns red, while (30, 29) stays white.
        view.SetPixel(20, 9); // outside the child
    };
    HWND inner = CreateWindow(&child, "child", WS_VISIBLE | WS_CHILD, 10, 20, 20, 10, hwnd);
    ASSERT_NE(inner, nullptr);
    PumpPendingMessages();
    ASSERT_FALSE(child.sizes.empty());
    EXPECT_EQ(child.sizes.back(), (std::pair<int, int>{20, 10}));
    EXPECT_EQ(Pixel(hwnd, 10, 20), kRed);
    EXPECT_EQ(Pixel(hwnd, 12, 22), kRed);
    EXPECT_EQ(Pixel(hwnd, 9, 19), kWhite);
    EXPECT_EQ(Pixel(hwnd, 29, 29), kRed);
    EXPECT_EQ(Pixel(hwnd, 30, 29), kWhite);
    DestroyWindow(inner);
}

// With no handle the size is 0 by 0, and exposing or drawing does nothing, yet font metrics still
// answer. ForeColor(nocolor) falls back to the resource foreground color.
TEST(KvWindow, WithoutAWindowOrDrawingItIsQuiet) {
    KvWindow window;
    EXPECT_EQ(window.Width(), 0);
    EXPECT_EQ(window.Height(), 0);
    window.ExposeMe(0, 0, 10, 10, true);
    window.DrawString(1, 1, "nothing");
    EXPECT_GT(window.FontHeight(), 0);
    window.SetFont(window.LegendFont());
    EXPECT_LE(window.FontHeight(), window.MeasureString("Xg", window.HeaderFont()).height);
    window.ForeColor(KvColor::nocolor);
    EXPECT_EQ(window.ForeColor(), KvResource::Color(KvResource::KVCOLOR_FOREGROUND));
}

} // namespace
