// The view base in a headless window: painting, selection gestures with every selector
// shape, clicks, keys, menus, zoom and pan.
#include "host/view/KvBaseView.h"

#include "host/draw/KvPicture.h"
#include "host/draw/KvViewColors.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvConnection.h"
#include "host/pool/KvSession.h"
#include "host/view/KvProgressView.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InjectInput.h"
#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// A view that draws each case of (x, y) in [0, 100] x [0, 100] as a dot.
class DotView : public KvBaseView, public WindowHandler {
public:
    // The constructor declares the parameters, fixes both axes to 0..100 and creates the window at
    // the requested size. Layout runs last, once the window exists, so the plot bounds are
    // computed for that window.
    DotView(KvTable* table, int width, int height)
        : KvBaseView("Dots", nullptr, table, 0, 0x5F, 0xF, 0) {
        DeclareParameters();
        XAxis().SetScaleExtremes(0, 100);
        YAxis().SetScaleExtremes(0, 100);
        SetWindowHandle(CreateWindow(this, "dots", WS_VISIBLE, 0, 0, width, height));
        Layout();
    }
    // The view owns its window, so the window is destroyed with it.
    ~DotView() override { DestroyWindow(WindowHandle()); }

    // The margins are uneven, 10 on the top and left and 9 on the right and bottom. In a 120-pixel
    // window the tests expect plotLeft 10 and plotRight 110, so the pixels checked below depend on
    // these four values.
    void Margins(int& left, int& top, int& right, int& bottom) override {
        left = top = 10;
        right = bottom = 9;
    }

    // Maps a row's (x, y) through the axis offsets and scales and rounds to whole pixels. The y
    // term is offset minus value, so larger y lands higher on screen. Case 0 at (10, 10) maps to
    // (20, 100), and case 4 at (80, 20) maps to (90, 90).
    KvPoint Pixel(int row) const {
        const auto& x = Table()->Field(0)->FData();
        const auto& y = Table()->Field(1)->FData();
        return {static_cast<int>(std::lround((x[row] + xOffset()) * xScale())),
                static_cast<int>(std::lround((yOffset() - y[row]) * yScale()))};
    }

    // DrawData is counted so the tests can tell a full data redraw from a paint that only redraws
    // an overlay. Rows whose High flag is zero are skipped. Each drawn case is a 5 x 5 square, red
    // when selected and blue otherwise.
    void DrawData(const RECT&) override {
        ++dataDraws;
        for (int row = 0; row < Table()->Length(); ++row) {
            if (Table()->High()[row] == 0) {
                continue;
            }
            ForeColor(Table()->IsSelected(row) ? KvColor(255, 0, 0) : KvColor(0, 0, 255));
            const KvPoint p = Pixel(row);
            // The square spans p-2 to p+2, so the pixel at p.x + 3 is background, as
            // MapsDataToThePlotAndPaintsIt checks.
            FillRect(p.x - 2, p.y - 2, 5, 5);
        }
    }

    // The base ItemAt runs first and its return value is dropped. The method then returns the
    // nearest shown row whose squared pixel distance is below 26, that is, within 5 pixels, or -1
    // when none is that close. A click at (75, 40) is 625 from case 1 at (60, 60) and farther from
    // every other case, so it finds nothing.
    int ItemAt(int x, int y, int* count, std::vector<int>* rows) override {
        KvBaseView::ItemAt(x, y, count, rows);
        int best = -1;
        int bestDistance = 26;
        for (int row = 0; row < Table()->Length(); ++row) {
            const KvPoint p = Pixel(row);
            const int d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
            // The comparison is strict, so on a tie the earlier row is kept. Hidden rows can never
            // be picked.
            if (Table()->High()[row] != 0 && d < bestDistance) {
                best = row;
                bestDistance = d;
            }
        }
        return best;
    }

    // The zero radius means a case counts only when its centre pixel lies in the selector, not
    // when the selector merely touches its 5 x 5 square.
    int ItemInSelector(KvTable&, int row, int, const KvSelector& selector) override {
        const KvPoint p = Pixel(row);
        return selector.TouchesCircle(p.x, p.y, 0);
    }

