// The scatter view in a headless window: ranges, the mapping to pixels, point sizes, glyphs
// and colours (as recorded drawing operations and as pixels), jitter, trends, pointing,
// selection, menus, keys, commands, parameters and data slots.
#include "scatter/KvScatter.h"

#include "host/draw/KvPicture.h"
#include "host/draw/KvRecordingCanvas.h"
#include "host/draw/KvViewColors.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvColorScale.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvSession.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InjectInput.h"
#include "platform/win/InputState.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"
#include "scatter/KvScatterTrend.h"
#include "tests/host/pool/LoadedColumns.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using Scatter = KvScatter<double, double>;
// The marker these tables use for a missing real value: rows holding it in X or Y are left out of
// the ranges, trends and drawing checked below, and CursorX and CursorY return it when the pointer
// gives no readout.
constexpr double kMissing = -DBL_MAX;

// A scatter view in a window of its own, with margins of 10 pixels: in a 420 x 320 window
// the plot runs from 10 to 410 across and from 10 to 310 down (400 x 300 pixels). Tests of
// the axes' room switch to the plot's own margins.
class TestScatter : public Scatter, public WindowHandler {
public:
    // The fields go straight to the scatter view, which throws KvError when they are not two
    // fields of one table; the window is created with this object as its handler, and Layout then
    // runs so that plotLeft to plotBottom hold real values before any test reads a pixel.
    TestScatter(const std::vector<KvRef<KvVariable>>& fields, int width = 420, int height = 320)
        : Scatter("Scatter", nullptr, fields, 0) {
        SetWindowHandle(CreateWindow(this, "scatter", WS_VISIBLE, 0, 0, width, height));
        Layout();
    }
    // Views live in the fixture's `views` vector, which TearDown clears before pumping messages,
    // so each window is destroyed while the message loop can still drain what that leaves behind.
    ~TestScatter() override { DestroyWindow(WindowHandle()); }

    // With these fixed values a 420 x 320 window gives plotRight - plotLeft = 400 and plotBottom -
    // plotTop = 300, as ThePointSizeFollowsThePlotAreaAndTheRowCount asserts; the literal clip
    // line and the tick positions checked below depend on them.
    void Margins(int& left, int& top, int& right, int& bottom) override {
        // Once UseOwnMargins has run, the base class chooses the margins from its labels, titles
        // and legend, which the tests of axis room and legends need.
        if (ownMargins) {
            Scatter::Margins(left, top, right, bottom);
            return;
        }
        left = top = 10;
        right = bottom = 9;
    }
    // The scatter plot's own margins rather than the fixed ones of the tests.
    void UseOwnMargins() {
        // The flag is set before Layout because margins are only read when the view lays itself
        // out; setting it without relayout would leave the old plot bounds in place.
        ownMargins = true;
        Layout();
    }
    bool ownMargins = false;

    // Painting and resizing go straight to the view, everything else to HandleMessage, and only
    // messages it declines reach DefWindowProc; returning 0 marks them as handled.
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            Paint();
            return 0;
        }
        // Each resize recomputes the plot bounds and axes, so plotLeft and its siblings follow the
        // window.
        if (message == WM_SIZE) {
            Layout();
            return 0;
        }
        if (HandleMessage(message, wParam, lParam)) {
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    // The point starts at {-1, -1} and PixelOf's boolean result is dropped, so callers that must
    // tell a row without a pixel from one at a real position call PixelOf themselves.
    KvPoint Pixel(int row) const {
        KvPoint p{-1, -1};
        PixelOf(row, p.x, p.y);
        return p;
    }

    // Every drawing operation of one whole picture, as recorded lines.
    std::vector<std::string> Record() {
        // Progressive drawing is switched off so that a single DrawView call records every row of
        // the picture rather than a part of it.
        SetProgressive(false);
        // The recording canvas takes the window's size, and BeginDraw and EndDraw bracket DrawView
        // so that the view draws into it instead of the window; Lines then returns one text line
        // per drawing operation.
        KvRecordingCanvas canvas(Width(), Height());
        BeginDraw(canvas);
        DrawView(RECT{0, 0, Width(), Height()});
        EndDraw();
        return canvas.Lines();
    }
    // The glyphs of one picture: "x y radius style #RRGGBB".
    std::vector<std::string> Stamps() {
        std::vector<std::string> stamps;
        for (const std::string& line : Record()) {
            // rfind with position 0 is a prefix test; substr(6) strips "stamp " so each entry
            // reads "x y radius style #RRGGBB", the form the stamp helper builds.
            if (line.rfind("stamp ", 0) == 0) {
                stamps.push_back(line.substr(6));
            }
        }
        return stamps;
    }
};

// A recorded text: "text X Y OPTIONS "TEXT" ...".
struct RecordedText {
    int x = 0;
    int y = 0;
    int options = 0;
    std::string text;
};

// Parses only lines that start with "text ": x, y and the option bits are read as integers, and
// the text is what lies between the first two double quotes of the line, so a text holding a quote
// would be cut there.
std::vector<RecordedText> recordedTexts(const std::vector<std::string>& lines) {
    std::vector<RecordedText> found;
    for (const std::string& line : lines) {
        if (line.rfind("text ", 0) != 0) {
            continue;
        }
        RecordedText t;
        std::istringstream in(line.substr(5));
        in >> t.x >> t.y >> t.options;
        const std::size_t open = line.find('"');
        t.text = line.substr(open + 1, line.find('"', open + 1) - open - 1);
        found.push_back(t);
    }
    return found;
}

// Where a recorded text lies on the screen, as measured in `font` by `window`: {left, top,
// right, bottom}, right and bottom outside.
std::array<int, 4> screenBox(const KvWindow& window, const RecordedText& t, const KvFont& font) {
    // The extent comes from the window's own measuring with the given font and KvTextOrigin turns
    // the option bits into the offset from the anchor to the text's corner; for example an
    // unturned text anchored at (100, 50) with origin (-20, 0) and extent 40 x 12 gives {80, 50,
    // 120, 62}.
    const KvTextExtent extent = window.MeasureString(t.text, font);
    const KvPoint origin = KvTextOrigin(extent, t.options);
    // Turned text reads upward, so its width runs up the screen from the anchor: left is shifted
    // by the origin's y, top lies origin.x plus the width above the anchor, and the box is
    // extent.height wide and extent.width tall.
    if ((t.options & KVDRAW_ROTATE90) != 0) {
        const int left = t.x + origin.y;
        const int top = t.y - origin.x - extent.width;
        return {left, top, left + extent.height, top + extent.width};
    }
    return {t.x + origin.x, t.y + origin.y, t.x + origin.x + extent.width,
            t.y + origin.y + extent.height};
}

// Boxes are half-open, so boxes that only touch do not overlap: {0, 0, 10, 10} and {10, 0, 20, 10}
// fail the first test because 10 < 10 is false.
bool overlap(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// "#%06X" pads to six upper-case hex digits, the same "#RRGGBB" form the recording canvas writes,
// so the result can be searched for in recorded lines.
std::string hex(KvColor color) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color.Rgb()));
    return text;
}

// Builds the same line Stamps yields for a glyph, so whole recorded stamps can be compared with
// one expected string.
std::string stamp(KvPoint p, int radius, int style, KvColor color) {
    return std::to_string(p.x) + ' ' + std::to_string(p.y) + ' ' + std::to_string(radius) + ' ' +
           std::to_string(style) + ' ' + hex(color);
}

// Whether a row's glyph (as last drawn, highlight included) lies inside the plot's clip.
bool wholeInPlot(const Scatter& v, int row) {
    // The radius used is the point size in pixels plus the highlight increase, the largest a glyph
    // can be; the edges are compared strictly, as in the limits test, and a row without a pixel
    // fails at PixelOf.
    int px = 0;
    int py = 0;
    const int r = v.PointPixels() + v.HighlightedSize();
    return v.PixelOf(row, px, py) && px - r > v.plotLeft && px + r < v.plotRight &&
           py - r > v.plotTop && py + r < v.plotBottom;
}

// Both colours are read once when the program starts and compared with the colours recorded in
// stamps and read from window pixels.
const KvColor kSelected = KvWindow::ResourceColor(KvResource::KVCOLOR_SELECTED);
const KvColor kUnselected = KvWindow::ResourceColor(KvResource::KVCOLOR_UNSELECTED);

class ScatterView : public testing::Test {
protected:
    // Undo history and the headless backend's state are reset before each test, so undo depths and
    // popup choosers set by one test do not reach the next.
    void SetUp() override {
        KvSession::Default()->ClearHistory();
        backend.ResetProgram();
    }
    // Views are destroyed first, their windows with them; pumping then drains the messages that
    // left behind, and the history is cleared once no view remains.
    void TearDown() override {
        views.clear();
        PumpPendingMessages();
        KvSession::Default()->ClearHistory();
    }

    // Each adopted table gets a fresh name, t1, t2 and so on; the row count is the longest of the
    // first column's three stores, since a column fills only the one that matches its type, and an
    // empty column list gives a table of no rows.
    KvTable* adopt(std::vector<KvLoadedColumn> columns) {
        KvLoadedTable t;
        t.name = "t" + std::to_string(++tableCount);
        t.rows =
            columns.empty()
                ? 0
                : static_cast<int>(std::max({columns[0].reals.size(), columns[0].integers.size(),
                                             columns[0].textOffsets.size()}));
        t.columns = std::move(columns);
        return pool.Adopt(std::move(t));
    }
    // Fields are looked up by name in the one table, so the view always gets two fields of that
    // table; the unique_ptr keeps each view at a fixed address, so the returned reference stays
    // valid as `views` grows and until TearDown.
    TestScatter& view(KvTable* table, const char* x = "x", const char* y = "y", int width = 420,
                      int height = 320) {
        views.push_back(std::make_unique<TestScatter>(
            std::vector<KvRef<KvVariable>>{table->FindField(x), table->FindField(y)}, width,
            height));
        return *views.back();
    }
    // Rows at (data units): 0 (10,10), 1 (50,50), 2 (90,90), 3 (20,80), 4 (80,20).
    KvTable* points() {
        // X and Y both run from 10 to 90, so both ranges span 80 data units, and rows 3 and 4 lie
        // off the diagonal the other three share.
        return adopt({reals("x", {10, 50, 90, 20, 80}), reals("y", {10, 50, 90, 80, 20})});
    }
    // Rows are collected in ascending order, so results compare directly with sorted expected
    // vectors.
    static std::vector<int> selected(const KvTable& table) {
        std::vector<int> rows;
        for (int i = 0; i < table.Length(); ++i) {
            if (table.IsSelected(i)) {
                rows.push_back(i);
            }
        }
        return rows;
    }

    // The shared headless backend, which stores each window's pixels and lets tests pick menu
    // items and read pixels back.
    HeadlessBackend& backend = HeadlessBackend::Default();
    CKvDataPoolClient pool;
    int tableCount = 0;
    std::vector<std::unique_ptr<TestScatter>> views;
};

// ---- Construction and parameters ----

TEST_F(ScatterView, DeclaresItsParametersAfterTheBasesWithTheirInitialValues) {
    // The scatter view's own parameters follow the base view's four, in this order, each with its
    // kind, flag bits, description and starting value.
    TestScatter& v = view(points());
    struct Param {
        const char* name;
        KvViewParam::Kind kind;
        int flags;
        const char* description;
        KvVal initial;
    };
    const Param expected[] = {
        {"Show Unselected", KvViewParam::Kind::Toggle, 0x38000, "showun", 1},
        {"Highlighted Size", KvViewParam::Kind::Choice, 0x38000, "increase in size", 1},
        {"Trend", KvViewParam::Kind::Choice, 0x30004, "method to use", 0},
        {"XJitters", KvViewParam::Kind::Int, 0x28000, "number of jitters applied to X axis", 0},
        {"YJitters", KvViewParam::Kind::Int, 0x28000, "number of jitters applied to Y axis", 0},
        {"XTransform", KvViewParam::Kind::Choice, 0x28002, "X axis transform", 0},
        {"YTransform", KvViewParam::Kind::Choice, 0x28002, "Y axis transform", 0},
        {"PointSize", KvViewParam::Kind::Double, 0x28000, "scale factor applied to all point sizes",
         1.0},
        {"TrendSmooth", KvViewParam::Kind::Double, 0x28004,
         "smoothing factor applied to trend line", 1.0},
        {"LinkedScaling", KvViewParam::Kind::Toggle, 0x28000, "link x & y scaling?", 1},
    };
    // Four parameters come from the base view, of which the first is ZoomX, and ten from the
    // scatter view.
    ASSERT_EQ(v.ParameterCount(), 4 + 10);
    EXPECT_EQ(v.Parameter(0).Name(), KvBaseView::Param_ZoomX);
    for (int i = 0; i < 10; ++i) {
        // Index 4 + i skips the base view's parameters so expected[i] lines up with the scatter
        // view's i-th parameter.
        const KvViewParam& p = v.Parameter(4 + i);
        EXPECT_EQ(p.Name(), expected[i].name);
        EXPECT_EQ(p.GetKind(), expected[i].kind) << p.Name();
        EXPECT_EQ(p.Flags(), expected[i].flags) << p.Name();
        EXPECT_EQ(p.Description(), expected[i].description);
        EXPECT_EQ(p.Get(), expected[i].initial) << p.Name();
    }
    // The jitter count has no bounds of its own beyond the int range, and the point size has no
    // upper bound beyond the largest double.
    const KvViewParam& jitters = *v.FindParameter("XJitters");
    EXPECT_EQ(jitters.Minimum(), INT_MIN);
    EXPECT_EQ(jitters.Maximum(), INT_MAX);
    EXPECT_EQ(v.FindParameter("PointSize")->Maximum(), DBL_MAX);
    // The trend choice offers seven methods; the tests below use 0 (none), 1 (linear), 2 (local)
    // and 4 (grouped by equal X).
    EXPECT_EQ(v.FindParameter("Trend")->Options().size(), 7u);
    EXPECT_EQ(v.FindParameter("Trend")->Options()[3].resource, 5060);
    EXPECT_EQ(v.FindParameter("Highlighted Size")->Options()[0].text, "+0");
    EXPECT_EQ(v.HelpID(0, 0), 1010);
    EXPECT_EQ(v.ZoomDecoration() & 7, 7);
    EXPECT_EQ(v.Flags(), 0x5F);
}

