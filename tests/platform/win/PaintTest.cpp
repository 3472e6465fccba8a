/*
 * Checks painting in the headless backend: when WM_PAINT comes, how invalidated and validated
 * areas combine, what ends up in a window's surface, and how device contexts behave. Painter's
 * WM_PAINT handler records each paint area and fills its rectangle in red or blue. The fixture
 * gives each test a visible 64x48 window whose first paint has already been pumped and cleared.
 * Pixels are read back through the backend or from a written PNG. A CountingBackend installed with
 * SetWinBackend shows the invalidations the backend receives and lets it refuse surfaces over 1000
 * pixels wide.
 */
#include "platform/win/Paint.h"

#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/platform/win/RecordingWindow.h"

#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Packed 32-bit ARGB pixels as Pixel returns them: opaque white, red and blue.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// A window that records each paint area and fills a rectangle in a colour.
class Painter : public RecordingWindow {
public:
    Painter() {
        reactions[WM_PAINT] = [this](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            areas.push_back(paint.rcPaint);
            if (cairo_t* cr = DcCairo(dc)) {
                // red = 1 gives pure red and red = 0 gives pure blue; fill is in client
                // coordinates.
                cairo_set_source_rgb(cr, red, 0, 1 - red);
                cairo_rectangle(cr, fill.left, fill.top, fill.right - fill.left,
                                fill.bottom - fill.top);
                cairo_fill(cr);
            }
            EndPaint(hwnd, &paint);
            return 0;
        };
    }
    std::vector<RECT> areas;
    // The default fill covers x 10..29 and y 10..19, so (29, 19) is red and (30, 19) is still
    // white.
    RECT fill{10, 10, 30, 20};
    // Sets the colour used by the WM_PAINT handler: 1 paints red and 0 paints blue.
    double red = 1;
};

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = CreateWindow(&painter, "paint", WS_VISIBLE, 0, 0, 64, 48);
        ASSERT_NE(hwnd, nullptr);
        PumpPendingMessages();
        painter.areas.clear();
        painter.received.clear();
    }
    void TearDown() override { DestroyWindow(hwnd); }

    // Returns the backend's pixel at x, y in window w's client coordinates.
    std::uint32_t Pixel(HWND w, int x, int y) { return HeadlessBackend::Default().Pixel(w, x, y); }

    Painter painter;
    HWND hwnd = nullptr;
};

TEST_F(Painting, ANewWindowIsErasedAndPaintedOnce) {
    Painter fresh;
    HWND w = CreateWindow(&fresh, "fresh", WS_VISIBLE, 0, 0, 40, 30);
    PumpPendingMessages();
    EXPECT_EQ(fresh.Of(WM_ERASEBKGND).size(), 1u);
    ASSERT_EQ(fresh.areas.size(), 1u);
    // The first paint covers the whole 40x30 client area, after exactly one erase.
    EXPECT_EQ(fresh.areas[0], (RECT{0, 0, 40, 30}));
    EXPECT_EQ(Pixel(w, 0, 0), kWhite);
    EXPECT_EQ(Pixel(w, 10, 10), kRed);
    EXPECT_EQ(Pixel(w, 29, 19), kRed);
    EXPECT_EQ(Pixel(w, 30, 19), kWhite);
    DestroyWindow(w);
}

TEST_F(Painting, InvalidationsJoinIntoOnePaintOfTheirUnion) {
    RECT a{2, 3, 10, 8};
    RECT b{20, 1, 25, 30};
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, FALSE);
    PostMessage(hwnd, WM_USER, 0, 0);
    // 2 means one WM_USER and one WM_PAINT, so both invalidations went into a single paint.
    EXPECT_EQ(PumpPendingMessages(), 2);
    ASSERT_EQ(painter.areas.size(), 1u);
    // The union of {2, 3, 10, 8} and {20, 1, 25, 30} is {2, 1, 25, 30}.
    EXPECT_EQ(painter.areas[0], (RECT{2, 1, 25, 30}));
    // The posted message went first: paints wait until the queue has nothing else.
    auto order = painter.Messages({});
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT}));
}

TEST_F(Painting, NothingDirtyMeansNoPaint) {
    EXPECT_EQ(PumpPendingMessages(), 0);
    RECT outside{100, 100, 120, 120};
    // A rect fully outside the 64x48 client area leaves nothing dirty.
    InvalidateRect(hwnd, &outside, TRUE);
    EXPECT_EQ(PumpPendingMessages(), 0);
    InvalidateRect(hwnd, nullptr, FALSE);
    ValidateRect(hwnd, nullptr);
    EXPECT_EQ(PumpPendingMessages(), 0);
    EXPECT_TRUE(painter.areas.empty());
}