    // WM_ERASEBKGND is only counted and then falls through to HandleMessage or DefWindowProc as
    // usual. Paint and size are answered here. Any message HandleMessage does not take goes to
    // DefWindowProc.
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ERASEBKGND) {
            ++erases;
        }
        if (message == WM_PAINT) {
            Paint();
            return 0;
        }
        if (message == WM_SIZE) {
            Layout();
            return 0;
        }
        if (HandleMessage(message, wParam, lParam)) {
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    int erases = 0;
    int dataDraws = 0;
    int commands = 0;
    // Counts every command before the base handles it, and returns the base's result unchanged.
    int Command(int which, KvCharStar sopt, int a, int b) override {
        ++commands;
        return KvBaseView::Command(which, sopt, a, b);
    }
};

// Counts HighChanged notices from every source it is added to. The tests use it to check how many
// selection notices one gesture sends.
class HighCounter : public KvConnection {
public:
    int high = 0;
    void HighChanged(const KvTableList&) override { ++high; }
};

// Cases at (data units): 0 (10,10), 1 (50,50), 2 (90,90), 3 (20,80), 4 (80,20).
KvLoadedTable dots() {
    KvLoadedTable t;
    t.name = "dots";
    t.rows = 5;
    KvLoadedColumn x;
    x.name = "x";
    x.type = KvDatatypeReal;
    x.reals = {10, 50, 90, 20, 80};
    // Copying x carries over its type, so only the name and the values are replaced.
    KvLoadedColumn y = x;
    y.name = "y";
    y.reals = {10, 50, 90, 80, 20};
    t.columns.push_back(std::move(x));
    t.columns.push_back(std::move(y));
    return t;
}

// Members are initialised in declaration order. The table comes from the pool declared before it,
// and the view is built on that table, so this order must not change.
class BaseView : public testing::Test {
protected:
    // Clearing the history makes Undo and UndoDepth see only this test's steps. The counter starts
    // listening to the table here.
    void SetUp() override {
        KvSession::Default()->ClearHistory();
        backend.ResetProgram();
        counter.AddSource(table);
    }
    // The view is reset first, then pending messages are pumped so those raised while its window
    // is destroyed are handled before the history is cleared.
    void TearDown() override {
        view.reset();
        PumpPendingMessages();
        KvSession::Default()->ClearHistory();
    }
    // The window shows what DrawView draws: the layers change how often things are drawn,
    // never the picture.
    void expectWindowShowsTheView(const char* when) {
        PumpPendingMessages();
        const KvImage expected = KvPicture::Render(*view, 120, 120, [&](KvWindow&) {
            view->DrawView({0, 0, 120, 120});
        });
        int differing = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 120; ++x) {
                differing += backend.Pixel(view->WindowHandle(), x, y) != expected.Pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << when;
    }
    // Returns selected row indices in ascending order, so tests compare against sorted vectors.
    std::vector<int> selected() const {
        std::vector<int> rows;
        for (int i = 0; i < table->Length(); ++i) {
            if (table->IsSelected(i)) {
                rows.push_back(i);
            }
        }
        return rows;
    }
    // The view is focused so the injected Shift key reaches it. Shift is held for the whole
    // gesture, and the button is released at the last point. `through` must hold at least one
    // point, because the release uses through.back().
    void drag(KvPoint from, std::vector<KvPoint> through, bool shift = false) {
        SetFocus(view->WindowHandle());
        if (shift) {
            InjectKey(VK_SHIFT, true);
        }
        InjectMouse(view->WindowHandle(), WM_LBUTTONDOWN, from.x, from.y);
        for (KvPoint p : through) {
            InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, p.x, p.y);
        }
        InjectMouse(view->WindowHandle(), WM_LBUTTONUP, through.back().x, through.back().y);
        if (shift) {
            InjectKey(VK_SHIFT, false);
        }
        PumpPendingMessages();
    }

    HeadlessBackend& backend = HeadlessBackend::Default();
    CKvDataPoolClient pool;
    // The table is adopted by the pool declared just above it.
    KvTable* table = pool.Adopt(dots());
    HighCounter counter;
    // A 120 x 120 window: the plot runs from pixel 10 to 110, one pixel per data unit.
    std::unique_ptr<DotView> view = std::make_unique<DotView>(table, 120, 120);
};