// Three constructions that must each throw: fields from two different tables, even though both
// hold the same data, a null field, and a single field.
TEST_F(ScatterView, NeedsTwoFieldsOfOneTable) {
    KvTable* a = points();
    KvTable* b = points();
    EXPECT_THROW(TestScatter({a->FindField("x"), b->FindField("y")}), KvError);
    EXPECT_THROW(TestScatter({a->FindField("x"), nullptr}), KvError);
    EXPECT_THROW(TestScatter({a->FindField("x")}), KvError);
}

// All three slots are defined on the X field's table, so fields bound to them must come from that
// same table; before any binding the size slot has an empty name.
TEST_F(ScatterView, DefinesItsDataSlotsOnTheXFieldsTable) {
    KvTable* t = points();
    TestScatter& v = view(t);
    ASSERT_EQ(v.SlotCount(), 3);
    const struct {
        const char* name;
        int types;
        int arg;
    } slots[] = {{"GlyphSizeField", 3, 5}, {"GlyphStyleField", 6, 3}, {"Label", 4, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(v.SlotName(i), slots[i].name);
        EXPECT_EQ(v.SlotTypes(i), slots[i].types);
        EXPECT_EQ(v.SlotArg(i), slots[i].arg);
        EXPECT_EQ(v.SlotTable(i), t);
    }
    EXPECT_EQ(v.GlyphSizeName().View(), "");
}

// ---- Ranges ----

TEST_F(ScatterView, RangesFromTheShownRows) {
    // The range adds 1% of the span at each end: X runs from 10 to 90, a span of 80, so 0.8 is
    // added each side, giving 9.2 and 90.8.
    KvTable* t = points();
    TestScatter& v = view(t);
    EXPECT_DOUBLE_EQ(v.XMin(), 9.2);
    EXPECT_DOUBLE_EQ(v.XMax(), 90.8);
    // The axis itself reaches past the transformed range, which leaves room for a glyph at the
    // lowest value, so row 0 lies inside the plot's left edge rather than on it.
    EXPECT_LT(v.XAxis().Low(), v.TXMin()) << "the axis reaches past the range by the glyphs";
    EXPECT_GT(v.Pixel(0).x, v.plotLeft);
    // Deleting row 2 (X = 90) leaves 10 to 80, a span of 70, so the maximum becomes 80 + 0.7 =
    // 80.7, which shows the range is worked out again on a change of the table.
    KvModifyTable(*t).Delete(2);
    EXPECT_DOUBLE_EQ(v.XMax(), 80.7) << "a deleted row leaves the range";
}

// A constant value v widens to [0.5v, 1.5v] before the 1% is added: 5 gives [2.5, 7.5], span 5, so
// 2.45 and 7.55; -4 gives [-2, -6], put in order as [-6, -2], so -6.04 and -1.96; and zero, like
// an empty table, gives [0, 1], so -0.01 and 1.01.
TEST_F(ScatterView, RangesWithoutValidRowsAndOfConstantColumns) {
    struct Case {
        std::vector<double> x;
        std::vector<double> y;
        double xMin, xMax;
    };
    const Case cases[] = {
        {{7, 8}, {kMissing, kMissing}, 6.93 - 3.5, 0},    // no valid row: the first row's X
        {{}, {}, -0.01, 1.01},                            // an empty table
        {{0, 0, 0}, {1, 2, 3}, -0.01, 1.01},              // all zero
        {{5, 5}, {1, 2}, 2.45, 7.55},                     // [0.5v, 1.5v] and 1%
        {{-4, -4}, {1, 2}, -6.04, -1.96},                 // a negative constant stays in order
        {{kMissing, 3, 3}, {1, kMissing, 5}, 1.47, 4.53}, // missing values are ignored
    };
    // Each case builds its own table and view, and the views stay alive until TearDown.
    for (const Case& c : cases) {
        TestScatter& v = view(adopt({reals("x", c.x), reals("y", c.y)}));
        // This picks the first case, whose rows all lack Y: the range then comes from the first
        // row's X alone, 7, widened to [3.5, 10.5] with a span of 7, so 3.43 and 10.57; the xMin
        // and xMax listed for that case are not used.
        if (c.x.size() == 2 && c.y[0] == kMissing) {
            EXPECT_NEAR(v.XMin(), 3.43, 1e-9);
            EXPECT_NEAR(v.XMax(), 10.57, 1e-9);
            continue;
        }
        // The tolerance absorbs rounding in the 1% steps, which the exact comparisons elsewhere do
        // not need.
        EXPECT_NEAR(v.XMin(), c.xMin, 1e-9);
        EXPECT_NEAR(v.XMax(), c.xMax, 1e-9);
        EXPECT_LT(v.YMin(), v.YMax());
    }
}

TEST_F(ScatterView, TheLogarithmShowsOnlyPositiveValues) {
    // The NaN in X counts as missing, so the linear range is taken over -1 to 100, a span of 101,
    // giving a maximum of 100 + 1.01.
    KvTable* t = adopt({reals("x", {-1, 0, 10, 100, std::nan("")}), reals("y", {1, 2, 3, 4, 5})});
    TestScatter& v = view(t);
    EXPECT_EQ(v.XMax(), 101.01) << "a value that is not a number counts as missing";
    // Transform 2 is the logarithm: only 10 and 100 lie in its domain, a span of 90, so the range
    // becomes 9.1 to 100.9 and the transformed minimum is log10(9.1).
    v.SetParameter(Scatter::Param_XTransform, 2);
    EXPECT_DOUBLE_EQ(v.XMin(), 9.1);
    EXPECT_DOUBLE_EQ(v.XMax(), 100.9);
    EXPECT_DOUBLE_EQ(v.TXMin(), std::log10(9.1));
    EXPECT_EQ(v.Stamps().size(), 2u) << "rows outside the logarithm's domain are not drawn";
    int px = 0;
    int py = 0;
    // Rows 0 and 1 (X = -1 and 0) have no pixel under the logarithm, while row 2's pixel is the
    // one hit testing finds.
    EXPECT_FALSE(v.PixelOf(0, px, py));
    EXPECT_FALSE(v.PixelOf(1, px, py));
    const KvPoint p = v.Pixel(2);
    EXPECT_EQ(v.ItemAt(p.x, p.y, nullptr, nullptr), 2);
}

// ---- Axes ----

TEST_F(ScatterView, AxesCarryTicksWithLabelsAtTheirValuesAndTheFieldsAsTitles) {
    // Every vertical line from plotBottom to plotBottom + 4 counts as an X tick and every
    // horizontal line from plotLeft - 4 to plotLeft as a Y tick; each must have a numeric label at
    // the expected place whose value maps back to the tick within one pixel.
    TestScatter& v = view(points());
    const std::vector<std::string> lines = v.Record();
    const std::vector<RecordedText> written = recordedTexts(lines);
    // A label is found only at exactly this anchor and these option bits, and its text is parsed
    // as a number.
    const auto labelAt = [&](int x, int y, int options) -> std::optional<double> {
        for (const RecordedText& t : written) {
            if (t.x == x && t.y == y && t.options == options) {
                return std::stod(t.text);
            }
        }
        return std::nullopt;
    };
    int xTicks = 0;
    int yTicks = 0;
    for (const std::string& line : lines) {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        // sscanf returns the count of fields read, so any recorded line that is not a line with
        // four coordinates is skipped.
        if (std::sscanf(line.c_str(), "line %d %d %d %d", &x0, &y0, &x1, &y1) != 4) {
            continue;
        }
        if (x0 == x1 && y0 == v.plotBottom && y1 == v.plotBottom + 4) {
            // An X tick, with its value written under it, centred.
            const auto value = labelAt(x0, v.plotBottom + 5, KVDRAW_CENTER | KVDRAW_TOP);
            ASSERT_TRUE(value.has_value()) << line;
            EXPECT_NEAR(v.XPixel(*value), x0, 1) << line;
            ++xTicks;
        } else if (y0 == y1 && x0 == v.plotLeft - 4 && x1 == v.plotLeft) {
            // A Y tick, with its value written to its left.
            const auto value = labelAt(v.plotLeft - 6, y0, KVDRAW_RIGHT | KVDRAW_MIDDLE);
            ASSERT_TRUE(value.has_value()) << line;
            EXPECT_NEAR(v.YPixel(*value), y0, 1) << line;
            ++yTicks;
        }
    }
    // At least three ticks on each axis show that the labelling is not a single lucky match.
    EXPECT_GE(xTicks, 3);
    EXPECT_GE(yTicks, 3);

    // The X field's name in a box under the plot, the Y field's name turned beside it.
    const int line = v.FontHeight();
    const int middleX = (v.plotLeft + v.plotRight) / 2;
    const auto title = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("text " + std::to_string(middleX) + ' ' +
                           std::to_string(v.plotBottom + line + 10) + ' ' +
                           std::to_string(KVDRAW_CENTER | KVDRAW_TOP) + " \"x\"",
                       0) == 0;
    });
    ASSERT_NE(title, lines.end());
    // The title needs two lines before it: the filled background first, then the box's outline,
    // then the text.
    ASSERT_GE(title - lines.begin(), 2);
    EXPECT_EQ((title - 1)->rfind("rect ", 0), 0u) << "the box is drawn before the title";
    EXPECT_EQ((title - 2)->rfind("fillrect ", 0), 0u) << "on a filled background";
    // The Y title is written turned at x = 2, centred between plotTop and plotBottom.
    EXPECT_NE(std::find_if(written.begin(), written.end(),
                           [&](const RecordedText& t) {
                               return t.text == "y" && t.x == 2 &&
                                      t.y == (v.plotTop + v.plotBottom) / 2 &&
                                      t.options == (KVDRAW_CENTER | KVDRAW_TOP | KVDRAW_ROTATE90);
                           }),
              written.end());
}

// `count` category names: "category 000", "category 001", ...
std::vector<std::optional<std::string>> categoryNames(int count) {
    // "%03d" pads the index to three digits, so the names run from "category 000" to "category
    // 199" for 200 and all have one length.
    std::vector<std::optional<std::string>> names;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "category %03d", i);
        names.emplace_back(name);
    }
    return names;
}

// Gives count values, 0 to count - 1, one for each row of a column that pairs with categoryNames.
std::vector<double> upTo(int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(i);
    }
    return values;
}