TEST_F(Painting, AWindowThatInvalidatesWhilePaintingIsPaintedOncePerPump) {
    painter.reactions[WM_USER] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; };
    auto paint = painter.reactions[WM_PAINT];
    // After each paint the handler dirties the whole window again, so there is always another
    // paint to come.
    painter.reactions[WM_PAINT] = [&](HWND w, WPARAM wp, LPARAM lp) {
        LRESULT r = paint(w, wp, lp);
        InvalidateRect(w, nullptr, FALSE);
        return r;
    };
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_EQ(PumpPendingMessages(), 1);
    // Each pump paints only once, and does not loop while the handler keeps invalidating.
    EXPECT_EQ(PumpPendingMessages(), 1);
    EXPECT_EQ(painter.areas.size(), 2u);
    // The leftover dirty area is cleared so nothing is painted later.
    ValidateRect(hwnd, nullptr);
}

TEST_F(Painting, ValidatingAStripShrinksTheDirtyArea) {
    struct Case {
        RECT cut;
        RECT left;
        bool dirty;
    };
    // Cutting a strip along one edge shrinks the dirty area; a hole in the middle can't be
    // expressed as one rect, so the whole area stays; covering everything leaves nothing.
    const Case cases[] = {
        {{0, 0, 64, 10}, {0, 10, 64, 48}, true},  // top strip
        {{0, 40, 64, 48}, {0, 0, 64, 40}, true},  // bottom strip
        {{0, 0, 8, 48}, {8, 0, 64, 48}, true},    // left strip
        {{20, 20, 30, 30}, {0, 0, 64, 48}, true}, // a hole: kept whole
        {{-5, -5, 100, 100}, {}, false},          // everything
    };
    for (const auto& c : cases) {
        InvalidateRect(hwnd, nullptr, FALSE);
        ValidateRect(hwnd, &c.cut);
        RECT update;
        EXPECT_EQ(GetUpdateRect(hwnd, &update, FALSE) != FALSE, c.dirty);
        EXPECT_EQ(update, c.left);
        ValidateRect(hwnd, nullptr);
    }
}

TEST_F(Painting, UpdateWindowPaintsAtOnce) {
    RECT a{0, 0, 5, 5};
    InvalidateRect(hwnd, &a, FALSE);
    // UpdateWindow paints synchronously, so nothing is left for the pump after it, and a second
    // call with nothing dirty does not paint again.
    UpdateWindow(hwnd);
    ASSERT_EQ(painter.areas.size(), 1u);
    EXPECT_EQ(PumpPendingMessages(), 0);
    UpdateWindow(hwnd);
    EXPECT_EQ(painter.areas.size(), 1u);
}

TEST_F(Painting, AChildPaintsIntoItsParentsSurfaceAtItsOffsetAndClipped) {
    Painter childPainter;
    childPainter.red = 0;
    // The child is only 10x8, so the fill is clipped to the child.
    childPainter.fill = RECT{-10, -10, 100, 100}; // more than the child: clipped to it
    HWND child = CreateWindow(&childPainter, "child", WS_VISIBLE, 40, 20, 10, 8, hwnd);
    PumpPendingMessages();
    EXPECT_EQ(Pixel(child, 0, 0), kBlue);
    // The child sits at 40,20 and is 10x8, so parent pixels x 40..49 and y 20..27 are blue and
    // their neighbours are not.
    EXPECT_EQ(Pixel(hwnd, 40, 20), kBlue);
    EXPECT_EQ(Pixel(hwnd, 49, 27), kBlue);
    EXPECT_NE(Pixel(hwnd, 50, 27), kBlue);
    EXPECT_NE(Pixel(hwnd, 39, 20), kBlue);
    // (10, 0) lies past the child's width of 10, so the read gives 0.
    EXPECT_EQ(Pixel(child, 10, 0), 0u) << "outside the child";
    ShowWindow(child, SW_HIDE);
    childPainter.areas.clear();
    InvalidateRect(child, nullptr, TRUE);
    PumpPendingMessages();
    EXPECT_TRUE(childPainter.areas.empty()) << "hidden windows are not painted";
    DestroyWindow(child);
}

TEST_F(Painting, ResizingGivesANewSurfaceAndRepaintsAll) {
    // Growing the window to 80x60 repaints the whole new area; new pixels start white and the fill
    // is drawn again.
    MoveWindow(hwnd, 0, 0, 80, 60, FALSE);
    PumpPendingMessages();
    ASSERT_EQ(painter.areas.size(), 1u);
    EXPECT_EQ(painter.areas[0], (RECT{0, 0, 80, 60}));
    EXPECT_EQ(Pixel(hwnd, 79, 59), kWhite);
    EXPECT_EQ(Pixel(hwnd, 15, 15), kRed);
}