TEST_F(BaseView, MapsDataToThePlotAndPaintsIt) {
    EXPECT_EQ(view->plotLeft, 10);
    EXPECT_EQ(view->plotRight, 110);
    // Case 0 at data (10, 10) maps to pixel (20, 100): one pixel per data unit, offset by the
    // 10-pixel margin, with y measured from the bottom.
    EXPECT_EQ(view->Pixel(0).x, 20);
    EXPECT_EQ(view->Pixel(0).y, 100);
    PumpPendingMessages();
    const KvPoint p = view->Pixel(1);
    // The unselected case 1 is painted in DrawData's blue at its centre. Three pixels to the right
    // lies outside its square.
    EXPECT_EQ(backend.Pixel(view->WindowHandle(), p.x, p.y), 0xFF0000FFu);
    EXPECT_EQ(backend.Pixel(view->WindowHandle(), p.x + 3, p.y), 0xFFFFFFFFu);
}

TEST_F(BaseView, DraggingARectangleSelectsAsOneUndoableChange) {
    // The drag spans pixels 15..65 on both axes, which holds case 3 at (30, 30) and case 1 at (60,
    // 60). The whole drag raises one selection notice and one undo step.
    drag({15, 15}, {{40, 40}, {65, 65}}); // pixels: covers cases 1 (60,60) and 3 (30,30)
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(counter.high, 1);
    PumpPendingMessages();
    const KvPoint p = view->Pixel(1);
    EXPECT_EQ(backend.Pixel(view->WindowHandle(), p.x, p.y), 0xFFFF0000u) << "redrawn selected";
    KvSession::Default()->Undo();
    EXPECT_TRUE(selected().empty());
}

TEST_F(BaseView, ShiftGivesTheSecondaryOperation) {
    drag({15, 15}, {{65, 65}});
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    // Shift without a secondary op set toggles. {1, 3} toggled by {1, 4} leaves {3, 4}. Case 2 at
    // (100, 20) lies outside x 55..95.
    drag({55, 15}, {{95, 95}}, true); // covers 1 and 4: toggles 1 off and 4 on
    EXPECT_EQ(selected(), (std::vector<int>{3, 4}));
    view->selOpSecondary = KvModifyTable::Subtract;
    // The rectangle (5, 5)..(115, 60) holds case 1 (60, 60), case 2 (100, 20) and case 3 (30, 30).
    // Subtracting them from {3, 4} leaves {4}.
    drag({5, 5}, {{115, 60}}, true); // covers 1, 2 and 3
    EXPECT_EQ(selected(), (std::vector<int>{4}));
}

TEST_F(BaseView, EverySelectorShapeSelects) {
    struct Case {
        int shape;
        KvPoint from;
        std::vector<KvPoint> through;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {KvSelector::Rectangle, {85, 5}, {{115, 35}}, {2}},
        {KvSelector::Circle, {60, 60}, {{60, 68}}, {1}},
        {KvSelector::Polygon, {15, 105}, {{40, 105}, {40, 80}}, {0}},
        {KvSelector::RectBrush, {30, 30}, {{31, 31}}, {3}},
        {KvSelector::CircleBrush, {90, 90}, {{91, 91}}, {4}},
    };
    // Each unshifted drag replaces the selection, so only the case that shape covers remains. The
    // circle centred at (60, 60) with radius 8 holds only case 1. The brushes start on case 3 at
    // (30, 30) and case 4 at (90, 90).
    for (const Case& c : cases) {
        view->selectorShape = c.shape;
        drag(c.from, c.through);
        EXPECT_EQ(selected(), c.expected) << "shape " << c.shape;
    }
}

TEST_F(BaseView, AClickSelectsTheCaseUnderThePointerAndAClickOnNothingClears) {
    // Case 1 is drawn at pixel (60, 60). A click at (75, 40) is more than 5 pixels from every
    // case, so ItemAt returns -1 and the selection is cleared.
    InjectMouse(view->WindowHandle(), WM_LBUTTONDOWN, 60, 60);
    InjectMouse(view->WindowHandle(), WM_LBUTTONUP, 60, 60);
    PumpPendingMessages();
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    InjectMouse(view->WindowHandle(), WM_LBUTTONDOWN, 75, 40);
    InjectMouse(view->WindowHandle(), WM_LBUTTONUP, 75, 40);
    PumpPendingMessages();
    EXPECT_TRUE(selected().empty());
}