// Each case lets the view choose its own margins and then checks that every text stays in the
// window, that no label lies over the plot, that labels overlap neither each other nor the titles,
// and whether any X label was turned.
TEST_F(ScatterView, TitlesStandClearOfTheLabelsAndCrowdedLabelsAreThinnedOrTurned) {
    struct Case {
        const char* name;
        std::vector<KvLoadedColumn> columns;
        int width;
        int height;
        bool turned; // the X labels read upward
    };
    const Case cases[] = {
        {"categories on Y",
         {reals("x", {1, 2, 3}), texts("y", {"Japan", "Europe", "United States of America"})},
         420,
         320,
         false},
        {"long numbers on Y",
         {reals("x", {0, 1}), reals("y", {1234567.5, 9876543.25})},
         420,
         320,
         false},
        {"long numbers on X",
         {reals("x", {1234567.5, 9876543.25}), reals("y", {0, 1})},
         420,
         320,
         false},
        {"200 categories on X",
         {texts("x", categoryNames(200)), reals("y", upTo(200))},
         420,
         320,
         true},
        {"200 categories on Y",
         {reals("x", upTo(200)), texts("y", categoryNames(200))},
         420,
         320,
         false},
        {"200 categories on X, small",
         {texts("x", categoryNames(200)), reals("y", upTo(200))},
         220,
         160,
         true},
        {"three categories on X",
         {texts("x", {"a", "b", "c"}), reals("y", {1, 2, 3})},
         420,
         320,
         false},
    };
    for (const Case& c : cases) {
        TestScatter& v = view(adopt(c.columns), "x", "y", c.width, c.height);
        // The fixed test margins leave no room for labels, so the view's own margins are needed
        // here.
        v.UseOwnMargins();
        std::vector<std::array<int, 4>> titles;
        std::vector<std::array<int, 4>> labels;
        bool turned = false;
        for (const RecordedText& t : recordedTexts(v.Record())) {
            std::array<int, 4> box = screenBox(v, t, v.ViewFont());
            // The box is in window coordinates, and right and bottom lie outside the text, so they
            // may equal the window's width and height.
            EXPECT_TRUE(box[0] >= 0 && box[1] >= 0 && box[2] <= c.width && box[3] <= c.height)
                << c.name << ": \"" << t.text << "\" leaves the window";
            if (t.text == "x" || t.text == "y") {
                // The X title's box has two pixels of room around the text.
                titles.push_back({box[0] - 2, box[1] - 2, box[2] + 2, box[3] + 2});
                continue;
            }
            // The plot's box starts one pixel inside plotLeft and plotTop, so a label may touch
            // the plot's edge line but not reach into it.
            EXPECT_FALSE(overlap(box, {v.plotLeft + 1, v.plotTop + 1, v.plotRight, v.plotBottom}))
                << c.name << ": \"" << t.text << "\" lies over the plot";
            // Only labels can turn the flag on; the Y title is turned in every case and is
            // filtered out above.
            turned = turned || (t.options & KVDRAW_ROTATE90) != 0;
            labels.push_back(box);
        }
        // Exactly two titles, and at least five labels so that the overlap checks are not empty.
        ASSERT_EQ(titles.size(), 2u) << c.name;
        EXPECT_GE(labels.size(), 5u) << c.name;
        EXPECT_EQ(turned, c.turned) << c.name;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            for (const auto& title : titles) {
                EXPECT_FALSE(overlap(labels[i], title)) << c.name << ": label " << i;
            }
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                EXPECT_FALSE(overlap(labels[i], labels[j])) << c.name << ": " << i << ", " << j;
            }
        }
    }
}

// The glyphs of one picture: {x, y, radius}.
std::vector<std::array<int, 3>> stampedGlyphs(TestScatter& v) {
    // Reads the first three numbers of each stamp, x, y and radius, and ignores the style and
    // colour.
    std::vector<std::array<int, 3>> glyphs;
    for (const std::string& line : v.Stamps()) {
        std::array<int, 3> g{};
        std::istringstream(line) >> g[0] >> g[1] >> g[2];
        glyphs.push_back(g);
    }
    return glyphs;
}

// Each case sets the view up differently, then checks that every glyph lies strictly inside the
// plot and that each corner row in view is found by hit testing and by a small selection at its
// own pixel.
TEST_F(ScatterView, PointsAtTheDataLimitsAreDrawnWholeAndFoundWhereTheyAreDrawn) {
    struct Case {
        const char* name;
        std::function<void(TestScatter&, KvTable&)> set;
        int width;
        int height;
    };
    const Case cases[] = {
        {"as loaded", [](TestScatter&, KvTable&) {}, 420, 320},
        {"large points",
         [](TestScatter& v, KvTable&) { v.SetParameter(Scatter::Param_PointSize, 4.0); }, 420, 320},
        {"logarithmic X, root Y",
         [](TestScatter& v, KvTable&) {
             v.SetParameter(Scatter::Param_XTransform, 2);
             v.SetParameter(Scatter::Param_YTransform, 1);
         },
         420, 320},
        {"selected and enlarged",
         [](TestScatter& v, KvTable& t) {
             KvModifyTable(t).SelectAll();
             v.SetParameter(Scatter::Param_HighlightedSize, 3);
         },
         420, 320},
        {"sized by a field",
         [](TestScatter& v, KvTable&) {
             v.BindSlot("GlyphSizeField", "w");
             v.SetParameter(Scatter::Param_PointSize, 3.0);
         },
         420, 320},
        {"jittered",
         [](TestScatter& v, KvTable&) {
             v.Jitter(true, 1000);
             v.Jitter(false, 1000);
         },
         420, 320},
        {"zoomed to the corners' box",
         [](TestScatter& v, KvTable& t) {
             // The view draws once before the selection is made, so zooming to the selection works
             // from a drawn picture, as ZoomToTheSelection also does.
             v.Record();
             KvModifyTable(t).SelectOnly({0, 4});
             v.Command(KvBaseView::CmdZoomToSelection, KvCharStar(), 0, 0);
         },
         420, 320},
        {"a small window", [](TestScatter&, KvTable&) {}, 120, 90},
    };
    for (const Case& c : cases) {
        // Rows 0 to 3 at the corners of the data, row 4 in the middle.
        KvTable* t = adopt({reals("x", {1, 100, 1, 100, 50}), reals("y", {1, 1, 100, 100, 50}),
                            reals("w", {1, 2, 3, 4, 5})});
        TestScatter& v = view(t, "x", "y", c.width, c.height);
        c.set(v, *t);
        const std::vector<std::array<int, 3>> glyphs = stampedGlyphs(v);
        EXPECT_FALSE(glyphs.empty()) << c.name;
        for (const auto& [x, y, r] : glyphs) {
            // The comparison is strict: a glyph whose outer pixel lands on an edge counts as cut.
            EXPECT_TRUE(x - r > v.plotLeft && x + r < v.plotRight && y - r > v.plotTop &&
                        y + r < v.plotBottom)
                << c.name << ": a glyph of radius " << r << " at " << x << ", " << y
                << " is cut by the plot's edge";
        }
        for (const int row : {0, 1, 2, 3}) {
            const KvPoint p = v.Pixel(row);
            // After the zoom, rows outside the visible box have no on-screen pixel to test.
            if (p.x < v.plotLeft || p.x > v.plotRight || p.y < v.plotTop || p.y > v.plotBottom) {
                continue; // zoomed out of view
            }
            EXPECT_EQ(v.ItemAt(p.x, p.y, nullptr, nullptr), row) << c.name;
            // A rectangle one pixel around the row's pixel, in Replace mode, must select that row
            // alone, so selection agrees with where the glyph is drawn.
            v.DoSelect(KvSelector::Rect({p.x - 1.0, p.y - 1.0}, {p.x + 1.0, p.y + 1.0}),
                       KvModifyTable::Replace);
            EXPECT_EQ(selected(*t), (std::vector<int>{row})) << c.name;
        }
    }
}

// ---- Point size, glyphs and colours ----

KvLoadedTable many(int n) {
    // X counts up from 0 and Y repeats 0 to 36, so points spread across the plot; y is copied from
    // x before the loop so it keeps the real type and only its name changes.
    KvLoadedTable t;
    t.rows = n;
    KvLoadedColumn x;
    x.name = "x";
    x.type = KvDatatypeReal;
    KvLoadedColumn y = x;
    y.name = "y";
    for (int i = 0; i < n; ++i) {
        x.reals.push_back(i);
        y.reals.push_back(i % 37);
    }
    t.columns = {std::move(x), std::move(y)};
    return t;
}

TEST_F(ScatterView, ThePointSizeFollowsThePlotAreaAndTheRowCount) {
    KvLoadedTable t = many(999);
    t.name = "many";
    // The table is adopted directly because many returns a ready table with its own name instead
    // of a list of columns.
    TestScatter& v = view(pool.Adopt(std::move(t)));
    v.Record();
    EXPECT_EQ(v.plotRight - v.plotLeft, 400);
    EXPECT_EQ(v.plotBottom - v.plotTop, 300);
    // With 999 rows in 400 x 300 = 120000 pixels: sqrt(120000) is about 346.4, times 0.002 is
    // about 0.69, so 4 + 0.69 - 3 = 1.69, which truncates to 1.
    EXPECT_EQ(v.PointPixels(), 1) << "trunc(4 + 0.002 sqrt(120000) - 3)";
    for (const std::string& s : v.Stamps()) {
        // Every stamp has radius 1, style 0 and the unselected colour, since nothing is selected.
        ASSERT_NE(s.find(" 1 0 " + hex(kUnselected)), std::string::npos) << s;
    }
}

TEST_F(ScatterView, ANegativePixelSizeGivesOnePixelGlyphsAndAQuarterStepPointSize) {
    KvLoadedTable t = many(999);
    t.name = "many";
    KvTable* table = pool.Adopt(std::move(t));
    TestScatter& v = view(table);
    // A point size of 0.1 pushes the computed glyph radius below zero; the view then draws
    // one-pixel glyphs and rewrites the parameter itself.
    v.SetParameter(Scatter::Param_PointSize, 0.1);
    KvModifyTable(*table).Select(5);
    v.SetParameter(Scatter::Param_HighlightedSize, 3);
    const std::vector<std::string> stamps = v.Stamps();
    EXPECT_EQ(v.PointPixels(), 0);
    // Worked through: 3 + 0.5 - 0.69 = 2.81, truncated to 2, times 0.25 gives 0.5, and the stored
    // parameter reads 0.5 too.
    EXPECT_EQ(v.PointSize(), 0.5) << "0.25 trunc(3 + 0.5 - 0.69)";
    EXPECT_EQ(v.GetParameter(Scatter::Param_PointSize), KvVal(0.5));
    ASSERT_EQ(stamps.size(), 999u);
    // The selected row is the only stamp in the selected colour, with radius 0 plus the highlight
    // of 3; every other stamp is radius 0, style 0, unselected.
    EXPECT_EQ(std::count(stamps.begin(), stamps.end(), stamp(v.Pixel(5), 3, 0, kSelected)), 1)
        << "the selected row: radius 0 + Highlighted Size 3";
    for (const std::string& s : stamps) {
        if (s.find(hex(kSelected)) == std::string::npos) {
            ASSERT_NE(s.find(" 0 0 " + hex(kUnselected)), std::string::npos) << s;
        }
    }
}

TEST_F(ScatterView, SelectedRowsTakeTheirColourAndShowUnselectedOffDrawsOnlyThem) {
    KvTable* t = points();
    // Row 3 is both selected and coloured green, which shows that a row's own colour takes the
    // place of the selected colour.
    TestScatter& v = view(t);
    {
        KvModifyTable m(*t);
        m.Select(1);
        m.Select(3);
        m.Color(3, KvColor(0, 128, 0));
    }
    std::vector<std::string> stamps = v.Stamps();
    EXPECT_EQ(stamps.size(), 5u);
    // With five rows the computed radius is 3; a selected row adds the default Highlighted Size of
    // 1, so row 1 is drawn with radius 4.
    EXPECT_EQ(v.PointPixels(), 3);
    EXPECT_NE(std::find(stamps.begin(), stamps.end(), stamp(v.Pixel(1), 4, 0, kSelected)),
              stamps.end());
    EXPECT_NE(std::find(stamps.begin(), stamps.end(), stamp(v.Pixel(0), 3, 0, kUnselected)),
              stamps.end());

    // With Show Unselected off, only the two selected rows are drawn, in row order, and an
    // unselected row no longer answers hit testing.
    v.SetParameter(Scatter::Param_ShowUnselected, 0);
    stamps = v.Stamps();
    EXPECT_EQ(stamps, (std::vector<std::string>{stamp(v.Pixel(1), 4, 0, kSelected),
                                                stamp(v.Pixel(3), 4, 0, KvColor(0, 128, 0))}));
    EXPECT_EQ(v.ItemAt(v.Pixel(0).x, v.Pixel(0).y, nullptr, nullptr), -1);
}