TEST_F(Painting, TheSurfaceIsWrittenAsPng) {
    InvalidateRect(hwnd, nullptr, TRUE);
    PumpPendingMessages();
    auto path = std::filesystem::temp_directory_path() / "orrel-win-paint-test.png";
    ASSERT_TRUE(HeadlessBackend::Default().WritePng(hwnd, path.string()));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 64);
    EXPECT_EQ(cairo_image_surface_get_height(png), 48);
    // Row 15 is reached through the stride, and each ARGB32 pixel takes 4 bytes; memcpy reads it
    // without an aligned load.
    const auto* row = cairo_image_surface_get_data(png) + 15 * cairo_image_surface_get_stride(png);
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 15 * 4, 4);
    EXPECT_EQ(pixel, kRed);
    cairo_surface_destroy(png);
    std::filesystem::remove(path);
}

// A backend installed through the seam sees invalidations in top-level coordinates and can
// refuse a window.
class CountingBackend : public HeadlessBackend {
public:
    void Invalidated(HWND window, const RECT& area) override {
        // Records every invalidation passed to the backend.
        invalidated.push_back({window, area});
    }
    bool CreateSurface(HWND window, int width, int height) override {
        // Widths above 1000 are refused before the base backend gets to create or resize anything.
        return width <= 1000 && HeadlessBackend::CreateSurface(window, width, height);
    }
    bool ResizeSurface(HWND window, int width, int height) override {
        return width <= 1000 && HeadlessBackend::ResizeSurface(window, width, height);
    }
    std::vector<std::pair<HWND, RECT>> invalidated;
};

TEST(PaintingBackend, AnInstalledBackendSeesTheWindowsWork) {
    CountingBackend backend;
    // SetWinBackend returns the backend that was installed before, which is restored at the end.
    WinBackend* previous = SetWinBackend(&backend);
    {
        Painter top;
        Painter inner;
        HWND w = CreateWindow(&top, "top", WS_VISIBLE, 0, 0, 100, 100);
        HWND c = CreateWindow(&inner, "inner", WS_VISIBLE, 30, 40, 20, 20, w);
        PumpPendingMessages();
        backend.invalidated.clear();
        RECT dot{1, 2, 3, 4};
        InvalidateRect(c, &dot, FALSE);
        ASSERT_EQ(backend.invalidated.size(), 1u);
        EXPECT_EQ(backend.invalidated[0].first, w);
        // The child's {1, 2, 3, 4} is shifted by its 30,40 offset, and the event goes to the
        // top-level window w.
        EXPECT_EQ(backend.invalidated[0].second, (RECT{31, 42, 33, 44}));
        // The fill starts at 10,10 and is clipped to the 20x20 child, so (10, 10) is red.
        EXPECT_EQ(backend.Pixel(c, 10, 10), kRed) << "drawn into the installed backend's surface";
        EXPECT_EQ(CreateWindow(&top, "too wide", WS_VISIBLE, 0, 0, 2000, 10), nullptr);
        // The 5000-wide resize is refused, so MoveWindow fails and the client width stays 100.
        EXPECT_FALSE(MoveWindow(w, 0, 0, 5000, 10, TRUE)) << "a refused resize keeps the window";
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, 100);
        DestroyWindow(w);
    }
    // If the previous backend was the default instance, nullptr is passed instead of it.
    SetWinBackend(previous == &HeadlessBackend::Default() ? nullptr : previous);
}

TEST_F(Painting, GetDCDrawsOutsidePaint) {
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), hwnd);
    cairo_t* cr = DcCairo(dc);
    cairo_set_source_rgb(cr, 0, 0, 1);
    // GetDC draws straight into the window's surface without BeginPaint: the 4x4 blue square
    // covers (51, 41).
    cairo_rectangle(cr, 50, 40, 4, 4);
    cairo_fill(cr);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(Pixel(hwnd, 51, 41), kBlue);
}

TEST(CairoDC, DrawsOnTheCallersContextAndKeepsItAlive) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(image);
    HDC dc = CreateCairoDC(cr);
    ASSERT_NE(dc, nullptr);
    // The caller's context is destroyed right after the DC is made, yet drawing through the DC
    // works below.
    cairo_destroy(cr);
    // A DC made from a cairo context belongs to no window.
    EXPECT_EQ(WindowFromDC(dc), nullptr);
    cairo_t* drawing = DcCairo(dc);
    cairo_set_source_rgb(drawing, 1, 0, 0);
    cairo_rectangle(drawing, 2, 3, 1, 1);
    cairo_fill(drawing);
    EXPECT_TRUE(DeleteDC(dc));
    const auto* row =
        cairo_image_surface_get_data(image) + 3 * cairo_image_surface_get_stride(image);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + 2 * 4, 4);
    EXPECT_EQ(pixel, kRed);
    cairo_surface_destroy(image);

    // A null context gives no DC, and deleting a null DC fails.
    EXPECT_EQ(CreateCairoDC(nullptr), nullptr);
    EXPECT_FALSE(DeleteDC(nullptr));
}

TEST_F(Painting, DeleteDCLeavesWindowContextsToReleaseDC) {
    HDC dc = GetDC(hwnd);
    // A window DC can't be deleted with DeleteDC; ReleaseDC accepts it and returns 1.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
}

} // namespace