TEST_F(BaseView, EscapeCancelsADrag) {
    SetFocus(view->WindowHandle());
    InjectMouse(view->WindowHandle(), WM_LBUTTONDOWN, 15, 15);
    InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, 70, 70);
    PumpPendingMessages();
    // The selector exists while the button is down. Escape drops it, so the later button-up
    // applies nothing.
    ASSERT_NE(view->ActiveSelector(), nullptr);
    InjectKeyStroke(VK_ESCAPE);
    InjectMouse(view->WindowHandle(), WM_LBUTTONUP, 70, 70);
    PumpPendingMessages();
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(view->ActiveSelector(), nullptr);
}

TEST_F(BaseView, ThePopupMenuRunsTheChosenCommand) {
    // The headless backend answers the next popup with Select All, so the right click runs that
    // command on all five cases.
    backend.ChooseNextPopupItem(KvBaseView::CmdSelectAll);
    InjectMouse(view->WindowHandle(), WM_RBUTTONDOWN, 50, 50);
    InjectMouse(view->WindowHandle(), WM_RBUTTONUP, 50, 50);
    PumpPendingMessages();
    EXPECT_EQ(selected().size(), 5u);

    auto menu = view->MakeDefaultMenu();
    const auto ids = menu->Ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), KvBaseView::CmdProperties), ids.end());
    EXPECT_EQ(menu->Text(KvBaseView::CmdSelectAll).empty(), false);
    // Undo is enabled because Select All just made a step. Redo and Restore Deleted are expected
    // to be disabled, since nothing has been undone or deleted in this test.
    EXPECT_TRUE(menu->IsEnabled(KvBaseView::CmdUndo));
    EXPECT_FALSE(menu->IsEnabled(KvBaseView::CmdRedo));
    EXPECT_FALSE(menu->IsEnabled(KvBaseView::CmdRestoreDeleted));
}

TEST_F(BaseView, SharedCommandsAndTheirKeys) {
    // Select All, then deselect case 0, so deleting the unselected cases deletes only case 0.
    // Restoring brings it back, and toggling the selection leaves only case 0.
    view->Command(KvBaseView::CmdSelectAll, KvCharStar(), 0, 0);
    KvModifyTable(*table).Select(0, false);
    view->Command(KvBaseView::CmdDeleteUnselected, KvCharStar(), 0, 0);
    EXPECT_TRUE(table->IsDeleted(0));
    view->Command(KvBaseView::CmdRestoreDeleted, KvCharStar(), 0, 0);
    EXPECT_FALSE(table->IsDeleted(0));
    view->Command(KvBaseView::CmdToggleSelection, KvCharStar(), 0, 0);
    EXPECT_EQ(selected(), (std::vector<int>{0}));

    SetFocus(view->WindowHandle());
    InjectKey(VK_CONTROL, true);
    InjectKeyStroke('Z');
    InjectKey(VK_CONTROL, false);
    PumpPendingMessages();
    // Ctrl+Z undoes only the last step, the toggle, which restores cases 1 to 4.
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 4})) << "Ctrl+Z undid the toggle";

    view->Command(KvBaseView::CmdCopyPicture, KvCharStar(), 0, 0);
    // The copied picture has the window's width of 120.
    EXPECT_EQ(KvBaseView::CopiedPicture().width, 120);
    // An unknown command id returns 0.
    EXPECT_EQ(view->Command(12345, KvCharStar(), 0, 0), 0);
}

TEST_F(BaseView, TheWheelZoomsAboutThePointerAndPanningMovesTheView) {
    const double before = view->XAxis().FromPixel(30);
    RECT r;
    GetWindowRect(view->WindowHandle(), &r);
    // A wheel delta of 120 at (30, 30) zooms in about the pointer, so the data value under pixel
    // 30 moves by less than 0.01.
    InjectMouse(view->WindowHandle(), WM_MOUSEWHEEL, 30, 30, 120);
    PumpPendingMessages();
    EXPECT_GT(view->ZoomScale(), 1.0);
    EXPECT_NEAR(view->XAxis().FromPixel(30), before, 0.01) << "the data under the pointer stays";
    view->ResetZoom();
    EXPECT_EQ(view->ZoomScale(), 1.0);
    EXPECT_EQ(view->PanX(), 0);

    // A middle-button drag of 10 pixels pans the view, moving case 1 from pixel 60 to 70. The pan
    // is one undoable step.
    InjectMouse(view->WindowHandle(), WM_MBUTTONDOWN, 60, 60);
    InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, 70, 60);
    InjectMouse(view->WindowHandle(), WM_MBUTTONUP, 70, 60);
    PumpPendingMessages();
    EXPECT_EQ(view->Pixel(1).x, 70) << "the case followed the pointer";
    KvSession::Default()->Undo();
    EXPECT_EQ(view->PanX(), 0);
    // A zoom scale of zero is refused with KvError.
    EXPECT_THROW(view->SetZoomScale(0.0), KvError);
}