TEST_F(ScatterView, GlyphsAreClippedToThePlotAndDrawnInTheWindow) {
    KvTable* t = points();
    TestScatter& v = view(t);
    KvModifyTable(*t).Select(1);
    v.SetParameter(Scatter::Param_PointSize, 5.0);
    // Pumping messages lets the window paint, so the backend's pixels hold the picture; pixels
    // read back are opaque, hence the 0xFF000000 alpha bits.
    PumpPendingMessages();
    const KvPoint selectedRow = v.Pixel(1);
    EXPECT_EQ(backend.Pixel(v.WindowHandle(), selectedRow.x, selectedRow.y),
              0xFF000000u | kSelected.Rgb());
    // Panned so that the row at (90, 90), near the top right corner, sits on the plot's edge.
    v.SetParameter(KvBaseView::Param_PanX, static_cast<double>(v.Pixel(2).x - v.plotRight));
    PumpPendingMessages();
    const KvPoint edge = v.Pixel(2);
    // The glyph reaches more than three pixels past plotRight, so the pixel read outside the plot
    // would be glyph colour if drawing were not clipped.
    ASSERT_GT(edge.x + v.PointPixels(), v.plotRight + 3);
    // Inside the edge the glyph's colour shows; three pixels outside only the background does.
    EXPECT_EQ(backend.Pixel(v.WindowHandle(), v.plotRight - 2, edge.y),
              0xFF000000u | kUnselected.Rgb());
    const KvColor background = KvWindow::ResourceColor(KvResource::KVCOLOR_BACKGROUND);
    EXPECT_EQ(backend.Pixel(v.WindowHandle(), v.plotRight + 3, edge.y),
              0xFF000000u | background.Rgb())
        << "nothing outside the plot";

    const std::vector<std::string> lines = v.Record();
    // The clip's literal numbers follow from the fixed test margins; it must be recorded before
    // the first stamp.
    const auto clip = std::find(lines.begin(), lines.end(), "clip 11 11 399 299");
    const auto firstStamp = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("stamp", 0) == 0; });
    EXPECT_LT(clip, firstStamp) << "every glyph is drawn inside the plot's clip";
}

TEST_F(ScatterView, AVectorPictureHoldsManyPointsAsOneImageAndFewAsShapes) {
    // grid places n points on a grid 300 wide, one row of the grid after another, so every point
    // has its own pixel.
    const auto grid = [&](int n) {
        std::vector<double> xs;
        std::vector<double> ys;
        for (int i = 0; i < n; ++i) {
            xs.push_back(i % 300);
            ys.push_back(i / 300);
        }
        return adopt({reals("x", xs), reals("y", ys)});
    };
    // Records one picture on a vector or a pixel canvas and counts stamps, images that cover the
    // whole window, and texts.
    const auto record = [](TestScatter& v, bool vector) {
        v.SetProgressive(false);
        KvRecordingCanvas canvas(v.Width(), v.Height(), vector);
        v.BeginDraw(canvas);
        v.DrawView(RECT{0, 0, v.Width(), v.Height()});
        v.EndDraw();
        int stamps = 0;
        int images = 0;
        int texts = 0;
        for (const std::string& line : canvas.Lines()) {
            stamps += line.rfind("stamp ", 0) == 0 ? 1 : 0;
            images += line.rfind("blendimage 0 0 " + std::to_string(v.Width()) + ' ' +
                                     std::to_string(v.Height()),
                                 0) == 0
                          ? 1
                          : 0;
            texts += line.rfind("text ", 0) == 0 ? 1 : 0;
        }
        return std::array<int, 3>{stamps, images, texts};
    };
    // kMaxVectorPoints is the largest number of drawn points still recorded as separate shapes on
    // a vector canvas.
    const int limit = Scatter::kMaxVectorPoints;
    TestScatter& few = view(grid(limit));
    EXPECT_EQ(record(few, true)[0], limit);
    EXPECT_EQ(record(few, true)[1], 0);
    TestScatter& many = view(grid(limit + 1));
    // One point over the limit turns all points into a single window-sized image, while labels and
    // titles remain texts.
    const std::array<int, 3> vector = record(many, true);
    EXPECT_EQ(vector[0], 0) << "no point is a shape of its own";
    EXPECT_EQ(vector[1], 1) << "the points are one picture the size of the window";
    EXPECT_GT(vector[2], 4) << "labels and titles stay texts";
    EXPECT_EQ(record(many, false)[0], limit + 1) << "pictures of pixels stamp every point";
    // Hiding unselected rows and selecting three leaves three points drawn, so the vector picture
    // goes back to shapes even though the table holds more rows than the limit.
    many.SetParameter(Scatter::Param_ShowUnselected, 0);
    KvModifyTable(*many.Table()).SelectOnly({0, 1, 2});
    EXPECT_EQ(record(many, true)[0], 3) << "what counts is the points drawn";

    // The files: small with the image, and the points of a few rows as shapes.
    const std::string folder = testing::TempDir();
    // Both views are reset to the same state and written as SVG and as PDF; an embedded image must
    // appear only for the view over the limit, and that file must stay below 400000 bytes.
    for (const char* extension : {".svg", ".pdf"}) {
        for (TestScatter* v : {&few, &many}) {
            KvModifyTable(*v->Table()).SelectNone();
            v->SetParameter(Scatter::Param_ShowUnselected, 1);
            const std::string path = folder + "orrel-vector-points" + extension;
            KvPicture::WriteFile(path, *v, v->Width(), v->Height(), [v](KvWindow&) {
                v->DrawView(RECT{0, 0, v->Width(), v->Height()});
            });
            std::ostringstream read;
            // The file is read whole in binary so the search for the image marker sees the bytes
            // as written.
            read << std::ifstream(path, std::ios::binary).rdbuf();
            const std::string bytes = read.str();
            const bool image =
                bytes.find(std::string(extension) == ".svg" ? "<image" : "/Subtype /Image") !=
                std::string::npos;
            EXPECT_EQ(image, v == &many) << extension;
            if (v == &many) {
                EXPECT_LT(bytes.size(), 400000u) << extension;
            }
            std::remove(path.c_str());
        }
    }
}

TEST_F(ScatterView, GlyphSizeAndStyleFields) {
    // Integers and texts give glyph styles by the rank of each distinct value: for n, 3 gets 0, 5
    // gets 1 and 9 gets 2, and the missing INT_MIN also gets 0; for s, "a" gets 0, "b" 1, "c" 2
    // and the missing text 0.
    KvTable* t = adopt({reals("x", {10, 50, 90, 20, 80}), reals("y", {10, 50, 90, 80, 20}),
                        reals("w", {1, 2, 3, kMissing, 3}), integers("n", {5, INT_MIN, 3, 5, 9}),
                        texts("s", {"b", "a", std::nullopt, "b", "c"})});
    TestScatter& v = view(t);
    v.BindSlot("GlyphStyleField", "n");
    ASSERT_NE(v.StyleIndexes(), nullptr);
    std::vector<int> styles(v.StyleIndexes()->Data(), v.StyleIndexes()->Data() + 5);
    EXPECT_EQ(styles, (std::vector<int>{1, 0, 0, 1, 2})) << "ranks of the integers; missing: 0";
    EXPECT_EQ(v.GlyphStyleName().View(), "n");
    v.BindSlot("GlyphStyleField", "s");
    styles.assign(v.StyleIndexes()->Data(), v.StyleIndexes()->Data() + 5);
    EXPECT_EQ(styles, (std::vector<int>{1, 0, 0, 1, 2})) << "ranks of the texts; missing: 0";
    // Row 4's text "c" has rank 2, and the stamp carries that style.
    EXPECT_EQ(v.Stamps()[4], stamp(v.Pixel(4), 3, 2, kUnselected));
    // An empty name unbinds the slot, which clears the style indexes and the slot's name.
    v.BindSlot("GlyphStyleField", "");
    EXPECT_EQ(v.StyleIndexes(), nullptr);
    EXPECT_EQ(v.GlyphStyleName().View(), "");

    // The missing value in w is left out, so the size range runs from 1 to 3; row 2 has the
    // largest size, 3, and is drawn at the full radius 3.
    v.BindSlot("GlyphSizeField", "w");
    EXPECT_EQ(v.Glyphs().SizeLow(), 1);
    EXPECT_EQ(v.Glyphs().SizeHigh(), 3);
    EXPECT_EQ(v.Stamps()[2], stamp(v.Pixel(2), 3, 0, kUnselected)) << "the largest base size";
    // Unbinding the size slot resets the range to 0 and 0 and the scale to 1.
    v.BindSlot("GlyphSizeField", "");
    EXPECT_EQ(v.Glyphs().SizeLow(), 0);
    EXPECT_EQ(v.Glyphs().SizeHigh(), 0);
    EXPECT_EQ(v.Glyphs().SizeScale(), 1.0);
}

TEST_F(ScatterView, SlotsRefuseFieldsOfOtherTypesAndKeepTheirBinding) {
    KvTable* t =
        adopt({reals("x", {1, 2}), reals("y", {1, 2}), reals("w", {1, 2}), texts("s", {"a", "b"})});
    TestScatter& v = view(t);
    // A refused binding throws KvError and leaves the previous binding in place, so after the
    // failed attempt with a text field the size slot still names w.
    v.BindSlot("GlyphSizeField", "w");
    EXPECT_THROW(v.BindSlot("GlyphSizeField", "s"), KvError);
    EXPECT_EQ(v.GlyphSizeName().View(), "w");
    EXPECT_THROW(v.BindSlot("GlyphStyleField", "w"), KvError);
    EXPECT_EQ(v.GlyphStyleField(), nullptr);
    EXPECT_NO_THROW(v.BindSlot("Label", "s")) << "the label slot takes a string field";
    EXPECT_EQ(v.SlotField(2), t->FindField("s"));

    // A slot the view did not define itself gets index 3, after the view's three; binding to it is
    // refused with the code "Slot" and a message that names that index.
    const int other = v.DefineSlot("Other", "", t, 0, 0);
    try {
        v.BindSlot(other, t->FindField("w"));
        FAIL() << "an unknown slot is refused";
    } catch (const KvError& e) {
        EXPECT_EQ(e.Code(), "Slot");
        EXPECT_NE(std::string(e.what()).find("AcceptSlot passed slot 3"), std::string::npos);
    }
    EXPECT_EQ(v.SlotField(other), nullptr);
}

TEST_F(ScatterView, TheFocusRowIsOutlinedAndLabelled) {
    KvTable* t = points();
    TestScatter& v = view(t);
    // Focus is a row state of its own, separate from selection.
    KvModifyTable(*t).Focus(1);
    const std::vector<std::string> lines = v.Record();
    const KvPoint p = v.Pixel(1);
    const KvColor outline = KvWindow::ResourceColor(KvResource::KVCOLOR_OVERLAY);
    // The focus row gets a ring in the overlay colour with radius 5, the row's radius of 3 plus 2,
    // recorded directly before the row's own glyph, and a label with its values, "(50,50)".
    const auto ring = std::find(lines.begin(), lines.end(), "stamp " + stamp(p, 5, 0, outline));
    ASSERT_NE(ring, lines.end());
    EXPECT_EQ(*(ring + 1), "stamp " + stamp(p, 3, 0, kUnselected));
    EXPECT_NE(std::find_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("\"(50,50)\"") != std::string::npos; }),
              lines.end());
}

TEST_F(ScatterView, AnEnormousPointSizeDrawsTheFocusGlyphAtTheLargestRadius) {
    KvTable* t = adopt({reals("x", {10, 50}), reals("y", {10, 50}), reals("w", {1, 2})});
    // A window of 19 x 19 leaves a plot of no area: no data drawing settles PointSize.
    TestScatter& v = view(t, "x", "y", 19, 19);
    v.BindSlot("GlyphSizeField", "w");
    // Point size 1e300 would overflow any pixel radius; the focus glyph is held to 40 device
    // units, plus 2 for its ring.
    v.SetParameter(Scatter::Param_PointSize, 1e300);
    KvModifyTable(*t).Focus(1);
    const KvColor outline = KvWindow::ResourceColor(KvResource::KVCOLOR_OVERLAY);
    const std::vector<std::string> lines = v.Record();
    // Only the focus row's two stamps appear; the other row is not drawn in a plot of no area.
    EXPECT_TRUE(v.Stamps().size() == 2u) << "only the focus row and its ring";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "stamp " + stamp(v.Pixel(1), 42, 0, outline)),
              lines.end())
        << "40 device units and the ring's 2";
    // The opposite extreme, -1e300, gives a one-pixel glyph, radius 0.
    v.SetParameter(Scatter::Param_PointSize, -1e300);
    const std::vector<std::string> small = v.Stamps();
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[1], stamp(v.Pixel(1), 0, 0, kUnselected)) << "one pixel";
}

// ---- Jitter ----