TEST_F(BaseView, IndicatingShowsTheDetailAndTheFocus) {
    // Indicating on case 1 makes it the table's focus. Its detail lines give each field as "name:
    // value". Away from every case, Indicate returns false.
    EXPECT_TRUE(view->Indicate(60, 60));
    EXPECT_EQ(table->Focus(), 1);
    EXPECT_EQ(view->DetailLines(1), (std::vector<std::string>{"x: 50", "y: 50"}));
    EXPECT_FALSE(view->Indicate(75, 40));
}

TEST_F(BaseView, EachNoticeRedrawsTheWholeWindowWithOrWithoutErase) {
    using Notice = void (KvBaseView::*)(const KvTableList&);
    // Each notice also says what the paint draws again: the layout and axes with the data,
    // the data alone over the kept axes, or only the overlay over the kept scene.
    struct Case {
        const char* name;
        Notice notice;
        bool erase;
        bool laysOut;
        bool drawsData;
    };
    // Selection and focus notices skip the erase and the layout. Focus also skips the data draw,
    // so only the overlay is painted again.
    const Case cases[] = {
        {"data", &KvBaseView::DataChanged, true, true, true},
        {"visibility", &KvBaseView::VisChanged, true, true, true},
        {"selection", &KvBaseView::HighChanged, false, false, true},
        {"colour", &KvBaseView::ColorChanged, true, true, true},
        {"names", &KvBaseView::NameChanged, true, true, true},
        {"focus", &KvBaseView::FocusChanged, false, false, false},
    };
    const HWND window = view->WindowHandle();
    for (const Case& c : cases) {
        // Each case starts from an empty update region, asserted below, so the dirty rectangle and
        // the counter deltas belong to this notice alone.
        PumpPendingMessages();
        RECT dirty{};
        ASSERT_FALSE(GetUpdateRect(window, &dirty, FALSE)) << c.name;
        const int erases = view->erases;
        const unsigned layouts = view->LayoutCount();
        const int dataDraws = view->dataDraws;
        (view.get()->*c.notice)(KvTableList{table});
        ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE)) << c.name;
        EXPECT_EQ(dirty.left, 0) << c.name;
        EXPECT_EQ(dirty.top, 0) << c.name;
        EXPECT_EQ(dirty.right, 120) << c.name << ": the whole window";
        EXPECT_EQ(dirty.bottom, 120) << c.name;
        // The pump delivers the paint, and each counter must rise by exactly one or not at all.
        PumpPendingMessages();
        EXPECT_EQ(view->erases - erases, c.erase ? 1 : 0) << c.name;
        EXPECT_EQ(view->LayoutCount() - layouts, c.laysOut ? 1u : 0u) << c.name;
        EXPECT_EQ(view->dataDraws - dataDraws, c.drawsData ? 1 : 0) << c.name;
    }
}

// After each change the window must match a fresh DrawView render pixel for pixel: after a
// selection, with hover detail, with a rubber band, zoomed, and with the control colours in and
// out of scope.
TEST_F(BaseView, TheKeptLayersShowWhatDrawViewDraws) {
    expectWindowShowsTheView("first paint");
    KvModifyTable(*table).SelectOnly({1, 2});
    expectWindowShowsTheView("after a selection");
    view->hoverIndicate = true;
    InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, 60, 60);
    expectWindowShowsTheView("with a detail box");
    InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, 5, 5);
    InjectMouse(view->WindowHandle(), WM_LBUTTONDOWN, 15, 15);
    InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, 70, 50);
    expectWindowShowsTheView("with a rubber band");
    InjectMouse(view->WindowHandle(), WM_LBUTTONUP, 70, 50);
    view->SetParameter(KvBaseView::Param_ZoomX, 2.0);
    expectWindowShowsTheView("zoomed");
    KvViewColors colors;
    colors.Set(KvResource::KVCOLOR_BACKGROUND, KvColor(10, 20, 30));
    {
        // The Scope puts the control colours in force only until the closing brace. The window is
        // invalidated inside it so the paint runs while those colours apply.
        KvViewColors::Scope scope(colors);
        InvalidateRect(view->WindowHandle(), nullptr, FALSE);
        expectWindowShowsTheView("in the colours of a control");
    }
    // The colours changed behind the view's back: the next paint sees it.
    InvalidateRect(view->WindowHandle(), nullptr, FALSE);
    expectWindowShowsTheView("back in its own colours");
}

TEST_F(BaseView, ARubberBandAndTheFocusAreDrawnOverTheKeptData) {
    PumpPendingMessages();
    const int dataDraws = view->dataDraws;
    const unsigned layouts = view->LayoutCount();
    // While the rubber band moves and the focus changes, the data must not be drawn again or laid
    // out. Only the overlay is repainted. The release then makes one data draw for the new
    // selection.
    InjectMouse(view->WindowHandle(), WM_LBUTTONDOWN, 15, 15);
    for (int x = 30; x < 100; x += 10) {
        InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, x, x);
        PumpPendingMessages();
    }
    KvModifyTable(*table).Focus(2);
    PumpPendingMessages();
    EXPECT_EQ(view->dataDraws, dataDraws);
    EXPECT_EQ(view->LayoutCount(), layouts);
    InjectMouse(view->WindowHandle(), WM_LBUTTONUP, 90, 90);
    PumpPendingMessages();
    EXPECT_EQ(view->dataDraws, dataDraws + 1) << "the selection it made";
}

TEST_F(BaseView, AHiddenViewDrawsNothingUntilItShows) {
    PumpPendingMessages();
    const int dataDraws = view->dataDraws;
    // While the window is hidden, two selection changes draw nothing. Showing it draws the data
    // once, not once per change.
    ShowWindow(view->WindowHandle(), SW_HIDE);
    KvModifyTable(*table).SelectOnly({0});
    KvModifyTable(*table).SelectOnly({3});
    PumpPendingMessages();
    EXPECT_EQ(view->dataDraws, dataDraws);
    ShowWindow(view->WindowHandle(), SW_SHOW);
    PumpPendingMessages();
    EXPECT_EQ(view->dataDraws, dataDraws + 1);
    expectWindowShowsTheView("shown again");
}

TEST_F(BaseView, ABrushStrokeIsOneUndoStepThatEveryMoveShows) {
    view->selectorShape = KvSelector::CircleBrush;
    KvModifyTable(*table).SelectOnly({0});
    const int notices = counter.high;
    // The brush (radius 12) passes over case 3 at pixel (30, 30), then case 1 at (60, 60).
    drag({30, 30}, {{45, 45}, {60, 60}});
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    EXPECT_GE(counter.high - notices, 3) << "each move is heard";
    EXPECT_EQ(KvSession::Default()->UndoDepth(), 1);
    KvSession::Default()->Undo();
    EXPECT_EQ(selected(), (std::vector<int>{0}));
    KvSession::Default()->Redo();
    EXPECT_EQ(selected(), (std::vector<int>{1}));
}

TEST_F(BaseView, EscapeDuringABrushOrAPanTakesItsChangesBack) {
    KvModifyTable(*table).SelectOnly({0});
    // For both brush shapes, Escape mid-stroke puts back the selection from before the stroke,
    // {0}, and the button-up changes nothing.
    for (int shape : {KvSelector::RectBrush, KvSelector::CircleBrush}) {
        view->selectorShape = shape;
        SetFocus(view->WindowHandle());
        InjectMouse(view->WindowHandle(), WM_LBUTTONDOWN, 30, 30);
        InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, 60, 60);
        PumpPendingMessages();
        ASSERT_EQ(selected(), (std::vector<int>{1})) << shape;
        InjectKeyStroke(VK_ESCAPE);
        InjectMouse(view->WindowHandle(), WM_LBUTTONUP, 60, 60);
        PumpPendingMessages();
        EXPECT_EQ(selected(), (std::vector<int>{0})) << shape;
    }
    // The pan value moves during the middle drag. Escape restores it, and afterwards the test
    // expects no step to undo.
    const KvVal panBefore = view->GetParameter(KvBaseView::Param_PanX);
    SetFocus(view->WindowHandle());
    InjectMouse(view->WindowHandle(), WM_MBUTTONDOWN, 50, 50);
    InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, 70, 50);
    InjectMouse(view->WindowHandle(), WM_MOUSEMOVE, 90, 50);
    PumpPendingMessages();
    ASSERT_NE(view->GetParameter(KvBaseView::Param_PanX), panBefore);
    InjectKeyStroke(VK_ESCAPE);
    InjectMouse(view->WindowHandle(), WM_MBUTTONUP, 90, 50);
    PumpPendingMessages();
    EXPECT_EQ(view->GetParameter(KvBaseView::Param_PanX), panBefore);
    EXPECT_FALSE(KvSession::Default()->CanUndo()) << "a cancelled gesture leaves no step";
}