TEST_F(ScatterView, JitterAddsUpAndUnjitterDropsIt) {
    KvTable* t = points();
    TestScatter& v = view(t);
    const KvPoint before = v.Pixel(1);
    // The third argument is the spread; 1 is below the minimum of 2, so no offsets are made, the
    // count stays 0, and the pixel does not move.
    v.Command(Scatter::CmdJitterX, KvCharStar(), 1, 0);
    EXPECT_EQ(v.XJitters(), 0) << "a spread below 2 does nothing";
    EXPECT_EQ(v.Jitters(true), nullptr);
    EXPECT_EQ(v.Pixel(1).x, before.x);

    // A spread of 0 makes a jitter all the same; two commands give a count of 2, which the
    // XJitters parameter also reports.
    v.Command(Scatter::CmdJitterX, KvCharStar(), 0, 0);
    v.Command(Scatter::CmdJitterX, KvCharStar(), 0, 0);
    EXPECT_EQ(v.XJitters(), 2);
    EXPECT_EQ(v.GetParameter(Scatter::Param_XJitters), KvVal(2));
    EXPECT_EQ(v.YJitters(), 0);
    ASSERT_NE(v.Jitters(true), nullptr);
    for (int i = 0; i < 5; ++i) {
        // Each row's X offset stays within 1000 in absolute value.
        EXPECT_LE(std::abs(v.Jitters(true)->Data()[i]), 1000);
        EXPECT_LE(std::abs(v.Pixel(i).y - v.Pixel(i).y), 0);
    }
    const KvPoint moved = v.Pixel(1);
    // The jitter moves the row's pixel by at most ten pixels in X.
    EXPECT_LE(std::abs(moved.x - before.x), 10);
    // The offsets go into the pixel positions hit testing uses, so the row is found at its
    // jittered place.
    EXPECT_EQ(v.ItemAt(moved.x, moved.y, nullptr, nullptr), 1) << "hit testing sees the jitter";

    // Unjittering X drops all the X offsets and puts the row back on its first pixel.
    v.Command(Scatter::CmdUnjitterX, KvCharStar(), 0, 0);
    EXPECT_EQ(v.XJitters(), 0);
    EXPECT_EQ(v.Jitters(true), nullptr);
    EXPECT_EQ(v.Pixel(1).x, before.x);

    // The command for both axes adds one jitter to each with the given spread, and its counterpart
    // removes both.
    v.Command(Scatter::CmdJitter, KvCharStar(), 500, 0);
    EXPECT_EQ(v.XJitters(), 1);
    EXPECT_EQ(v.YJitters(), 1);
    v.Command(Scatter::CmdUnjitter, KvCharStar(), 0, 0);
    EXPECT_EQ(v.XJitters() + v.YJitters(), 0);
}

TEST_F(ScatterView, SettingAJitterCountJittersAfresh) {
    TestScatter& v = view(points());
    // Setting the count to 3 after 2 gives 3 and not 5: the offsets are made again from nothing
    // for the new count.
    v.SetParameter(Scatter::Param_YJitters, 2);
    EXPECT_EQ(v.YJitters(), 2);
    v.SetParameter(Scatter::Param_YJitters, 3);
    EXPECT_EQ(v.YJitters(), 3);
    ASSERT_NE(v.Jitters(false), nullptr);
    // A count of 0 removes the offsets, and a value that is not a number is refused with KvError.
    v.SetParameter(Scatter::Param_YJitters, 0);
    EXPECT_EQ(v.Jitters(false), nullptr);
    EXPECT_THROW(v.SetParameter(Scatter::Param_YJitters, "many"), KvError);
}

// The test works the offsets out in 64 bits with the same rand() sequence the view uses, and
// checks that a huge spread, a device factor near zero and a negative spread each give the
// expected offsets or none at all.
TEST_F(ScatterView, JitterOfAWideSpreadOrATinyDeviceFactorStaysCentredAndSaturates) {
    struct Case {
        int spread;
        double factor;
        int jitters;
    };
    const Case cases[] = {{INT_MAX, 1.0, 3}, {1000, 1e-9, 2}, {-5, 1.0, 1}};
    for (const Case& c : cases) {
        TestScatter& v = view(points());
        // The device factor divides each offset; 1e-9 makes the quotient vastly larger than an
        // int, so the sum saturates.
        v.SetDeviceFactor(true, c.factor);
        constexpr unsigned kSeed = 20240611;
        // The offsets rand() gives with this seed, added up as 64-bit numbers and kept
        // within an int.
        std::srand(kSeed);
        // A spread above RAND_MAX is cut to RAND_MAX; a spread below 2 makes no offsets, which the
        // loop condition mirrors.
        const std::int64_t s = std::min<std::int64_t>(c.spread, RAND_MAX);
        std::vector<double> expected(5, 0.0);
        for (int jitter = 0; jitter < c.jitters && s >= 2; ++jitter) {
            for (double& offset : expected) {
                // Each offset is the mean of three values in [0, s) minus s / 2, which keeps it
                // centred on zero; rows are visited in order with three draws each, the order the
                // view is expected to follow.
                const std::int64_t j =
                    (std::rand() % s + std::rand() % s + std::rand() % s) / 3 - s / 2;
                // Offsets accumulate over the jitters and are clamped to the int range at each
                // step.
                offset = std::clamp(offset + std::trunc(static_cast<double>(j) / c.factor),
                                    double{INT_MIN}, double{INT_MAX});
            }
        }
        // Seeding again replays the same sequence for the view's commands.
        std::srand(kSeed);
        for (int jitter = 0; jitter < c.jitters; ++jitter) {
            v.Command(Scatter::CmdJitterX, KvCharStar(), c.spread, 0);
        }
        if (s < 2) {
            EXPECT_EQ(v.Jitters(true), nullptr) << "a negative spread does nothing";
            continue;
        }
        ASSERT_NE(v.Jitters(true), nullptr);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(v.Jitters(true)->Data()[i],
                      static_cast<int>(expected[static_cast<std::size_t>(i)]))
                << "spread " << c.spread << " factor " << c.factor << " row " << i;
        }
        int px = 0;
        int py = 0;
        // Even saturated offsets leave the row with a pixel, and the view can still draw the whole
        // picture.
        EXPECT_TRUE(v.PixelOf(1, px, py));
        v.Record();
    }
}

// ---- Trends ----

TEST_F(ScatterView, TheLinearTrendOfAllAndOfSelectedRows) {
    // Y = 2X + 1 exactly, so the fitted line is known.
    KvTable* t = adopt({reals("x", {1, 2, 3, 4, 5}), reals("y", {3, 5, 7, 9, 11})});
    TestScatter& v = view(t);
    v.SetParameter(Scatter::Param_Trend, 1);
    // A linear trend is two points, at the ends of the transformed X range.
    ASSERT_EQ(v.TrendX().count, 2);
    EXPECT_DOUBLE_EQ(v.TrendX()[0], v.TXMin());
    EXPECT_DOUBLE_EQ(v.TrendY()[0], 2 * v.TXMin() + 1);
    EXPECT_DOUBLE_EQ(v.TrendY()[1], 2 * v.TXMax() + 1);
    // With no row selected, the selected trend still holds two points, whose second Y is the
    // bottom of the range, so the line has no length.
    EXPECT_EQ(v.SelTrendX().count, 2);
    EXPECT_EQ(v.SelTrendY()[1], v.TYMin()) << "nothing selected: a curve of no length";

    // A single selected row cannot set a slope, so the second point stays at TXMin.
    KvModifyTable(*t).Select(2);
    EXPECT_EQ(v.SelTrendX()[1], v.TXMin()) << "one selected row has no line";
    // Rows 2 and 4, (3, 7) and (5, 11), lie on the same line, and the selected trend is fitted
    // again as soon as the selection changes.
    KvModifyTable(*t).Select(4);
    EXPECT_DOUBLE_EQ(v.SelTrendY()[1], 2 * v.TXMax() + 1) << "recomputed on selection";

    const std::vector<std::string> lines = v.Record();
    // The drawn line starts at the pixel of the first trend point, so the trend is drawn through
    // the same mapping as the glyphs.
    const std::string expected = "line " + std::to_string(v.XPixel(v.TrendX()[0])) + ' ' +
                                 std::to_string(v.YPixel(v.TrendY()[0]));
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(expected, 0) == 0; }),
              lines.end());
}

TEST_F(ScatterView, TheLocalTrendAgreesWithTheFullScan) {
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 0; i < 400; ++i) {
        // Every seventh X is missing, and the others scatter over 0 to 100 in an order unrelated
        // to the row index, so the local fit cannot rely on sorted input.
        x.push_back(i % 7 == 0 ? kMissing : std::fmod(i * 37.0, 101.0));
        y.push_back(std::sin(i * 0.1) * 10 + i * 0.05);
    }
    KvTable* t = adopt({reals("x", x), reals("y", y)});
    TestScatter& v = view(t);
    v.SetParameter(Scatter::Param_TrendSmooth, 0.5);
    v.SetParameter(Scatter::Param_Trend, 2);

    // The rows without X are dropped here as the view drops them, so the full scan sees the same
    // data.
    std::vector<double> tx;
    std::vector<double> ty;
    for (int i = 0; i < 400; ++i) {
        if (x[static_cast<std::size_t>(i)] != kMissing) {
            tx.push_back(x[static_cast<std::size_t>(i)]);
            ty.push_back(y[static_cast<std::size_t>(i)]);
        }
    }
    // The spread, bandwidth and full-scan fit are computed over the view's transformed range; the
    // view's own fit must give exactly the same X values and Y values within 1e-9.
    const double spread = KvScatterTrend::LocalSpread(tx, v.TXMin(), v.TXMax());
    const double h = KvScatterTrend::Bandwidth(0.5, spread, static_cast<int>(tx.size()));
    KvAutoVector<double> cx;
    KvAutoVector<double> cy;
    KvScatterTrend::LocalFitByScan(tx, ty, h, v.TXMin(), v.TXMax(), cx, cy);
    ASSERT_EQ(v.TrendX().count, cx.count);
    ASSERT_GT(cx.count, 50);
    for (int i = 0; i < cx.count; ++i) {
        EXPECT_EQ(v.TrendX()[i], cx[i]);
        EXPECT_NEAR(v.TrendY()[i], cy[i], 1e-9);
    }
    // With no selected row the selected trend holds one point, a corner of the range.
    EXPECT_EQ(v.SelTrendX().count, 1) << "no selected row: the range's corner";
}

TEST_F(ScatterView, DetailTrendsGroupEqualX) {
    // Grouping by equal X, the means are X = 1: (4 + 2) / 2 = 3, X = 2: (5 + 9) / 2 = 7, X = 3: 1.
    KvTable* t = adopt({reals("x", {1, 2, 1, 3, 2}), reals("y", {4, 5, 2, 1, 9})});
    TestScatter& v = view(t);
    v.SetParameter(Scatter::Param_Trend, 4);
    ASSERT_EQ(v.TrendY().count, 3);
    EXPECT_EQ(v.TrendY()[0], 3);
    EXPECT_EQ(v.TrendY()[1], 7);
    EXPECT_EQ(v.TrendY()[2], 1);
    // With only row 1 selected, the selected trend has one group, X = 2, with Y = 5.
    KvModifyTable(*t).Select(1);
    ASSERT_EQ(v.SelTrendY().count, 1);
    EXPECT_EQ(v.SelTrendY()[0], 5);
    // Trend 0 turns trends off and empties the trend curve.
    v.SetParameter(Scatter::Param_Trend, 0);
    EXPECT_EQ(v.TrendX().count, 0);
}

// ---- Pointing and selection ----

TEST_F(ScatterView, HitTestingFindsTheNearestRowWithinTwentyPixels) {
    // Rows 1 and 2 share a position and so share a pixel.
    KvTable* t = adopt({reals("x", {10, 50, 50, 90}), reals("y", {10, 50, 50, 90})});
    TestScatter& v = view(t);
    const KvPoint p = v.Pixel(1);
    int count = 0;
    std::vector<int> rows;
    // Both rows lie under the pointer: count and rows report them, latest drawn first, and the one
    // returned is row 2.
    EXPECT_EQ(v.ItemAt(p.x, p.y, &count, &rows), 2) << "a tie goes to the row drawn last";
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rows, (std::vector<int>{2, 1}));
    // Nineteen pixels away the nearest row is still returned, but no row lies under the pointer,
    // so count is 0 and the list is empty.
    EXPECT_EQ(v.ItemAt(p.x + 19, p.y, &count, &rows), 2);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(v.ItemAt(p.x + 20, p.y, nullptr, nullptr), -1) << "20 pixels is too far";
    // A pointer outside the plot finds nothing, even when a row is near.
    EXPECT_EQ(v.ItemAt(v.plotLeft - 1, p.y, nullptr, nullptr), -1) << "outside the plot";
    KvModifyTable(*t).Delete(2);
    // After row 2 is deleted, row 1 takes its place under the pointer.
    EXPECT_EQ(v.ItemAt(p.x, p.y, nullptr, nullptr), 1);
}

TEST_F(ScatterView, SelectingByAreaUsesTheGlyphsOnceDrawn) {
    KvTable* t = points();
    TestScatter& v = view(t);
    const KvPoint p = v.Pixel(1);
    // A rectangle two to four pixels right of row 1's pixel touches the glyph only once the glyph
    // has a radius.
    const KvSelector beside = KvSelector::Rect({p.x + 2.0, p.y - 1.0}, {p.x + 4.0, p.y + 1.0});
    v.DoSelect(beside, KvModifyTable::Replace);
    // Before any drawing the view has no glyph size, so a row counts as a single point and the
    // rectangle misses it.
    EXPECT_TRUE(selected(*t).empty()) << "before drawing a row is a point";
    v.Record();
    ASSERT_EQ(v.PointPixels(), 3);
    v.DoSelect(beside, KvModifyTable::Replace);
    // After drawing the radius is 3, which reaches two pixels to the side.
    EXPECT_EQ(selected(*t), (std::vector<int>{1})) << "a glyph of radius 3 reaches it";
    // A rectangle over the whole window takes all five rows.
    v.DoSelect(KvSelector::Rect({0, 0}, {420, 320}), KvModifyTable::Replace);
    EXPECT_EQ(selected(*t).size(), 5u);

    KvModifyTable(*t).SelectOnly({0});
    v.SetParameter(Scatter::Param_ShowUnselected, 0);
    // In Add mode with unselected rows hidden, the hidden rows are not added, so only row 0 stays
    // selected.
    v.DoSelect(KvSelector::Rect({0, 0}, {420, 320}), KvModifyTable::Add);
    EXPECT_EQ(selected(*t), (std::vector<int>{0})) << "hidden unselected rows are not taken";
}

TEST_F(ScatterView, MarkingAnAreaOverRawColumnsAgreesWithAskingRowByRow) {
    // Random rows, some missing or outside the logarithm's domain, some deleted or selected.
    std::vector<double> xs;
    std::vector<double> ys;
    // A fixed linear congruential sequence makes the data the same on every run; each value is
    // (seed >> 8) % 2000 / 10 - 20, so it lies between -20 and 179.9, and the negative ones fall
    // outside the logarithm's domain.
    unsigned seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 2000) / 10.0 - 20.0;
    };
    for (int i = 0; i < 30000; ++i) {
        // Every 97th X is missing; every 13th row is deleted and every 7th from row 5 is selected,
        // so all kinds of row state are present.
        xs.push_back(i % 97 == 0 ? kMissing : next());
        ys.push_back(next());
    }
    KvTable* t = adopt({reals("x", xs), reals("y", ys)});
    {
        KvModifyTable modify(*t);
        for (int i = 0; i < t->Length(); i += 13) {
            modify.Delete(i);
        }
        for (int i = 5; i < t->Length(); i += 7) {
            modify.Select(i);
        }
    }
    TestScatter& v = view(t);
    // Three shapes, plus two with the extra flag set, each given in window pixels.
    const std::vector<KvSelector> selectors = {
        KvSelector::Rect({50, 40}, {300, 200}),
        KvSelector::Round({200, 150}, {260, 190}),
        KvSelector::Poly({{20, 20}, {400, 60}, {150, 300}, {60, 200}}),
        KvSelector::Rect({100, 100}, {124, 124}, true),
        KvSelector::Round({300, 100}, {312, 100}, true),
    };
    struct Setting {
        const char* name;
        std::function<void()> apply;
    };
    // The settings are applied one after another and never undone, so each one adds to those
    // before it.
    const Setting settings[] = {
        {"as drawn first", [] {}},
        {"large glyphs", [&] { v.SetParameter(Scatter::Param_PointSize, 6.0); }},
        {"jittered",
         [&] {
             v.Jitter(true, 1000);
             v.Jitter(false, 1000);
         }},
        {"logarithm", [&] { v.SetParameter(Scatter::Param_XTransform, 2); }},
        {"zoomed", [&] { v.SetParameter(KvBaseView::Param_ZoomX, 3.0); }},
        {"selected only", [&] { v.SetParameter(Scatter::Param_ShowUnselected, 0); }},
    };
    for (const Setting& setting : settings) {
        setting.apply();
        // The view draws before comparing because selection uses the glyph sizes of the last
        // drawing.
        v.Record();
        int inside = 0;
        for (std::size_t k = 0; k < selectors.size(); ++k) {
            // MarkInSelector sets one byte per row; it is compared with asking ItemInSelector row
            // by row, where rows whose High() state is 0 count as outside without being asked.
            std::vector<unsigned char> fast(static_cast<std::size_t>(t->Length()));
            v.MarkInSelector(selectors[k], fast);
            int differing = 0;
            for (int row = 0; row < t->Length(); ++row) {
                const int state = t->High()[row];
                const bool slow = state != 0 && v.ItemInSelector(*t, row, state, selectors[k]);
                differing += slow != (fast[static_cast<std::size_t>(row)] != 0);
                inside += slow;
            }
            EXPECT_EQ(differing, 0) << setting.name << ", selector " << k;
        }
        // At least one row inside some selector keeps the comparison from passing on empty results
        // alone.
        EXPECT_GT(inside, 0) << setting.name;
    }
}

TEST_F(ScatterView, TheWindowShowsTheWholePictureAfterEveryChangeThatMovesGlyphs) {
    KvTable* t = points();
    TestScatter& v = view(t);
    // After each change the window's pixels must match a picture rendered afresh from the view,
    // and every glyph must sit at a pixel that PixelOf gives for some row not in state 0.
    const auto expectPicture = [&](const char* when) {
        // Pumping lets the window repaint after the change before its pixels are read.
        PumpPendingMessages();
        v.SetProgressive(false);
        const KvImage expected = KvPicture::Render(v, 420, 320, [&](KvWindow&) {
            v.DrawView(RECT{0, 0, 420, 320});
        });
        int differing = 0;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 420; ++x) {
                differing += backend.Pixel(v.WindowHandle(), x, y) != expected.Pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << when;
        // And every glyph is where the row is, as worked out afresh for the row alone.
        std::vector<std::string> where;
        for (int row = 0; row < t->Length(); ++row) {
            if (t->High()[row] != 0) {
                const KvPoint p = v.Pixel(row);
                where.push_back(std::to_string(p.x) + ' ' + std::to_string(p.y) + ' ');
            }
        }
        const std::vector<std::string> stamps = v.Stamps();
        EXPECT_FALSE(stamps.empty()) << when;
        for (const std::string& stamp : stamps) {
            EXPECT_TRUE(std::any_of(where.begin(), where.end(),
                                    [&](const std::string& w) { return stamp.rfind(w, 0) == 0; }))
                << when << ": a glyph at " << stamp;
        }
    };
    // The changes below accumulate: each picture is checked on top of all the changes before it.
    v.SetProgressive(false);
    expectPicture("first");
    KvModifyTable(*t).SelectOnly({1, 3});
    expectPicture("selected");
    v.Jitter(true, 1000);
    expectPicture("jittered");
    v.SetParameter(Scatter::Param_YTransform, 1);
    expectPicture("root of Y");
    v.SetParameter(Scatter::Param_PointSize, 3.0);
    expectPicture("larger points");
    v.SetParameter(Scatter::Param_HighlightedSize, 3);
    expectPicture("larger highlight");
    v.SetParameter(KvBaseView::Param_PanX, 40.0);
    expectPicture("panned");
    v.Unjitter(true);
    expectPicture("unjittered");
    KvModifyTable(*t).Color(1, KvColor(0, 200, 0));
    expectPicture("coloured");
    KvModifyTable(*t).Delete(3);
    expectPicture("deleted");
}

TEST_F(ScatterView, LocateRecordsThePointerInDataUnits) {
    KvTable* t = points();
    TestScatter& v = view(t);
    const KvPoint p = v.Pixel(1);
    // Locating over row 1's pixel gives a cursor within about one pixel's worth of data units of
    // (50, 50).
    EXPECT_TRUE(v.Locate(p.x, p.y));
    EXPECT_NEAR(v.CursorX(), 50, 0.25);
    EXPECT_NEAR(v.CursorY(), 50, 0.3);
    const std::vector<std::string> lines = v.Record();
    // The X cursor's tick runs from plotBottom + 3 to plotBottom + 6 at the pointer's X, and the Y
    // cursor's tick from plotLeft - 3 to plotLeft - 6 at its Y.
    const std::string tick = "line " + std::to_string(p.x) + ' ' +
                             std::to_string(v.plotBottom + 3) + ' ' + std::to_string(p.x) + ' ' +
                             std::to_string(v.plotBottom + 6);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(tick, 0) == 0; }),
              lines.end());
    // Both readouts: the X value under the plot, the Y value left of it, each outlined (drawn
    // nine times) and then once more in the label colour.
    const std::string yTick = "line " + std::to_string(v.plotLeft - 3) + ' ' + std::to_string(p.y) +
                              ' ' + std::to_string(v.plotLeft - 6) + ' ' + std::to_string(p.y);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(yTick, 0) == 0; }),
              lines.end());
    int xReadouts = 0;
    int yReadouts = 0;
    for (const RecordedText& text : recordedTexts(lines)) {
        // A readout is matched within a pixel of its expected anchor; each of its nine drawings
        // must show the cursor's value within 0.01.
        if (std::abs(text.y - (v.plotBottom + 7)) <= 1 &&
            text.options == (KVDRAW_LEFT | KVDRAW_TOP)) {
            EXPECT_NEAR(std::stod(text.text), v.CursorX(), 0.01) << text.text;
            ++xReadouts;
        }
        if (std::abs(text.x - (v.plotLeft - 8)) <= 1 && std::abs(text.y - p.y) <= 1 &&
            text.options == (KVDRAW_RIGHT | KVDRAW_MIDDLE)) {
            EXPECT_NEAR(std::stod(text.text), v.CursorY(), 0.01) << text.text;
            ++yReadouts;
        }
    }
    EXPECT_EQ(xReadouts, 9);
    EXPECT_EQ(yReadouts, 9);

    // Left of the plot there is no X readout, but the Y value is still taken and Locate succeeds.
    EXPECT_TRUE(v.Locate(v.plotLeft - 3, p.y));
    EXPECT_EQ(v.CursorX(), kMissing);
    EXPECT_NEAR(v.CursorY(), 50, 0.3);
    // At (2, 2), outside the plot in both directions, Locate fails and both readouts are cleared.
    EXPECT_FALSE(v.Locate(2, 2));
    EXPECT_EQ(v.CursorY(), kMissing);

    v.SetParameter(Scatter::Param_XTransform, 2);
    // XPixel takes the transformed value, log10(40); the readout converts back, giving about 40.
    v.Locate(v.XPixel(std::log10(40.0)), p.y);
    EXPECT_NEAR(v.CursorX(), 40, 0.5) << "back in data units";

    KvTable* named = adopt({texts("x", {"a", "b"}), reals("y", {1, 2})});
    TestScatter& c = view(named);
    // A text field has no numeric value to read out, so CursorX stays missing.
    EXPECT_TRUE(c.Locate(100, 100));
    EXPECT_EQ(c.CursorX(), kMissing) << "a string field has no readout";
}

TEST_F(ScatterView, ZoomToTheSelection) {
    KvTable* t = points();
    TestScatter& v = view(t);
    // Rows 0 (10, 10) and 3 (20, 80) span 10 in X and 70 in Y, so the zoom narrows X a great deal
    // and Y somewhat.
    KvModifyTable(*t).SelectOnly({0, 3});
    // Drawing first gives the zoom a glyph size to leave room for.
    v.Record();
    v.Command(KvBaseView::CmdZoomToSelection, KvCharStar(), 0, 0);
    EXPECT_GT(v.ZoomXScale(), 1.0);
    v.Record();
    // The selection's box fills the plot, with room for its glyphs at the edges.
    EXPECT_LT(v.XAxis().VisibleLow(), 10);
    EXPECT_GT(v.XAxis().VisibleLow(), 9);
    EXPECT_GT(v.XAxis().VisibleHigh(), 20);
    EXPECT_LT(v.XAxis().VisibleHigh(), 21);
    EXPECT_LT(v.YAxis().VisibleLow(), 10);
    EXPECT_GT(v.YAxis().VisibleHigh(), 80);
    EXPECT_LT(v.YAxis().VisibleHigh() - v.YAxis().VisibleLow(), 80);
    for (const int row : {0, 3}) {
        EXPECT_TRUE(wholeInPlot(v, row)) << row;
    }
}

TEST_F(ScatterView, ZoomToASingleSelectedRowKeepsTheAxesItCannotNarrow) {
    // Row 1 alone is a box of no width and no height; rows 1 and 2 share X = 50, which gives a box
    // of no width but a height from 20 to 80.
    KvTable* t = adopt({reals("x", {10, 50, 50, 90}), reals("y", {10, 20, 80, 90})});
    TestScatter& v = view(t);
    KvModifyTable(*t).SelectOnly({1});
    const KvPoint before = v.Pixel(1);
    v.Command(KvBaseView::CmdZoomToSelection, KvCharStar(), 0, 0);
    // Layout applies the zoom to the axes before pixels are compared.
    v.Layout();
    EXPECT_EQ(v.ZoomXScale(), 1.0) << "a box of no width cannot be zoomed to";
    EXPECT_EQ(v.ZoomYScale(), 1.0);
    EXPECT_EQ(v.Pixel(1).x, before.x);
    EXPECT_EQ(v.Pixel(1).y, before.y);

    // Two rows of one X: the Y axis narrows to them, the X axis stays.
    KvModifyTable(*t).SelectOnly({1, 2});
    v.Command(KvBaseView::CmdZoomToSelection, KvCharStar(), 0, 0);
    v.Layout();
    EXPECT_EQ(v.ZoomXScale(), 1.0);
    EXPECT_LT(v.YAxis().VisibleLow(), 20);
    EXPECT_GT(v.YAxis().VisibleHigh(), 80);
    EXPECT_LT(v.YAxis().VisibleHigh() - v.YAxis().VisibleLow(), 70);
    v.Record();
    for (const int row : {1, 2}) {
        EXPECT_TRUE(wholeInPlot(v, row)) << row;
    }
}