TEST(MakeRange, WidensToRoundLimits) {
    double low = 0.3;
    double high = 9.6;
    // The range 0.3..9.6 is widened to the round limits 0 and 10. Equal limits of 5 and 5 are
    // pulled apart to either side.
    KvBaseView::MakeRange(low, high, 0.0, 0);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 10.0);
    low = 5.0;
    high = 5.0;
    KvBaseView::MakeRange(low, high, 0.0, 1);
    EXPECT_LT(low, 5.0);
    EXPECT_GT(high, 5.0);
}

} // namespace

namespace {

TEST_F(BaseView, AProgressWindowShowsPassesReportedFromAWorker) {
    // The maximum is 10 passes. The worker thread reports pass 5, and the pump after join lets the
    // window pick it up.
    KvProgressView progress(view->WindowHandle(), 10);
    progress.Show(true);
    progress.Msg("Clustering Rows");
    std::thread worker([&] { progress.ProgressTo(5); });
    worker.join();
    PumpPendingMessages();
    EXPECT_EQ(progress.Pass(), 5);
    EXPECT_EQ(progress.Message(), "Clustering Rows");
    EXPECT_NE(progress.PassText().find("Pass 5 of 10"), std::string::npos);
    // A pass above the maximum is held at 10, and ReStart returns to 0.
    progress.ProgressTo(99);
    EXPECT_EQ(progress.Pass(), 10);
    progress.ReStart();
    EXPECT_EQ(progress.Pass(), 0);
    // ShouldShow is expected to be true with 2000 and false with 100 as its second argument. The
    // clone keeps the maximum.
    EXPECT_TRUE(progress.ShouldShow(10, 2000));
    EXPECT_FALSE(progress.ShouldShow(10, 100));
    EXPECT_EQ(progress.Clone()->Max(), 10);
}

} // namespace

namespace {

// A zoom bar span is given only when the decoration is requested and the axis is zoomed. At X
// scale 4 the span is a quarter of the plot width, centred on the plot. At Y scale 2 it is half
// the plot height.
TEST_F(BaseView, ZoomBarsShowTheVisiblePartOfAZoomedAxis) {
    int from = 0;
    int to = 0;
    EXPECT_FALSE(view->ZoomBarSpan(true, from, to)) << "not asked for";
    view->SetZoomDecoration(KvBaseView::ZoomBarX | KvBaseView::ZoomBarY);
    EXPECT_FALSE(view->ZoomBarSpan(true, from, to)) << "not zoomed";
    view->SetZoomXScale(4.0);
    view->SetZoomYScale(2.0);
    view->Layout();
    ASSERT_TRUE(view->ZoomBarSpan(true, from, to));
    EXPECT_EQ(to - from, (view->plotRight - view->plotLeft) / 4);
    EXPECT_EQ((from + to) / 2, (view->plotLeft + view->plotRight) / 2);
    ASSERT_TRUE(view->ZoomBarSpan(false, from, to));
    EXPECT_EQ(to - from, (view->plotBottom - view->plotTop) / 2);
}

} // namespace

namespace {

// Pixel (2, 2) lies in the margin, so it shows the background: white by default and the scope's
// green while the Scope is alive.
TEST_F(BaseView, DrawsWithTheColoursOfTheControlDrawingIt) {
    KvViewColors colors;
    colors.Set(KvResource::KVCOLOR_BACKGROUND, KvColor(0, 128, 0));
    const auto draw = [this](KvWindow&) {
        RECT all{0, 0, 120, 120};
        view->DrawView(all);
    };
    KvImage plain = KvPicture::Render(*view, 120, 120, draw);
    EXPECT_EQ(plain.Pixel(2, 2), 0xFFFFFFFFu);
    KvViewColors::Scope scope(colors);
    KvImage green = KvPicture::Render(*view, 120, 120, draw);
    EXPECT_EQ(green.Pixel(2, 2), 0xFF008000u);
}

} // namespace