TEST_F(ScatterView, RowsFarOutsideAZoomedViewAreSkippedSafely) {
    // Row 2 lies at the far ends of double's range, so its pixel under a zoom of one million would
    // overflow an int if computed directly.
    KvTable* t = adopt({reals("x", {1, 2, 1e300}), reals("y", {1, 2, -1e300})});
    TestScatter& v = view(t);
    v.SetZoomScale(1e6);
    v.Layout();
    int px = 0;
    int py = 0;
    // PixelOf still returns a pixel for the row, and neither hit testing at the plot's middle nor
    // drawing finds any glyph.
    EXPECT_TRUE(v.PixelOf(2, px, py)) << "a pixel far away, without overflow";
    EXPECT_EQ(v.ItemAt(200, 150, nullptr, nullptr), -1);
    EXPECT_TRUE(v.Stamps().empty());
}

// ---- Menus, keys and commands ----

TEST_F(ScatterView, PointSizeCommandsStopAtTheirLimits) {
    TestScatter& v = view(points());
    // Each step adds or takes 0.25 from the point size: 1 becomes 1.25, then two steps down give
    // 0.75.
    v.Command(Scatter::CmdLargerPoints, KvCharStar(), 0, 0);
    EXPECT_EQ(v.PointSize(), 1.25);
    v.Command(Scatter::CmdSmallerPoints, KvCharStar(), 0, 0);
    v.Command(Scatter::CmdSmallerPoints, KvCharStar(), 0, 0);
    EXPECT_EQ(v.PointSize(), 0.75);
    // At 11.0 the glyphs are already 40 pixels, the largest, so the larger command leaves the size
    // alone; at -1.0 they are 0 pixels and the smaller command does nothing.
    v.SetParameter(Scatter::Param_PointSize, 11.0);
    v.Command(Scatter::CmdLargerPoints, KvCharStar(), 0, 0);
    EXPECT_EQ(v.PointSize(), 11.0) << "40 pixels already";
    v.SetParameter(Scatter::Param_PointSize, -1.0);
    v.Command(Scatter::CmdSmallerPoints, KvCharStar(), 0, 0);
    EXPECT_EQ(v.PointSize(), -1.0) << "0 pixels already";
}

TEST_F(ScatterView, TransformCommandsAndSmoothing) {
    TestScatter& v = view(points());
    // The command for both axes sets each to the logarithm, and the transformed maximum is log10
    // of the data maximum.
    v.Command(Scatter::CmdLog, KvCharStar(), 0, 0);
    EXPECT_EQ(v.XTransform(), 2);
    EXPECT_EQ(v.YTransform(), 2);
    EXPECT_DOUBLE_EQ(v.TXMax(), std::log10(v.XMax()));
    // One undo puts both transforms back, so the command makes a single undoable step.
    KvSession::Default()->Undo();
    EXPECT_EQ(v.XTransform() + v.YTransform(), 0) << "both in one undoable step";
    v.Command(Scatter::CmdRootX, KvCharStar(), 0, 0);
    v.Command(Scatter::CmdLogY, KvCharStar(), 0, 0);
    EXPECT_EQ(v.XTransform(), 1);
    EXPECT_EQ(v.YTransform(), 2);
    v.Command(Scatter::CmdLinearY, KvCharStar(), 0, 0);
    EXPECT_EQ(v.YTransform(), 0);

    struct Case {
        double before;
        int command;
        double after;
    };
    // Each case sets the smoothing, runs a smoothing command by its raw id and expects the listed
    // value; Command returns 1 for a command it handled.
    const Case cases[] = {{0.015, 18, 0.01}, {0.009, 18, 0.01}, {3.0, 18, 2.0},
                          {70, 19, 100},     {2.0, 19, 3.0},    {55, 20, 1.0}};
    for (const Case& c : cases) {
        v.SetParameter(Scatter::Param_TrendSmooth, c.before);
        EXPECT_EQ(v.Command(c.command, KvCharStar(), 0, 0), 1);
        EXPECT_NEAR(v.TrendSmooth(), c.after, 1e-12) << c.before << " command " << c.command;
    }
    // Commands the scatter view does not know pass to the base view, which handles Select All; an
    // id no one knows returns 0.
    EXPECT_EQ(v.Command(KvBaseView::CmdSelectAll, KvCharStar(), 0, 0), 1) << "to the base";
    EXPECT_EQ(v.Command(12345, KvCharStar(), 0, 0), 0);
}

TEST_F(ScatterView, LabelsAndTheTitleBoxTakeTheColoursOfTheControlDrawingThem) {
    TestScatter& v = view(points());
    // The scope puts these colours in force while the view records, in place of the window's
    // resource colours.
    KvViewColors colors;
    colors.Set(KvResource::KVCOLOR_BACKGROUND, KvColor(0x10, 0x10, 0x30));
    colors.Set(KvResource::KVCOLOR_LABEL, KvColor(0xF0, 0xE0, 0x20));
    const KvViewColors::Scope scope(colors);
    const std::vector<std::string> lines = v.Record();
    const auto titleAt = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("text ", 0) == 0 && line.find("\"x\"") != std::string::npos;
    });
    ASSERT_NE(titleAt, lines.end());
    EXPECT_NE(titleAt->find("#F0E020"), std::string::npos) << *titleAt;
    // The nearest filled rectangle before the X title is the title's box, and it takes the
    // background colour of the scope.
    const auto box =
        std::find_if(std::make_reverse_iterator(titleAt), lines.rend(),
                     [](const std::string& line) { return line.rfind("fillrect", 0) == 0; });
    ASSERT_NE(box, lines.rend());
    EXPECT_NE(box->find("#101030"), std::string::npos) << "the title's box: " << *box;
    // Every recorded text, labels and titles alike, must be written in the scope's label colour.
    for (const RecordedText& t : recordedTexts(lines)) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.rfind("text " + std::to_string(t.x) + ' ' +
                                                          std::to_string(t.y),
                                                      0) == 0 &&
                                           line.find("#F0E020") != std::string::npos;
                                }))
            << "label " << t.text;
    }
}

// The texts a view wrote in its legend's strip, by text, with the line index of each.
std::map<std::string, std::size_t> legendTexts(const std::vector<std::string>& lines,
                                               int stripLeft) {
    std::map<std::string, std::size_t> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line is parsed on its own so the line index is kept; a text written twice keeps the
        // index of its last writing.
        const std::vector<RecordedText> one = recordedTexts({lines[i]});
        if (!one.empty() && one[0].x >= stripLeft) {
            found[one[0].text] = i;
        }
    }
    return found;
}

TEST_F(ScatterView, AColourFieldShowsItsCategoriesWithTheirColoursBesideThePlot) {
    KvTable* t = adopt({reals("x", {1, 2, 3, 4, 5}), reals("y", {5, 4, 3, 2, 1}),
                        texts("kind", {"bus", "car", "train", "car", std::nullopt})});
    const KvColor missing(0x80, 0x40, 0x00);
    KvColorScale::ColorBy(*t, *t->FindField("kind"), KvColorScale::Categorical, missing);
    TestScatter& v = view(t);
    v.UseOwnMargins();
    // The plot's right edge is kept from before the legend, to show that the legend takes room
    // from the plot and gives it back.
    const int plotRight = v.plotRight;
    v.Record();
    // Colouring the table alone adds no legend; the view shows one only after SetColorField.
    EXPECT_EQ(v.LegendWidth(), 0);
    v.SetColorField(t->FindField("kind"));
    const std::vector<std::string> lines = v.Record();
    ASSERT_GT(v.LegendWidth(), 0);
    const int stripLeft = v.Width() - v.LegendWidth();
    EXPECT_LT(v.plotRight, plotRight) << "the plot leaves the strip free";
    EXPECT_LT(v.plotRight, stripLeft);
    const std::map<std::string, std::size_t> written = legendTexts(lines, stripLeft);
    const KvColor label = KvWindow::ResourceColor(KvResource::KVCOLOR_LABEL);
    ASSERT_TRUE(written.contains("kind")) << "the field's name heads the legend";
    // Each category after a swatch of the colour its cases show.
    const struct {
        const char* text;
        int row;
    } entries[] = {{"bus", 0}, {"car", 1}, {"train", 2}, {"?(missing)", 4}};
    // Entries must appear after the field's name and in category order, each text in the label
    // colour.
    std::size_t previous = written.at("kind");
    for (const auto& entry : entries) {
        const std::string text =
            std::string(entry.text) == "?(missing)" ? v.MissingText() : entry.text;
        ASSERT_TRUE(written.contains(text)) << text;
        const std::size_t at = written.at(text);
        EXPECT_GT(at, previous) << text << " in the categories' order";
        previous = at;
        EXPECT_NE(lines[at].find(hex(label)), std::string::npos) << lines[at];
        ASSERT_GE(at, 2u);
        // Two lines before each category's text is a filled swatch in the colour that the row of
        // that category carries.
        EXPECT_EQ(lines[at - 2].rfind("fillrect ", 0), 0u) << lines[at - 2];
        EXPECT_NE(lines[at - 2].find(hex(t->ColorSpan()[static_cast<std::size_t>(entry.row)])),
                  std::string::npos)
            << text << ": " << lines[at - 2];
    }

    // The backdrop kept between paints holds the legend: the window shows the swatch.
    PumpPendingMessages();
    // substr(9) strips "fillrect " so the swatch's x and y can be read; a pixel two inside its
    // corner must show the colour in the window too.
    std::istringstream swatch(lines[written.at("bus") - 2].substr(9));
    int x = 0;
    int y = 0;
    swatch >> x >> y;
    EXPECT_EQ(backend.Pixel(v.WindowHandle(), x + 2, y + 2), 0xFF000000u | t->ColorSpan()[0].Rgb());

    // Uncoloured, the legend and its strip go.
    KvColorScale::ColorBy(*t, *t->FindField("kind"), KvColorScale::Uncolored, missing);
    v.Record();
    EXPECT_EQ(v.LegendWidth(), 0);
    EXPECT_EQ(v.plotRight, plotRight);
}

TEST_F(ScatterView, ALegendOfManyCategoriesEndsInACountAndCutsLongNames) {
    // The first name is longer than any strip can hold, which tests cutting a name short.
    std::vector<std::optional<std::string>> kinds = categoryNames(60);
    kinds[0] = "a category whose name is far too long for any legend strip to hold whole";
    KvTable* t = adopt({reals("x", upTo(60)), reals("y", upTo(60)), texts("kind", kinds)});
    KvColorScale::ColorBy(*t, *t->FindField("kind"), KvColorScale::Rainbow, KvColor(0, 0, 0));
    // Two window sizes: the smaller must still keep the strip's texts inside the window and above
    // the plot's bottom.
    for (const auto& [width, height] : {std::pair{420, 320}, std::pair{300, 200}}) {
        TestScatter& v = view(t, "x", "y", width, height);
        v.UseOwnMargins();
        v.SetColorField(t->FindField("kind"));
        const std::vector<std::string> lines = v.Record();
        const int stripLeft = v.Width() - v.LegendWidth();
        // The strip is at most a quarter of the window's width, or four line heights when that is
        // larger.
        EXPECT_LE(v.LegendWidth(), std::max(width / 4, 4 * v.FontHeight()));
        int shown = 0;
        int more = -1;
        // The window's font is set to the legend font while boxes are measured and put back
        // afterwards.
        v.SetFont(v.LegendFont());
        for (const RecordedText& text : recordedTexts(lines)) {
            if (text.x < stripLeft) {
                continue;
            }
            const std::array<int, 4> box = screenBox(v, text, v.LegendFont());
            EXPECT_LE(box[2], width) << text.text;
            EXPECT_LE(box[3], v.plotBottom + 1) << text.text << " below the plot";
            // A text starting with an ellipsis and a space holds the count of categories not
            // shown; every other text except the heading is a shown category.
            if (text.text.rfind("\u2026 ", 0) == 0) {
                more = std::stoi(text.text.substr(std::string("\u2026 ").size()));
            } else if (text.text != "kind") {
                ++shown;
            }
            if (text.text.rfind("a category", 0) == 0) {
                // The ellipsis takes three bytes in UTF-8, so the last three bytes of a cut name
                // must be it.
                EXPECT_EQ(text.text.substr(text.text.size() - 3), "\u2026") << "cut short";
            }
        }
        v.SetFont(v.ViewFont());
        EXPECT_GT(shown, 3) << width;
        // The shown categories and the count must add up to all 60.
        EXPECT_EQ(shown + more, 60) << width << ": the count tells how many more there are";
    }
}

TEST_F(ScatterView, ANumericColourFieldShowsItsScaleFromSmallestToLargest) {
    KvTable* t =
        adopt({reals("x", {1, 2, 3}), reals("y", {1, 2, 3}), reals("heat", {-2.5, 0, 40})});
    // A thermal scale over a numeric field gives a continuous scale rather than categories.
    KvColorScale::ColorBy(*t, *t->FindField("heat"), KvColorScale::Thermal, KvColor(0, 0, 0));
    TestScatter& v = view(t);
    v.UseOwnMargins();
    v.SetColorField(t->FindField("heat"));
    const std::vector<std::string> lines = v.Record();
    const int stripLeft = v.Width() - v.LegendWidth();
    const std::map<std::string, std::size_t> written = legendTexts(lines, stripLeft);
    ASSERT_TRUE(written.contains("heat"));
    ASSERT_TRUE(written.contains("40"));
    ASSERT_TRUE(written.contains("-2.5"));
    // A bar of one-pixel rows from the largest value's colour at the top to the smallest's.
    std::vector<std::string> rows;
    for (const std::string& line : lines) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        if (std::sscanf(line.c_str(), "fillrect %d %d %d %d", &x, &y, &w, &h) == 4 &&
            x >= stripLeft && h == 1) {
            rows.push_back(line);
        }
    }
    ASSERT_GT(rows.size(), 20u);
    EXPECT_NE(rows.front().find(hex(KvColorScale::At(KvColorScale::Thermal, 1.0))),
              std::string::npos);
    EXPECT_NE(rows.back().find(hex(KvColorScale::At(KvColorScale::Thermal, 0.0))),
              std::string::npos);
    // On the categorical scale each value is a category of its own.
    KvColorScale::ColorBy(*t, *t->FindField("heat"), KvColorScale::Categorical, KvColor(0, 0, 0));
    const std::vector<std::string> listed = v.Record();
    const std::map<std::string, std::size_t> values =
        legendTexts(listed, v.Width() - v.LegendWidth());
    ASSERT_TRUE(values.contains("0"));
    EXPECT_NE(listed[values.at("0") - 2].find(hex(t->ColorSpan()[1])), std::string::npos)
        << listed[values.at("0") - 2];
    EXPECT_LT(values.at("-2.5"), values.at("0"));
    EXPECT_LT(values.at("0"), values.at("40"));
}

TEST_F(ScatterView, EveryCommandThatChangesAParameterIsOneUndoStep) {
    TestScatter& v = view(points());
    // Starting at 2.0 leaves room for the point size to move both up and down.
    v.SetParameter(Scatter::Param_PointSize, 2.0);
    const int commands[] = {Scatter::CmdLargerPoints, Scatter::CmdSmallerPoints,
                            Scatter::CmdLogX,         Scatter::CmdRootY,
                            Scatter::CmdLessSmooth,   Scatter::CmdMoreSmooth};
    // Each command's undo step is checked from the state the previous command left, because Redo
    // restores that command's effect before the next turn.
    for (int command : commands) {
        const KvVal pointSize = v.GetParameter(Scatter::Param_PointSize);
        const int transforms = v.XTransform() * 10 + v.YTransform();
        const double smooth = v.TrendSmooth();
        // The history is cleared so that UndoDepth counts only this command's steps, and the
        // undo's name must start with "Scatter: ".
        KvSession::Default()->ClearHistory();
        v.Command(command, KvCharStar(), 0, 0);
        ASSERT_EQ(KvSession::Default()->UndoDepth(), 1) << command;
        EXPECT_EQ(KvSession::Default()->UndoName().rfind("Scatter: ", 0), 0u)
            << KvSession::Default()->UndoName();
        KvSession::Default()->Undo();
        EXPECT_EQ(v.GetParameter(Scatter::Param_PointSize), pointSize) << command;
        EXPECT_EQ(v.XTransform() * 10 + v.YTransform(), transforms) << command;
        EXPECT_EQ(v.TrendSmooth(), smooth) << command;
        KvSession::Default()->Redo();
    }
}

TEST_F(ScatterView, TheMenuOverAnAxisActsOnThatAxis) {
    TestScatter& v = view(points());
    std::string jitterText;
    // The chooser stands for the user: it reads the menu it is offered and returns the command to
    // run.
    backend.SetPopupChooser([&](HMENU menu, int, int, HWND) -> UINT {
        KvMenu wrapped(menu, false);
        jitterText = wrapped.Text(Scatter::CmdJitter);
        return Scatter::CmdJitter;
    });
    // The pointer's position decides which axis the menu acts on: under the plot the X axis, so
    // the Jitter item reads "Jitter X" and jitters only X.
    v.DoMenu(200, v.plotBottom + 5); // under the plot: the X axis
    EXPECT_EQ(v.CurrentAxis(), Scatter::Axis::X);
    EXPECT_TRUE(jitterText.ends_with("Jitter X")) << jitterText;
    EXPECT_EQ(v.XJitters(), 1);
    EXPECT_EQ(v.YJitters(), 0);

    backend.SetPopupChooser([](HMENU, int, int, HWND) -> UINT { return Scatter::CmdLog; });
    // Left of the plot the Y axis: the log command changes only the Y transform.
    v.DoMenu(v.plotLeft - 5, 100); // left of the plot: the Y axis
    EXPECT_EQ(v.CurrentAxis(), Scatter::Axis::Y);
    EXPECT_EQ(v.XTransform(), 0);
    EXPECT_EQ(v.YTransform(), 2);

    backend.SetPopupChooser([](HMENU, int, int, HWND) -> UINT { return Scatter::CmdRoot; });
    // Over the plot no axis is current, and the root command changes both transforms.
    v.DoMenu(200, 100); // over the plot: both axes
    EXPECT_EQ(v.CurrentAxis(), Scatter::Axis::None);
    EXPECT_EQ(v.XTransform(), 1);
    EXPECT_EQ(v.YTransform(), 1);
}

TEST_F(ScatterView, MenusHoldTheAxisTablesAndTheirTexts) {
    TestScatter& v = view(points());
    // Moving the mouse over the plot before the menu is built makes no axis current, so the
    // default menu holds the general items only.
    InjectMouse(v.WindowHandle(), WM_MOUSEMOVE, 200, 100); // over the plot: no axis
    PumpPendingMessages();
    auto menu = v.MakeDefaultMenu();
    std::vector<int> ids = menu->Ids();
    // Zeros in the id lists are separators.
    const std::vector<int> general = {9, 10, 11, 0, 1, 2, 0, 7, 8};
    ASSERT_GE(ids.size(), general.size());
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 9), general);
    EXPECT_NE(std::find(ids.begin(), ids.end(), KvBaseView::CmdProperties), ids.end());
    EXPECT_TRUE(menu->Text(Scatter::CmdLinear).ends_with("Linear"))
        << menu->Text(Scatter::CmdLinear);
    EXPECT_TRUE(menu->IsChecked(Scatter::CmdLinear)) << "the transform in force";
    EXPECT_TRUE(menu->Text(Scatter::CmdUnjitter).ends_with("Unjitter"));

    KvMenu full;
    // The full menu puts each axis's table before the general items: 19 ids, of which the X and Y
    // groups each end in the point-size pair.
    v.BuildMenu(full, true);
    ids = full.Ids();
    const std::vector<int> axes = {15, 16, 17, 0, 5, 6, 0, 7, 8, 0, 12, 13, 14, 0, 3, 4, 0, 7, 8};
    ASSERT_GE(ids.size(), axes.size() + general.size());
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 19), axes);
    // UpdateMenu fills the texts, which name the axis an item acts on.
    v.UpdateMenu(full);
    EXPECT_TRUE(full.Text(Scatter::CmdLog).ends_with("Log"));
    EXPECT_TRUE(full.Text(Scatter::CmdLogY).ends_with("Log Y")) << full.Text(Scatter::CmdLogY);
    EXPECT_TRUE(full.Text(Scatter::CmdUnjitterX).ends_with("Unjitter X"))
        << full.Text(Scatter::CmdUnjitterX);
}

TEST_F(ScatterView, EveryItemOfTheFullMenuShowsItsText) {
    TestScatter& v = view(points());
    KvMenu full;
    v.BuildMenu(full, true);
    v.UpdateMenu(full);
    // The same command appears in several parts of the full menu; disabling or checking it by id
    // must reach each copy.
    full.Enable(Scatter::CmdLargerPoints, false);
    full.Check(Scatter::CmdSmallerPoints, true);
    int larger = 0;
    for (int i = 0; i < GetMenuItemCount(full.Handle()); ++i) {
        const auto position = static_cast<UINT>(i);
        const UINT state = GetMenuState(full.Handle(), position, MF_BYPOSITION);
        if ((state & MF_SEPARATOR) != 0) {
            continue;
        }
        const int id = static_cast<int>(GetMenuItemID(full.Handle(), i));
        char text[256];
        GetMenuString(full.Handle(), position, text, sizeof text, MF_BYPOSITION);
        // An item must not show its id or a text starting with '?', so every item has a text of
        // its own.
        EXPECT_NE(text, std::to_string(id)) << "item " << i;
        EXPECT_NE(text[0], '?') << "item " << i << " has no text of its own: " << text;
        if (id == Scatter::CmdLargerPoints) {
            ++larger;
            EXPECT_NE(state & MF_GRAYED, 0u) << "every copy is disabled";
        }
        if (id == Scatter::CmdSmallerPoints) {
            EXPECT_NE(state & MF_CHECKED, 0u) << "every copy is checked";
        }
    }
    // Larger Points appears once in each axis table and once among the general items.
    EXPECT_EQ(larger, 3) << "once for each axis and once for both";
}

TEST_F(ScatterView, Keys) {
    TestScatter& v = view(points());
    // The view's window needs the keyboard focus for the injected characters to reach it.
    SetFocus(v.WindowHandle());
    auto type = [](char c) {
        InjectChar(c);
        PumpPendingMessages();
    };
    // Space toggles Show Unselected, so two presses put it back.
    type(' ');
    EXPECT_FALSE(v.ShowUnselected());
    type(' ');
    EXPECT_TRUE(v.ShowUnselected());
    type('+');
    EXPECT_EQ(v.PointSize(), 1.25);
    type('-');
    EXPECT_EQ(v.PointSize(), 1.0);
    // '<' raises the smoothing from 1.0 to 1.5 and '>' brings it back to 1.0.
    type('<');
    EXPECT_EQ(v.TrendSmooth(), 1.5);
    type('>');
    EXPECT_DOUBLE_EQ(v.TrendSmooth(), 1.0);
    // '=' alone does nothing; with Shift held it acts as '+', and ',' with Shift acts as '<', so
    // the size and the smoothing both step up.
    type('=');
    EXPECT_EQ(v.PointSize(), 1.0) << "'=' needs Shift";
    InjectKey(VK_SHIFT, true);
    type('=');
    type(',');
    InjectKey(VK_SHIFT, false);
    PumpPendingMessages();
    EXPECT_EQ(v.PointSize(), 1.25);
    EXPECT_EQ(v.TrendSmooth(), 1.5);
    // '.' without Shift does not act as '>', so the smoothing stays 1.5.
    type('.');
    EXPECT_EQ(v.TrendSmooth(), 1.5) << "'.' needs Shift";
}

// ---- Category order ----

TEST_F(ScatterView, CategoryOrderOfAStringAxis) {
    KvTable* t = adopt({texts("x", {"a", "b", "c"}), reals("y", {1, 2, 3})});
    TestScatter& v = view(t);
    // A text axis has no order of its own until one is set; the order lists category indexes in
    // their new positions.
    EXPECT_TRUE(v.CategoryOrder(0).empty());
    const KvPoint before = v.Pixel(0);
    v.SetCategoryOrder(0, {2, 1, 0});
    EXPECT_EQ(v.CategoryOrder(0), (std::vector<int>{2, 1, 0}));
    // Setting the order rewrites the field's stored values, so row 0, first at index 0, now holds
    // 2 and its pixel moves.
    EXPECT_EQ(t->FindField("x")->FData()[0], 2);
    EXPECT_NE(v.Pixel(0).x, before.x) << "the row moved with its category";
    // A numeric axis has no categories, an order with a repeated index is refused, and an axis
    // index other than 0 or 1 throws as well.
    EXPECT_THROW(v.SetCategoryOrder(1, {0}), KvError) << "a numeric axis has no categories";
    EXPECT_THROW(v.SetCategoryOrder(0, {0, 0, 1}), KvError);
    EXPECT_THROW(v.CategoryOrder(2), KvError);
}

} // namespace
