// The time-table view in a headless window: construction, the rebuild against the model's
// definition, statistics, layout, drawing (recorded operations), the layers a change redraws,
// pointing and selection, notices, commands, menus, keys and drags.
#include "timetable/KvTimeWatch.h"

#include "containers/KvMapIterator.h"
#include "host/draw/KvRecordingCanvas.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvSession.h"
#include "host/text/KvFormat.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InjectInput.h"
#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"
#include "tests/host/pool/LoadedColumns.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace {

// The real value the tests load for a missing number; isPresent treats it, like NaN, as absent,
// and the random columns use both markers.
constexpr double kMissing = -DBL_MAX;

// A time-table view in a window of its own; counts how often it draws its decoration and its
// events.
template <typename X, typename Y>
class TestView : public KvTimeWatch<X, Y>, public WindowHandler {
public:
    // Builds the view over the given fields with the title "Time Table", which the undo names
    // below begin with. It then gives the view a visible window of the requested size and lays it
    // out at once, so a test can read geometry and item extents right after construction without
    // pumping messages.
    TestView(const std::vector<KvRef<KvVariable>>& fields, int width, int height)
        : KvTimeWatch<X, Y>("Time Table", nullptr, fields, 0) {
        this->SetWindowHandle(CreateWindow(this, "timetable", WS_VISIBLE, 0, 0, width, height));
        this->Layout();
    }
    // Destroying the window here ties its lifetime to the view; the fixture's deleters run this in
    // TearDown before the message queue is drained.
    ~TestView() override { DestroyWindow(this->WindowHandle()); }

    // Painting and resizing go straight to the view. Every other message is offered to
    // HandleMessage, and only what that refuses falls to DefWindowProc; the drag and menu tests
    // reach the view through this path with Send.
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            this->Paint();
            return 0;
        }
        if (message == WM_SIZE) {
            this->Layout();
            return 0;
        }
        if (this->HandleMessage(message, wParam, lParam)) {
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    // Each drawing override counts its calls before delegating, so the layer test can tell which
    // of decoration, events and indication a change redrew.
    void DrawAxes() override {
        ++decorations;
        KvTimeWatch<X, Y>::DrawAxes();
    }
    void DrawData(const RECT& area) override {
        ++scenes;
        KvTimeWatch<X, Y>::DrawData(area);
    }
    void DrawIndication() override {
        ++indications;
        KvTimeWatch<X, Y>::DrawIndication();
    }
    // Records whether a typed character was taken; other key kinds leave keyTaken as it was, so
    // the keys test reads the answer for the character it injected.
    bool DoKey(int kind) override {
        const bool taken = KvTimeWatch<X, Y>::DoKey(kind);
        if (kind == KvBaseView::KeyChar) {
            keyTaken = taken;
        }
        return taken;
    }

    // Every drawing operation of one whole picture.
    std::vector<std::string> Record() {
        // Draws the whole view rectangle into a recording canvas of the view's size and returns
        // one text line per drawing operation: decoration, events and indication together.
        KvRecordingCanvas canvas(this->Width(), this->Height());
        this->BeginDraw(canvas);
        this->DrawView(RECT{0, 0, this->Width(), this->Height()});
        this->EndDraw();
        return canvas.Lines();
    }
    // The operations that draw the events, in order (inside the plot's clip).
    std::vector<std::string> Events() {
        // Layout runs after BeginDraw and the canvas is cleared after it, so whatever Layout
        // records is dropped and only DrawData's operations remain.
        KvRecordingCanvas canvas(this->Width(), this->Height());
        this->BeginDraw(canvas);
        this->Layout();
        canvas.Clear();
        this->DrawData(RECT{0, 0, this->Width(), this->Height()});
        this->EndDraw();
        std::vector<std::string> events;
        // Keeps the lines before the first "unclip" and drops every "clip ..." line, leaving the
        // event operations in the order they were drawn.
        for (const std::string& line : canvas.Lines()) {
            if (line == "unclip") {
                break;
            }
            if (line.rfind("clip ", 0) != 0) {
                events.push_back(line);
            }
        }
        return events;
    }
    // The labels of a group from the top slot down.
    std::vector<std::string> Shown(int g) const {
        // Slots are counted from the top; slotToRow maps each slot to a row index whose label is
        // read, so a sort or a row drag shows up here as a new order of labels.
        std::vector<std::string> shown;
        const GpInfo& group = this->Group(g);
        for (int slot = 0; slot < group.rowCount; ++slot) {
            shown.emplace_back(group
                                   .rowLabels[static_cast<std::size_t>(
                                       group.slotToRow[static_cast<std::size_t>(slot)])]
                                   .View());
        }
        return shown;
    }
    // The names of the present groups in the order they are placed.
    std::vector<std::string> Placed() const {
        // Walks the registry of every group name seen and keeps those FindGroup still finds, so a
        // group that has gone drops out while the placement order of the rest is kept.
        std::vector<std::string> names;
        for (const KvCharString& name : this->GroupNameRegistry()) {
            if (this->FindGroup(name) >= 0) {
                names.emplace_back(name.View());
            }
        }
        return names;
    }
    // Packs x and y into lParam with MAKELPARAM and delivers the message synchronously, so the
    // view's state has changed by the time Send returns.
    void Send(UINT message, WPARAM keys, int x, int y) {
        SendMessage(this->WindowHandle(), message, keys, MAKELPARAM(x, y));
    }
    // Unlike Placed, lists every registered name, including groups that no longer have cases.
    std::vector<std::string> GroupOrder() const {
        std::vector<std::string> names;
        for (const KvCharString& name : this->GroupNameRegistry()) {
            names.emplace_back(name.View());
        }
        return names;
    }

    // Counters raised by the drawing overrides; the layer test compares them across pumps.
    int decorations = 0;
    int scenes = 0;
    int indications = 0;
    bool keyTaken = false;
};

using View = TestView<double, KvCharStar>;
using Strings = std::vector<std::string>;

// Formats the colour's RGB as "#RRGGBB" in upper case, the form compared against the end of a
// recorded coloured operation; KvColor(1, 2, 3) gives "#010203".
std::string hex(KvColor color) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color.Rgb()));
    return text;
}

// rfind(head, 0) only looks at position 0, so this is a prefix test: starting(lines, "stamp ")
// keeps the stamp operations in their order.
std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& head) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.rfind(head, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// Colours that end the recorded event lines of selected and unselected cases that have no colour
// of their own.
const KvColor kSelected = KvWindow::ResourceColor(KvResource::KVCOLOR_SELECTED);
const KvColor kUnselected = KvWindow::ResourceColor(KvResource::KVCOLOR_UNSELECTED);

class TimeTable : public testing::Test {
protected:
    // Every test begins with an empty undo history, which the undo-name and CanUndo checks depend
    // on, and with a reset headless backend.
    void SetUp() override {
        KvSession::Default()->ClearHistory();
        backend.ResetProgram();
    }
    void TearDown() override {
        // The views go first so their windows are destroyed; the queue is then drained and the
        // history emptied before the next test.
        views.clear();
        PumpPendingMessages();
        KvSession::Default()->ClearHistory();
    }

    // Loads the columns as a new table named t1, t2 and so on in turn. The row count is the
    // longest of the first column's four value arrays, because a loaded column fills only the
    // array of its type: reals("t", {1, 2}) gives two rows. The columns must not be empty, since
    // front() is read.
    KvTable* adopt(std::vector<KvLoadedColumn> columns) {
        KvLoadedTable t;
        t.name = "t" + std::to_string(++tableCount);
        const KvLoadedColumn& first = columns.front();
        t.rows = static_cast<int>(std::max({first.reals.size(), first.integers.size(),
                                            first.days.size(), first.textOffsets.size()}));
        t.columns = std::move(columns);
        return pool.Adopt(std::move(t));
    }
    // Builds a view over fields x and y of the table, "t" and "c" by default.
    template <typename X = double, typename Y = KvCharStar>
    TestView<X, Y>& view(KvTable* table, int width = 420, int height = 320, const char* x = "t",
                         const char* y = "c") {
        auto made = std::make_unique<TestView<X, Y>>(
            std::vector<KvRef<KvVariable>>{table->FindField(x), table->FindField(y)}, width,
            height);
        TestView<X, Y>& result = *made;
        // The view is released into a shared_ptr<void> whose deleter casts back to the exact
        // TestView type. Views of different template arguments can thus share one vector and still
        // run their own destructors. The returned reference stays valid until TearDown.
        views.push_back(std::shared_ptr<void>(
            made.release(), [](void* p) { delete static_cast<TestView<X, Y>*>(p); }));
        return result;
    }

    HeadlessBackend& backend = HeadlessBackend::Default();
    CKvDataPoolClient pool;
    int tableCount = 0;
    std::vector<std::shared_ptr<void>> views;
};

// ---- Construction ----

TEST_F(TimeTable, DeclaresItsParametersAfterTheBasesWithTheirInitialValues) {
    View& v = view(adopt({reals("t", {1, 2}), texts("c", {"a", "b"})}));
    struct Param {
        const char* name;
        KvViewParam::Kind kind;
        const char* description;
        int flags;
        KvVal initial;
        const char* label;
    };
    // The base declares four parameters ahead of these, the first being Param_ZoomX. The view's
    // own four follow at indices 4 to 7, with exactly these names, kinds, descriptions, flags,
    // initial values and labels.
    const Param expected[] = {
        {"Show Unselected", KvViewParam::Kind::Toggle, "showun", 0x38000, 1, "Show Unselected"},
        {"Use Angles for Glyphs", KvViewParam::Kind::Toggle, "asAngles", 0x38000, 0,
         "Use Angles for Glyphs"},
        {"Filled Durations", KvViewParam::Kind::Toggle, "filledGlyphs", 0x38000, 0,
         "Filled Durations"},
        {"PointsSize", KvViewParam::Kind::Double, "Size of points", 0x28000, 1.0, "PointsSize"},
    };
    ASSERT_EQ(v.ParameterCount(), 4 + 4);
    EXPECT_EQ(v.Parameter(0).Name(), KvBaseView::Param_ZoomX);
    for (int i = 0; i < 4; ++i) {
        const KvViewParam& p = v.Parameter(4 + i);
        EXPECT_EQ(p.Name(), expected[i].name);
        EXPECT_EQ(p.GetKind(), expected[i].kind) << p.Name();
        EXPECT_EQ(p.Description(), expected[i].description);
        EXPECT_EQ(p.Flags(), expected[i].flags) << p.Name();
        EXPECT_EQ(p.Get(), expected[i].initial) << p.Name();
        EXPECT_EQ(p.Label(), expected[i].label);
    }
    // PointsSize has no lower bound of its own: its minimum is -DBL_MAX.
    EXPECT_EQ(v.FindParameter("PointsSize")->Minimum(), -DBL_MAX);
    EXPECT_EQ(v.HelpID(0, 0), 1011);
    EXPECT_EQ(v.ZoomDecoration(), 3);
    EXPECT_EQ(v.Flags(), 0x5F);
    EXPECT_EQ(v.XName().View(), "t");
    EXPECT_EQ(v.YName().View(), "c");
}

TEST_F(TimeTable, DefinesItsFourSlotsAndNeedsTwoFieldsOfOneTable) {
    KvTable* t = adopt({reals("t", {1, 2}), texts("c", {"a", "b"})});
    // A second table with the same field names, used to show that both fields must come from one
    // table.
    KvTable* other = adopt({reals("t", {1, 2}), texts("c", {"a", "b"})});
    View& v = view(t);
    // Each of the four slots reports the view's own table, even while unbound; the type masks are
    // compared as plain numbers.
    ASSERT_EQ(v.SlotCount(), 4);
    const struct {
        const char* name;
        int types;
    } slots[] = {{"Group", 4}, {"Size", 3}, {"Glyph/Angle", 3}, {"Duration", 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(v.SlotName(i), slots[i].name);
        EXPECT_EQ(v.SlotTypes(i), slots[i].types);
        EXPECT_EQ(v.SlotTable(i), t);
    }
    using Fields = std::vector<KvRef<KvVariable>>;
    // Construction throws KvError when the two fields come from different tables, when a field is
    // null, or when only one field is given.
    EXPECT_THROW(View(Fields{t->FindField("t"), other->FindField("c")}, 100, 100), KvError);
    EXPECT_THROW(View(Fields{t->FindField("t"), nullptr}, 100, 100), KvError);
    EXPECT_THROW(View(Fields{t->FindField("t")}, 100, 100), KvError);
}

// ---- The rebuild against the model's definition ----

// The groups and rows as the model defines them, with an ordered map of the group values of
// the valid cases and an ordered map of the category values of each group: what the view's
// coded rebuild must give.
struct Model {
    // Group names in index order, which is the sorted order of the group values; without a group
    // field there is one group, named after the category field.
    std::vector<std::string> groups;
    // Per group, its rows from row 0: label and count.
    std::vector<std::vector<std::pair<std::string, int>>> rows;
    // Per case, its group and row, or -1 for a case that is not valid.
    std::vector<int> caseGroup;
    std::vector<int> caseRow;
};

// Selects the field's typed span by the element type the view is instantiated with; the primary
// template has no definition, so an unlisted type fails to link.
template <typename T>
std::span<const T> column(const KvVariable& field);
template <>
std::span<const int> column<int>(const KvVariable& field) {
    return field.ISpan();
}
template <>
std::span<const double> column<double>(const KvVariable& field) {
    return field.FSpan();
}
template <>
std::span<const KvCharStar> column<KvCharStar>(const KvVariable& field) {
    return field.SSpan();
}
template <>
std::span<const KvDate> column<KvDate>(const KvVariable& field) {
    return field.DSpan();
}

// Missing markers per type: INT_MIN for integers (and for days in the loaded columns), -DBL_MAX or
// NaN for reals, a null text, a missing date.
bool isPresent(int v) {
    return v != INT_MIN;
}
bool isPresent(double v) {
    return v != kMissing && !std::isnan(v);
}
bool isPresent(KvCharStar v) {
    return !v.IsNull();
}
bool isPresent(KvDate v) {
    return !v.IsMissing();
}

// Numeric labels go through the table's own formatting so they match the view's; texts are taken
// as they are and dates as ISO text.
std::string labelOf(const KvVariable& field, int v) {
    return KvAccessTable(*field.Table()).ToString(field, v, 8);
}
std::string labelOf(const KvVariable& field, double v) {
    return KvAccessTable(*field.Table()).ToString(field, v, 8);
}
std::string labelOf(const KvVariable&, KvCharStar v) {
    return std::string(v.View());
}
std::string labelOf(const KvVariable&, KvDate v) {
    return v.ToIso();
}

// Derives the model in three passes. The first marks valid cases and collects group names. The
// second numbers the groups by sorted name and counts each category per group. The third gives
// each valid case its row.
template <typename X, typename Y>
void modelOf(const KvTable& table, const KvVariable& x, const KvVariable& y,
             const KvVariable* group, Model& model) {
    const int n = table.Length();
    model.caseGroup.assign(static_cast<std::size_t>(n), -1);
    model.caseRow.assign(static_cast<std::size_t>(n), -1);
    const auto xs = column<X>(x);
    const auto ys = column<Y>(y);
    std::vector<bool> valid(static_cast<std::size_t>(n));
    // A missing group value is read as the empty name.
    std::vector<KvCharStar> names(static_cast<std::size_t>(n), KvCharStar(""));
    KvMap<KvCharStar, int> groupIndex;
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // A case is valid only when the table's HighSpan entry is non-zero and both its time and
        // its category are present; a group value is not required.
        valid[at] = table.HighSpan()[at] != 0 && isPresent(xs[at]) && isPresent(ys[at]);
        if (group && !group->SSpan()[at].IsNull()) {
            names[at] = group->SSpan()[at];
        }
        if (valid[at]) {
            // Only valid cases create groups, so a name whose cases are all invalid makes no
            // group.
            groupIndex.Insert(group ? names[at] : KvCharStar(""));
        }
    }
    // Without a group field the single group exists even when no case is valid, which is why an
    // empty table still has one group.
    if (!group) {
        groupIndex.Insert(KvCharStar(""));
    }
    {
        KvMapIterator<KvCharStar, int> it(groupIndex);
        while (it.Next()) {
            // Iteration follows key order, so the index written back is each name's sorted
            // position and becomes the group number: names G2, G3 and G4 get 0, 1 and 2.
            it.Value() = it.Index();
            model.groups.emplace_back(group ? std::string(it.Key().View()) : y.Name());
        }
    }
    std::vector<KvMap<Y, int>> categories(model.groups.size());
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (valid[at]) {
            const auto* pair = groupIndex.FindPair(group ? names[at] : KvCharStar(""));
            ASSERT_NE(pair, nullptr);
            const int g = pair->value;
            model.caseGroup[at] = g;
            // operator[] inserts a category with count zero on first sight, then adds one.
            ++categories[static_cast<std::size_t>(g)][ys[at]];
        }
    }
    std::vector<KvMap<Y, int>> rowOf(model.groups.size());
    for (std::size_t g = 0; g < categories.size(); ++g) {
        std::vector<std::pair<std::string, int>> rows(
            static_cast<std::size_t>(categories[g].Count()));
        KvMapIterator<Y, int> it(categories[g]);
        while (it.Next()) {
            // Rows run against key order: the largest category is row 0 and the smallest is the
            // last row. With categories a, b and c, c gets row 0 and a gets row 2, each with its
            // count.
            const int r = categories[g].Count() - 1 - it.Index();
            rows[static_cast<std::size_t>(r)] = {labelOf(y, it.Key()), it.Value()};
            rowOf[g][it.Key()] = r;
        }
        model.rows.push_back(rows);
    }
    // Third pass: each valid case looks up its category's row within its own group.
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (valid[at]) {
            const auto* pair =
                rowOf[static_cast<std::size_t>(model.caseGroup[at])].FindPair(ys[at]);
            ASSERT_NE(pair, nullptr);
            model.caseRow[at] = pair->value;
        }
    }
}

template <typename X, typename Y>
void expectModel(TestView<X, Y>& v, const KvTable& table) {
    Model model;
    modelOf<X, Y>(table, v.XField(), v.YField(), v.GroupField(), model);
    // An ASSERT inside modelOf returns only from modelOf, so its fatal failure is checked here
    // before the model is compared.
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    // Compares the group count, the names, each row's label and count, then every case's group and
    // row, including the -1 of invalid cases.
    ASSERT_EQ(v.GroupCount(), static_cast<int>(model.groups.size()));
    for (int g = 0; g < v.GroupCount(); ++g) {
        const GpInfo& group = v.Group(g);
        EXPECT_EQ(group.groupName.View(), model.groups[static_cast<std::size_t>(g)]);
        const auto& rows = model.rows[static_cast<std::size_t>(g)];
        ASSERT_EQ(group.rowCount, static_cast<int>(rows.size())) << g;
        for (int r = 0; r < group.rowCount; ++r) {
            const auto at = static_cast<std::size_t>(r);
            EXPECT_EQ(group.rowLabels[at].View(), rows[at].first) << g << ' ' << r;
            EXPECT_EQ(group.rowCounts[at], rows[at].second) << g << ' ' << r;
        }
    }
    for (int i = 0; i < table.Length(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        EXPECT_EQ(v.CaseGroups()[i], model.caseGroup[at]) << "case " << i;
        EXPECT_EQ(v.CaseRows()[i], model.caseRow[at]) << "case " << i;
    }
}

// Random columns with missing values, of every type a field has.
struct Columns {
    // The value range holds exactly `values` integers, from -values/2 to values - values/2 - 1;
    // for 12 that is -6 to 5. About one case in ten is missing in every value column at once.
    Columns(unsigned seed, int cases, int values, int groups) : random(seed), n(cases) {
        std::uniform_int_distribution<int> value(-values / 2, values - values / 2 - 1);
        std::uniform_int_distribution<int> missing(0, 9);
        std::uniform_int_distribution<int> group(0, groups - 1);
        for (int i = 0; i < n; ++i) {
            const bool gap = missing(random) == 0;
            const int v = value(random);
            // The same v drives every column, so all columns agree on which cases share a
            // category; scaling by 1000003 spreads the integers apart.
            ints.push_back(gap ? INT_MIN : v * 1000003);
            // Missing reals alternate by case parity between kMissing and NaN, so both markers are
            // exercised.
            reals.push_back(gap ? (i % 2 ? kMissing : std::nan("")) : v * 0.25);
            days.push_back(gap ? INT_MIN : 18000 + v);
            texts.push_back(gap ? std::nullopt
                                : std::optional<std::string>("c" + std::to_string(v)));
            const int g = group(random);
            // Group draw 0 gives a null text, 1 gives an empty text, and the others give "G" plus
            // the number. The model reads null as the empty name, so those two kinds land in one
            // group.
            groupTexts.push_back(g == 0   ? std::nullopt
                                 : g == 1 ? std::optional<std::string>("")
                                          : std::optional<std::string>("G" + std::to_string(g)));
        }
    }
    std::mt19937 random;
    int n;
    std::vector<int> ints;
    std::vector<double> reals;
    std::vector<int> days;
    std::vector<std::optional<std::string>> texts;
    std::vector<std::optional<std::string>> groupTexts;
};

TEST_F(TimeTable, TheRebuildGivesTheGroupsAndRowsTheModelDefinesForEveryType) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // Few groups of few categories, and many of many (the two ways of counting).
        const int values = seed == 3 ? 400 : 12;
        const int groups = seed == 3 ? 300 : 5;
        Columns c(seed, seed == 3 ? 2000 : 300, values, groups);
        KvTable* t = adopt({integers("ti", c.ints), reals("tr", c.reals), dates("td", c.days),
                            integers("yi", c.ints), reals("yr", c.reals), texts("ys", c.texts),
                            dates("yd", c.days), texts("g", c.groupTexts)});
        // Cases 0, 7, 14 and so on are deleted before the views are built, and every view must
        // still agree with the model.
        for (int i = 0; i < c.n; i += 7) {
            KvModifyTable(*t).Delete(i);
        }
        // Each view is checked first with its default single group, then again after Group is
        // bound to g.
        auto check = [&](auto& v) {
            expectModel(v, *t);
            v.BindSlot("Group", "g");
            expectModel(v, *t);
        };
        check(view<int, int>(t, 420, 320, "ti", "yi"));
        check(view<int, double>(t, 420, 320, "ti", "yr"));
        check(view<double, KvCharStar>(t, 420, 320, "tr", "ys"));
        check(view<KvDate, KvDate>(t, 420, 320, "td", "yd"));
        check(view<double, int>(t, 420, 320, "tr", "yi"));
        // Texts of a field that has no categories of its own: its values as texts.
        check(view<KvDate, KvCharStar>(t, 420, 320, "td", "yi"));
    }
}

TEST_F(TimeTable, ZeroAndMinusZeroAreOneCategoryAndNotANumberIsMissing) {
    // 0.0 and -0.0 compare equal, so they form one category with count 2, labelled "0". Case 2 has
    // a NaN category and case 3 a NaN time, so neither belongs to a group.
    KvTable* t =
        adopt({reals("t", {1, 2, 3, std::nan("")}), reals("c", {0.0, -0.0, std::nan(""), 5})});
    auto& v = view<double, double>(t);
    ASSERT_EQ(v.GroupCount(), 1);
    EXPECT_EQ(v.Group(0).rowCount, 1);
    EXPECT_EQ(v.Group(0).rowLabels[0].View(), "0");
    EXPECT_EQ(v.Group(0).rowCounts[0], 2);
    EXPECT_EQ(v.CaseGroups()[2], -1);
    EXPECT_EQ(v.CaseGroups()[3], -1) << "a time that is not a number is missing";
}

// ---- Statistics ----

TEST_F(TimeTable, TheTimeRangeSpansStartsAndEndsPaddedByTwoAndAHalfPercent) {
    struct Case {
        const char* what;
        std::vector<double> times;
        std::vector<double> durations;
        double low;
        double high;
    };
    // Worked numbers: times 0 and 40 span 40, padded by 1 on each side to -1 and 41. A single
    // instant at 7 is widened to 7..8, then padded by 0.025. Durations ending at 10 and 40 keep
    // the same 0..40. With no valid event, 0..1 is padded the same way.
    const Case cases[] = {
        {"one instant", {7, 7}, {}, 6.975, 8.025},
        {"a span", {0, 40}, {}, -1, 41},
        {"durations reach further", {0, 20}, {10, 20}, -1, 41},
        {"negative and missing durations end at the start", {0, 40}, {-5, kMissing}, -1, 41},
        {"no valid event", {kMissing, kMissing}, {}, -0.025, 1.025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KvLoadedColumn> columns{reals("t", c.times), texts("c", {"a", "b"})};
        if (!c.durations.empty()) {
            columns.push_back(reals("d", c.durations));
        }
        View& v = view(adopt(std::move(columns)));
        if (!c.durations.empty()) {
            v.BindSlot("Duration", "d");
        }
        EXPECT_NEAR(v.TimeMin(), c.low, 1e-9);
        EXPECT_NEAR(v.TimeMax(), c.high, 1e-9);
        EXPECT_NEAR(v.TimeFrom(), c.low, 1e-9) << "the window at zoom 1 is the whole range";
        EXPECT_NEAR(v.TimeTo(), c.high, 1e-9);
    }
}

TEST_F(TimeTable, SizeAndGlyphStatisticsComeFromTheValidCases) {
    // Case 10 has a missing time and is not valid, so its size 100 and glyph -5 are ignored. Of
    // the rest, case 2's size is missing, leaving 2, 4 and seven sixes: 48 over 9 values.
    KvTable* t = adopt({reals("t", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kMissing}),
                        texts("c", {"a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a"}),
                        reals("s", {2, 4, kMissing, 6, 6, 6, 6, 6, 6, 6, 100}),
                        reals("g", {90, 80, 70, 60, 50, 40, 30, 20, 10, 10, -5})});
    View& v = view(t);
    v.BindSlot("Size", "s");
    v.BindSlot("Glyph/Angle", "g");
    EXPECT_EQ(v.SizeMin(), 2);
    EXPECT_EQ(v.SizeMax(), 6);
    EXPECT_DOUBLE_EQ(v.SizeMean(), 48.0 / 9) << "missing sizes and invalid cases are left out";
    EXPECT_EQ(v.AngleMin(), 10);
    EXPECT_EQ(v.AngleMax(), 90);
    std::vector<std::pair<double, int>> glyphs;
    // The glyph map keeps the seven smallest distinct glyph values with ranks 1 to 7; 10 appears
    // twice yet takes a single rank, and 80 and 90 fall outside.
    KvMapIterator<double, int> it(v.GlyphValueMap());
    while (it.Next()) {
        glyphs.emplace_back(it.Key(), it.Value());
    }
    EXPECT_EQ(glyphs, (std::vector<std::pair<double, int>>{
                          {10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}, {60, 6}, {70, 7}}));

    // One value only: the range is one wide.
    KvTable* flat = adopt({reals("t", {1, 2}), texts("c", {"a", "b"}), reals("s", {3, 3})});
    // Both statistics see only the value 3, and each maximum becomes 3 + 1 = 4.
    View& w = view(flat);
    w.BindSlot("Size", "s");
    w.BindSlot("Glyph/Angle", "s");
    EXPECT_EQ(w.SizeMax(), 4);
    EXPECT_EQ(w.AngleMax(), 4);
}

TEST_F(TimeTable, OverlappingDurationsOfARowTakeLanesAndTheLaneSearchStopsAtTheLast) {
    // In row a, cases 0 (0..10), 1 (1..11) and 2 (2..12) overlap and take lanes 0, 1 and 2. Case 3
    // has no duration and case 4 starts at 20 after all have ended, so both take lane 0. Case 5 is
    // alone in row b.
    std::vector<double> times{0, 1, 2, 3, 20, 0};
    std::vector<double> durations{10, 10, 10, kMissing, 1, 10};
    std::vector<std::optional<std::string>> rows{"a", "a", "a", "a", "a", "b"};
    // 300 more overlapping durations in row c.
    for (int i = 0; i < 300; ++i) {
        times.push_back(i * 0.01);
        durations.push_back(100);
        rows.push_back("c");
    }
    View& v = view(adopt({reals("t", times), texts("c", rows), reals("d", durations)}));
    v.BindSlot("Duration", "d");
    const std::vector<unsigned char>& lanes = v.LaneOfCase();
    EXPECT_EQ((std::vector<int>{lanes[0], lanes[1], lanes[2], lanes[3], lanes[4], lanes[5]}),
              (std::vector<int>{0, 1, 2, 0, 0, 0}));
    // Lanes are stored as unsigned char: the 256th overlapping duration of row c gets lane 255,
    // and every later one stays there.
    EXPECT_EQ(lanes[6 + 254], 254);
    EXPECT_EQ(lanes[6 + 255], 255);
    EXPECT_EQ(lanes[6 + 299], 255) << "past the last lane the search stops there";
    // CasesByTime holds one entry per case.
    EXPECT_EQ(v.CasesByTime().size(), times.size());
}

// ---- Layout ----

TEST_F(TimeTable, TheLayoutPlacesThePlotTheGroupsAndTheirRows) {
    // Two groups: A with rows x, y and z, and B with rows w and x, five rows in all.
    KvTable* t = adopt({reals("t", {0, 1, 2, 3, 4}), texts("c", {"x", "y", "z", "x", "w"}),
                        texts("g", {"A", "A", "A", "B", "B"})});
    View& v = view(t, 420, 320);
    v.BindSlot("Group", "g");
    const int labels = v.LabelWidth();
    const int minimum = 10 + v.MeasureString("W...").width;
    // plotLeft is ten plus the label width, capped at 414 - 4*409/5 = 87 (integer division), and
    // never below ten plus the width of "W...".
    EXPECT_EQ(v.plotLeft, std::max(std::min(10 + labels, 414 - 4 * 409 / 5), minimum));
    // Forty pixels between plotRight and the right margin hold the count bars.
    EXPECT_EQ(v.plotRight, 414 - 40);
    EXPECT_EQ(v.RightMargin(), 414);
    EXPECT_EQ(v.plotTop, 5);
    EXPECT_EQ(v.plotBottom, 299);
    EXPECT_EQ(v.GroupHeaderHeight(), 14);
    EXPECT_EQ(v.VisibleRows(), 5);
    // Each row adds one font height to the virtual height, plus 34 pixels. The plot's 295 pixels
    // less those 34 are shared by five rows, 52.2 each.
    EXPECT_EQ(v.VirtualHeight(), 5 * v.FontHeight() + 34);
    EXPECT_DOUBLE_EQ(v.RowHeight(), (295.0 - 34) / 5);
    EXPECT_EQ(v.BaseRadius(), 7);
    EXPECT_EQ(v.Group(0).rowTop, 22);
    EXPECT_EQ(v.Group(0).rowBottom, static_cast<int>(3 * v.RowHeight() + 22));
    // B's rows begin below the plot top of 5, after 34 pixels and A's three rows; floor keeps them
    // on whole pixels.
    EXPECT_EQ(v.Group(1).rowTop, static_cast<int>(std::floor(34 + 5 + 3 * v.RowHeight())));
    EXPECT_TRUE(v.Group(1).onScreen);

    // A hidden group keeps its header; the others take its room.
    v.SetHiddenGroups("A");
    // Hiding A collapses its rows to nothing, so only B's two rows share the height: (295 - 34) /
    // 2 = 130.5 each.
    EXPECT_EQ(v.Group(0).rowBottom, v.Group(0).rowTop);
    EXPECT_DOUBLE_EQ(v.RowHeight(), (295.0 - 34) / 2);
    EXPECT_EQ(v.Group(1).rowTop, 39);

    // Panned up, the first group leaves the plot.
    v.SetHiddenGroups("");
    // A vertical pan shifts every row top by the same amount. Group 0 at 22 - 200 lies above the
    // plot and is off screen, while B, lower down, is still on it.
    v.SetParameter(KvBaseView::Param_PanY, -200.0);
    v.Layout();
    EXPECT_EQ(v.Group(0).rowTop, 22 - 200);
    EXPECT_FALSE(v.Group(0).onScreen);
    EXPECT_TRUE(v.Group(1).onScreen);
}

TEST_F(TimeTable, EventsLieAtTheirTimeInTheCentreOfTheirRowsSlot) {
    // Rows are a and b. a, the smaller value, is row 1 and drawn in the top slot; b is in the
    // second slot.
    View& v = view(adopt({reals("t", {10, 20, 30}), texts("c", {"b", "a", "b"})}));
    int x = 0;
    int y = 0;
    int width = 0;
    ASSERT_TRUE(v.ItemExtent(1, x, y, width));
    const double span = v.TimeTo() - v.TimeFrom();
    // ItemExtent reports x one pixel left of the event's pixel. That pixel is plotLeft plus the
    // time's share of the plot width, truncated. An event without a duration has width 2.
    EXPECT_EQ(x + 1, v.plotLeft +
                         static_cast<int>((20 - v.TimeFrom()) * (v.plotRight - v.plotLeft) / span));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(y, static_cast<int>(0.5 * v.RowHeight() + v.Group(0).rowTop)) << "a on top";
    ASSERT_TRUE(v.ItemExtent(2, x, y, width));
    EXPECT_EQ(y, static_cast<int>(1.5 * v.RowHeight() + v.Group(0).rowTop));
    // Indices outside 0..2 give false.
    EXPECT_FALSE(v.ItemExtent(3, x, y, width));
    EXPECT_FALSE(v.ItemExtent(-1, x, y, width));
}

// A duration near the largest double stretches the time range past what a product with the
// plot's width can hold: the events still lie where their times put them.
TEST_F(TimeTable, EventsOfAnEnormousTimeRangeStayOnTheirPixels) {
    // Case 0 starts at 0 and so must lie at the plot's left, with its duration reaching near the
    // right. Case 1 at 1e300 is a tiny share of the span and must still fall inside the plot.
    View& v = view(adopt({reals("t", {0, 1e300}), texts("c", {"a", "b"}), reals("d", {1e308, 1})}));
    v.BindSlot("Duration", "d");
    v.Layout();
    int x = 0;
    int y = 0;
    int width = 0;
    ASSERT_TRUE(v.ItemExtent(0, x, y, width));
    EXPECT_GE(x, v.plotLeft - 1);
    EXPECT_LE(x, v.plotLeft + 20);
    EXPECT_GE(x + width, v.plotRight - 20) << "the duration reaches the right of the plot";
    ASSERT_TRUE(v.ItemExtent(1, x, y, width));
    EXPECT_GE(x, v.plotLeft - 1);
    EXPECT_LE(x, v.plotRight);
}

// ---- Drawing ----

// One event per glyph value of nine: the seven smallest have glyphs of their own, the others
// are points.
TEST_F(TimeTable, GlyphShapesFollowTheSevenSmallestGlyphValues) {
    std::vector<double> times;
    std::vector<double> glyphs;
    // Glyph values fall from 90 for case 0 to 10 for case 8, so case order is the reverse of glyph
    // rank.
    for (int i = 0; i < 9; ++i) {
        times.push_back(i);
        glyphs.push_back(90 - 10 * i);
    }
    View& v = view(adopt({reals("t", times),
                          texts("c", std::vector<std::optional<std::string>>(9, std::string("a"))),
                          reals("g", glyphs)}),
                   600, 200);
    v.BindSlot("Glyph/Angle", "g");
    // Selecting every case makes each event line end in the selected colour.
    KvModifyTable(*v.Table()).SelectAll();
    const int s = static_cast<int>(v.BaseRadius());
    ASSERT_GT(s, 1);
    // Each expected line holds the operation, the event's pixel x and centre y, then radius and
    // glyph number, with 0 0 for a point; the glyph numbers are compared as recorded.
    const std::vector<std::string> events = v.Events();
    // Value 10 (case 8) is glyph 1, ..., value 70 (case 2) glyph 7; 80 and 90 are points.
    const std::string shapes[] = {
        "stamp %X% %Y% 0 0",                         // 90: no glyph of its own
        "stamp %X% %Y% 0 0",                         // 80
        "stamp %X% %Y% " + std::to_string(s) + " 5", // 70: plus
        "stamp %X% %Y% " + std::to_string(s) + " 6", // 60: downward triangle
        "stamp %X% %Y% " + std::to_string(s) + " 2", // 50: triangle
        "stamp %X% %Y% " + std::to_string(s) + " 4", // 40: cross
        "stamp %X% %Y% " + std::to_string(s) + " 9", // 30: square
        "stamp %X% %Y% " + std::to_string(s) + " 0", // 20: circle
        "needle %X% %Y% 0 " + std::to_string(-s),    // 10: the vertical needle
    };
    ASSERT_EQ(events.size(), 9u) << testing::PrintToString(events);
    for (int i = 0; i < 9; ++i) {
        int x = 0;
        int y = 0;
        int width = 0;
        ASSERT_TRUE(v.ItemExtent(i, x, y, width));
        std::string expected = shapes[i];
        // x + 1 is the event's own pixel, since ItemExtent reports one pixel to its left.
        expected.replace(expected.find("%X%"), 3, std::to_string(x + 1));
        expected.replace(expected.find("%Y%"), 3, std::to_string(y));
        EXPECT_EQ(events[static_cast<std::size_t>(i)], expected + ' ' + hex(kSelected)) << i;
    }
}

TEST_F(TimeTable, AnglesTurnTheNeedleOverAHalfTurnWithTheLargestValueOnTheLastDirection) {
    // Glyph values from 0 to 100 are spread over 20 directions, 0 to 19: 50 lands on 10, 99 on 19,
    // and the largest value, 100, also on the last direction, 19.
    View& v = view(adopt({reals("t", {1, 2, 3, 4}), texts("c", {"a", "a", "a", "a"}),
                          reals("g", {0, 50, 99, 100})}),
                   600, 200);
    v.BindSlot("Glyph/Angle", "g");
    v.SetParameter(View::Param_UseAngles, 1);
    const std::vector<std::string> events = v.Events();
    ASSERT_EQ(events.size(), 4u);
    const double r = v.BaseRadius();
    const int directions[] = {0, 10, 19, 19};
    for (int i = 0; i < 4; ++i) {
        // Each direction turns the needle by 0.1570796 radians, so direction 10 is about 1.57. x
        // grows with the sine and screen y falls with the cosine, so direction 0 points straight
        // up.
        const double k = directions[i] * 0.1570796;
        const int dx = static_cast<int>(r * std::sin(k));
        const int dy = static_cast<int>(r * -std::cos(k));
        EXPECT_NE(events[static_cast<std::size_t>(i)].find(' ' + std::to_string(dx) + ' ' +
                                                           std::to_string(dy) + " #"),
                  std::string::npos)
            << events[static_cast<std::size_t>(i)];
    }
}

TEST_F(TimeTable, SizesScaleTheGlyphsAndTinyPointsStillShow) {
    View& v = view(adopt({reals("t", {1, 2, 3, 4}), texts("c", {"a", "a", "a", "a"}),
                          reals("s", {1, 4, -4, kMissing})}),
                   600, 200);
    v.BindSlot("Size", "s");
    // The mean of the valid sizes is (1 + 4 - 4) / 3 = 1/3. Each radius scales with the square
    // root of size over mean: size 1 gives sqrt(3) times the base radius, size 4 gives sqrt(12)
    // times.
    const double mean = 1.0 / 3;
    const double base = v.BaseRadius();
    // The reach of each needle; a point reaches nowhere.
    auto radii = [&v] {
        std::vector<int> found;
        for (const std::string& line : v.Events()) {
            std::istringstream in(line);
            std::string op;
            int x = 0;
            int y = 0;
            int a = 0;
            int b = 0;
            in >> op >> x >> y >> a >> b;
            found.push_back(op == "needle" ? -b : a);
        }
        return found;
    };
    EXPECT_EQ(radii(), (std::vector<int>{static_cast<int>(std::sqrt(1 / mean) * base),
                                         static_cast<int>(std::sqrt(4 / mean) * base), 0,
                                         static_cast<int>(base)}))
        << "a negative ratio is the smallest size, a missing size the base";
    v.SetParameter(View::Param_PointsSize, 0.01);
    EXPECT_EQ(radii(), (std::vector<int>{0, 0, 0, 0})) << "a glyph of 0.51 is a point";
    EXPECT_EQ(starting(v.Events(), "stamp ").size(), 4u);
    v.SetParameter(View::Param_UseAngles, 1);
    v.SetParameter(View::Param_PointsSize, 1.0);
    // With angles, size 1 gives 3 times the base radius and size 4 gives twelve times.
    EXPECT_EQ(radii(),
              (std::vector<int>{static_cast<int>(1 * base / mean),
                                static_cast<int>(4 * base / mean), 0, static_cast<int>(base)}))
        << "with angles sizes grow with the value, not its root";
}

TEST_F(TimeTable, OverlappingDurationsLieOnLinesTwoPixelsApart) {
    // Ten rows in a plot of 137 pixels: rows of 12 pixels, glyphs of radius 4.
    std::vector<double> times{0, 1, 2, 3, 4};
    // Row a holds five durations starting at 0, 1, 2, 3 and 4, each ten long, so all overlap; rows
    // b to j hold one instant each, making ten rows.
    std::vector<double> durations{10, 10, 10, 10, 10};
    std::vector<std::optional<std::string>> rows{"a", "a", "a", "a", "a"};
    for (char c = 'b'; c <= 'j'; ++c) {
        times.push_back(1);
        durations.push_back(kMissing);
        rows.push_back(std::string(1, c));
    }
    View& v = view(adopt({reals("t", times), texts("c", rows), reals("d", durations)}), 420, 162);
    v.BindSlot("Duration", "d");
    ASSERT_EQ(v.BaseRadius(), 4);
    const std::vector<std::string> lines = starting(v.Events(), "line ");
    ASSERT_EQ(lines.size(), 5u);
    // Lanes 0 to 3 are drawn at y - 4 + 2n; the fifth overlapping duration's line comes back to
    // the top, y - 4.
    const int offsets[] = {-4, -2, 0, 2, -4};
    for (int i = 0; i < 5; ++i) {
        int x = 0;
        int y = 0;
        int width = 0;
        ASSERT_TRUE(v.ItemExtent(i, x, y, width));
        const int at = y + offsets[i];
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].rfind(
                      "line " + std::to_string(x) + ' ' + std::to_string(at) + ' ' +
                          std::to_string(x + width) + ' ' + std::to_string(at) + ' ',
                      0),
                  0u)
            << lines[static_cast<std::size_t>(i)];
    }
    // Filled, a duration is a band as high as its glyph.
    v.SetParameter(View::Param_FilledDurations, 1);
    const std::vector<std::string> bands = starting(v.Events(), "fillrect ");
    ASSERT_EQ(bands.size(), 5u);
    int x = 0;
    int y = 0;
    int width = 0;
    ASSERT_TRUE(v.ItemExtent(0, x, y, width));
    // The band starts at y - 4 and is 9 pixels high, twice the radius plus one.
    EXPECT_EQ(bands[0].rfind("fillrect " + std::to_string(x) + ' ' + std::to_string(y - 4) + ' ' +
                                 std::to_string(width) + " 9 ",
                             0),
              0u)
        << bands[0];
    // Turned by an angle, the band's ends slant.
    std::vector<double> angles(times.size(), 0.0);
    // Case 1 gets angle 100 and case 2 angle 50; over the range 0..100 those are directions 19 and
    // 10.
    angles[1] = 100;
    angles[2] = 50;
    KvTable* turned =
        adopt({reals("t", times), texts("c", rows), reals("d", durations), reals("a", angles)});
    View& w = view(turned, 420, 162);
    w.BindSlot("Duration", "d");
    w.BindSlot("Glyph/Angle", "a");
    w.SetParameter(View::Param_FilledDurations, 1);
    w.SetParameter(View::Param_UseAngles, 1);
    const std::vector<std::string> slanted = starting(w.Events(), "fillpolygon ");
    ASSERT_EQ(slanted.size(), 1u) << "only the half turn has ends that lean a whole pixel";
    ASSERT_TRUE(w.ItemExtent(2, x, y, width));
    // At direction 10 the offset truncates to (4, 0). For case 1 at direction 19, 4 * sin(19 *
    // 0.1570796) is about 0.62 and truncates to 0, so its ends stay upright and it is not among
    // the polygons.
    const int dx = static_cast<int>(4 * std::sin(10 * 0.1570796));
    const int dy = static_cast<int>(4 * -std::cos(10 * 0.1570796));
    std::ostringstream band;
    // The polygon runs top-left, top-right, bottom-right, bottom-left. The top ends are shifted by
    // (dx, dy), the bottom ends by (-dx, 1 - dy), and the polygon closes on its first point.
    band << "fillpolygon " << x + dx << ' ' << y + dy << ' ' << x + width + dx << ' ' << y + dy
         << ' ' << x + width - dx << ' ' << y - dy + 1 << ' ' << x - dx << ' ' << y - dy + 1 << ' '
         << x + dx << ' ' << y + dy;
    EXPECT_EQ(slanted[0].rfind(band.str(), 0), 0u) << slanted[0];
}

TEST_F(TimeTable, EventsTakeTheirCaseColourWhenSelectedAndOnlySelectedOnesShowWithoutUnselected) {
    // Case 0 stays unselected, case 1 is selected with no colour of its own, and case 2 is
    // selected and coloured 1, 2, 3.
    View& v = view(adopt({reals("t", {1, 2, 3}), texts("c", {"a", "a", "a"})}));
    KvModifyTable(*v.Table()).Select(1);
    KvModifyTable(*v.Table()).Select(2);
    KvModifyTable(*v.Table()).Color(2, KvColor(1, 2, 3));
    std::vector<std::string> colours;
    for (const std::string& line : v.Events()) {
        if (line.rfind("needle ", 0) == 0) {
            colours.push_back(line.substr(line.rfind(' ') + 1));
        }
    }
    EXPECT_EQ(colours, (Strings{hex(kUnselected), hex(kSelected), "#010203"}));
    // Hiding unselected events drops case 0's needle, and pointing where it was finds nothing.
    v.SetParameter(View::Param_ShowUnselected, 0);
    EXPECT_EQ(starting(v.Events(), "needle ").size(), 2u);
    int x = 0;
    int y = 0;
    int width = 0;
    ASSERT_TRUE(v.ItemExtent(0, x, y, width));
    EXPECT_EQ(v.ItemAt(x + 1, y, nullptr, nullptr), -1) << "an event not drawn is not found";
}

TEST_F(TimeTable, TheDecorationShowsHeadersLabelsCountBarsAndTheTimeAxis) {
    // Group A holds x, x and y, and group B holds x, z and z; B is then hidden and case 0
    // selected.
    KvTable* t = adopt({reals("t", {0, 1, 2, 3, 4, 5}), texts("c", {"x", "x", "y", "x", "z", "z"}),
                        texts("g", {"A", "A", "A", "B", "B", "B"})});
    View& v = view(t);
    v.BindSlot("Group", "g");
    v.SetGroupVisible(1, false);
    v.Layout();
    KvModifyTable(*t).Select(0);
    const std::vector<std::string> lines = v.Record();
    // True when some recorded line begins with the given text.
    auto has = [&lines](const std::string& head) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    };
    const GpInfo& a = v.Group(0);
    // Headers are centred over the plot on their baseline, three pixels above the group's first
    // row.
    const std::string middle = std::to_string((v.plotLeft + v.plotRight) / 2);
    EXPECT_TRUE(has("text " + middle + ' ' + std::to_string(a.rowTop - 3) + ' ' +
                    std::to_string(KVDRAW_CENTER | KVDRAW_BASELINE) + " \"A\""));
    const GpInfo& b = v.Group(1);
    EXPECT_TRUE(has("text " + middle + ' ' + std::to_string(b.rowTop - 3) + ' ' +
                    std::to_string(KVDRAW_CENTER | KVDRAW_BASELINE) + " \"B\""))
        << "a hidden group keeps its header";
    // Row labels of the shown group only, right-aligned left of the plot.
    const std::string label = "text " + std::to_string(v.plotLeft - 3) + ' ';
    // Row labels start three pixels left of the plot; only A's rows x and y are labelled, since B
    // is hidden.
    int labels = 0;
    for (const std::string& line : lines) {
        labels += line.rfind(label, 0) == 0;
    }
    EXPECT_EQ(labels, 2);
    EXPECT_TRUE(has(label + std::to_string(v.SlotCentre(a, 0)) + ' ' +
                    std::to_string(KVDRAW_RIGHT | KVDRAW_MIDDLE) + " \"x\""));
    // Count bars: x has 2 of the largest weight 2, one of them selected.
    int y0 = static_cast<int>(v.SlotCentre(a, 0) - v.BaseRadius());
    const int height = static_cast<int>(y0 + 2 * v.BaseRadius() + 1) - y0;
    const int full = v.RightMargin() - v.plotRight - 1;
    EXPECT_TRUE(has("fillrect " + std::to_string(v.plotRight + 2) + ' ' + std::to_string(y0) + ' ' +
                    std::to_string(full) + ' ' + std::to_string(height) + ' ' +
                    hex(KvWindow::ResourceColor(KvResource::KVCOLOR_LABEL))));
    EXPECT_TRUE(has("fillrect " + std::to_string(v.plotRight + 2) + ' ' + std::to_string(y0) + ' ' +
                    std::to_string(full / 2) + ' ' + std::to_string(height) + ' ' +
                    hex(kSelected)));
    // Ticks of the time axis with their labels under them, and the frame.
    ASSERT_FALSE(v.Ticks().empty());
    const KvTick& tick = v.Ticks().front();
    // Each tick has a two-pixel line down from plotBottom and a label centred 14 pixels under the
    // plot; the frame is a rect of the plot's size.
    const int x = v.TimePixel(tick.position);
    EXPECT_TRUE(has("line " + std::to_string(x) + ' ' + std::to_string(v.plotBottom) + ' ' +
                    std::to_string(x) + ' ' + std::to_string(v.plotBottom + 2)));
    EXPECT_TRUE(has("text " + std::to_string(x) + ' ' + std::to_string(v.plotBottom + 14) + ' ' +
                    std::to_string(KVDRAW_CENTER) + " \"" + tick.label + '"'));
    EXPECT_TRUE(has("rect " + std::to_string(v.plotLeft) + ' ' + std::to_string(v.plotTop) + ' ' +
                    std::to_string(v.plotRight - v.plotLeft) + ' ' +
                    std::to_string(v.plotBottom - v.plotTop)));
}

TEST_F(TimeTable, AnEmptyTableDrawsNothingButTheBackground) {
    // With no cases, the single group remains and only the background fill is recorded.
    View& v = view(adopt({reals("t", {}), texts("c", {})}));
    EXPECT_EQ(v.GroupCount(), 1);
    const std::vector<std::string> lines = v.Record();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("fillrect 0 0 ", 0), 0u);
}

// ---- Layers ----

TEST_F(TimeTable, ASelectionChangeDrawsTheEventsAloneAndThePointerAndTheFocusNeither) {
    // Rows are b (row 0) and a (row 1).
    KvTable* t = adopt({reals("t", {1, 2, 3}), texts("c", {"a", "b", "a"})});
    View& v = view(t);
    // The first pump paints once: one decoration and one scene.
    PumpPendingMessages();
    ASSERT_EQ(v.decorations, 1);
    ASSERT_EQ(v.scenes, 1);
    // A selection change redraws only the events; case 1 is b, so row 0 has one selected case.
    KvModifyTable(*t).Select(1);
    PumpPendingMessages();
    EXPECT_EQ(v.decorations, 1);
    EXPECT_EQ(v.scenes, 2);
    EXPECT_EQ(v.Group(0).rowSelectedCounts, (std::vector<int>{1, 0}));
    const int indications = v.indications;
    // Moving the pointer and changing the focus redraw the indication alone; case 2 is a, so the
    // focus row is 1.
    v.Locate(v.plotLeft + 5, v.SlotCentre(v.Group(0), 1));
    KvModifyTable(*t).Focus(2);
    PumpPendingMessages();
    EXPECT_EQ(v.decorations, 1);
    EXPECT_EQ(v.scenes, 2);
    EXPECT_GT(v.indications, indications);
    EXPECT_EQ(v.FocusRow(), 1);
    KvModifyTable(*t).Delete(0);
    PumpPendingMessages();
    EXPECT_EQ(v.decorations, 2) << "a change of the cases shown lays everything out again";
}

// ---- Pointing and selection ----

TEST_F(TimeTable, APointFindsTheEventsItHitsElseTheNearestStartWithinTenPixels) {
    // Case 0 lasts from 10 to 40 in row a; the others are instants, and case 4 is in row b.
    KvTable* t = adopt({reals("t", {10, 20, 12, 90, 10}), texts("c", {"a", "a", "a", "a", "b"}),
                        reals("d", {30, kMissing, kMissing, kMissing, kMissing})});
    View& v = view(t, 620, 200);
    v.BindSlot("Duration", "d");
    int x = 0;
    int y = 0;
    int width = 0;
    ASSERT_TRUE(v.ItemExtent(1, x, y, width));
    const int at20 = x + 1;
    int count = 0;
    std::vector<int> rows;
    // At 20 the duration of case 0 and the event of case 1 are hit: the later start wins.
    EXPECT_EQ(v.ItemAt(at20, y, &count, &rows), 1);
    // The list filled as rows holds the cases hit, here 0 and 1 in either order.
    EXPECT_EQ(count, 2);
    EXPECT_EQ((std::set<int>(rows.begin(), rows.end())), (std::set<int>{0, 1}));
    // Past the duration's end, only the nearest start within ten pixels.
    ASSERT_TRUE(v.ItemExtent(0, x, y, width));
    const int end = x + width;
    ASSERT_TRUE(v.ItemExtent(3, x, y, width));
    const int at90 = x + 1;
    // Nine pixels left of 90, the start of case 3 is within reach. At ten pixels it is not, so the
    // answer is case 0 if that pixel still lies in its duration, else -1.
    EXPECT_EQ(v.ItemAt(at90 - 9, y, &count, &rows), 3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rows, (std::vector<int>{3}));
    EXPECT_EQ(v.ItemAt(at90 - 10, y, &count, &rows), at90 - 10 <= end ? 0 : -1);
    // Another row, the header band and the margins find nothing.
    ASSERT_TRUE(v.ItemExtent(4, x, y, width));
    // Case 4's row at the x of 90 has no event near, and count is reset to 0.
    EXPECT_EQ(v.ItemAt(at90, y, &count, &rows), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(v.ItemAt(at20, v.Group(0).rowTop - 2, nullptr, nullptr), -1);
    EXPECT_EQ(v.ItemAt(v.plotLeft - 1, y, nullptr, nullptr), -1);
}

TEST_F(TimeTable, ARubberBandSelectsTheEventsItTouches) {
    // Cases 0 and 1 are instants at 10 and 20 in row a; case 2 at 30 and case 3 from 40 to 55 are
    // in row b.
    KvTable* t = adopt({reals("t", {10, 20, 30, 40}), texts("c", {"a", "a", "b", "b"}),
                        reals("d", {kMissing, kMissing, kMissing, 15})});
    View& v = view(t, 620, 300);
    v.BindSlot("Duration", "d");
    int x = 0;
    int y = 0;
    int width = 0;
    ASSERT_TRUE(v.ItemExtent(1, x, y, width));
    // The band begins two pixels up and left of case 1, so case 0 at 10 lies outside it.
    const int left = x - 2;
    const int top = y - 2;
    ASSERT_TRUE(v.ItemExtent(3, x, y, width));
    // From just left of case 1 down to row b, ending inside case 3's duration.
    v.DoSelect(KvSelector::Rect({double(left), double(top)}, {double(x + 5), double(y)}),
               KvModifyTable::Replace);
    std::vector<int> selected;
    for (int i = 0; i < 4; ++i) {
        if (t->IsSelected(i)) {
            selected.push_back(i);
        }
    }
    // Replace leaves exactly the touched cases selected: 1, 2 and 3.
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 3}));
}

TEST_F(TimeTable, ThePointerIsFollowedByTimeGroupAndRow) {
    View& v = view(adopt({reals("t", {10, 20}), texts("c", {"a", "b"})}));
    // Slot 1 of group 0 holds b, which is row 0.
    const int y = v.SlotCentre(v.Group(0), 1);
    EXPECT_TRUE(v.Locate(v.plotLeft, y));
    // At the plot's left edge, the pointer time is the window's start, truncated.
    EXPECT_EQ(v.PointerTime(), std::trunc(v.TimeFrom()));
    EXPECT_EQ(v.PointerGroup(), 0);
    EXPECT_EQ(v.PointerRow(), 0) << "b is row 0 in the second slot";
    EXPECT_TRUE(v.Locate(v.plotLeft - 3, y)) << "over a row label: the row, no time";
    EXPECT_EQ(v.PointerTime(), View::kNoFocusTime);
    // Below and left of the plot the pointer is over nothing, and the group is -1.
    EXPECT_FALSE(v.Locate(v.plotLeft - 3, v.plotBottom + 10));
    EXPECT_EQ(v.PointerGroup(), -1);
}

TEST_F(TimeTable, ZoomToSelectionWidensTheSelectedTimesOrResetsForMostOfTheRange) {
    // Case 1 at 40 and case 2 from 50 to 60 will be selected; their extent of 20 is padded by 20 /
    // 40 = 0.5 on each side.
    KvTable* t = adopt({reals("t", {0, 40, 50, 100}), texts("c", {"a", "a", "a", "a"}),
                        reals("d", {kMissing, kMissing, 10, kMissing})});
    View& v = view(t);
    v.BindSlot("Duration", "d");
    KvModifyTable(*t).Select(1);
    KvModifyTable(*t).Select(2);
    v.ZoomSelected();
    // 40 ... 60, padded by a fortieth on each side.
    v.Layout();
    EXPECT_NEAR(v.TimeFrom(), 39.5, 1e-6);
    EXPECT_NEAR(v.TimeTo(), 60.5, 1e-6);
    // The zoom is recorded as an undo step.
    EXPECT_TRUE(KvSession::Default()->CanUndo());
    // Selecting all covers 0..100, most of the range, so the zoom resets to 1 and the pan to 0.
    KvModifyTable(*t).SelectAll();
    v.ZoomSelected();
    EXPECT_EQ(v.ZoomXScale(), 1.0);
    EXPECT_EQ(v.PanX(), 0);
    KvModifyTable(*t).SelectNone();
    v.SetParameter(KvBaseView::Param_ZoomX, 2.0);
    v.ZoomSelected();
    EXPECT_EQ(v.ZoomXScale(), 2.0) << "nothing selected: nothing changes";
}

// ---- Notices ----

TEST_F(TimeTable, SelectionFocusAndDeletionReachTheCountsAndTheModel) {
    // Group G holds a, b and a; group H holds c.
    KvTable* t = adopt({reals("t", {1, 2, 3, 4}), texts("c", {"a", "b", "a", "c"}),
                        texts("g", {"G", "G", "G", "H"})});
    View& v = view(t);
    v.BindSlot("Group", "g");
    KvModifyTable(*t).SelectAll();
    // Row 0 of G is b with one case and row 1 is a with two; with all selected, counts and weights
    // agree.
    EXPECT_EQ(v.Group(0).rowSelectedCounts, (std::vector<int>{1, 2}));
    EXPECT_EQ(v.Group(0).rowSelectedWeights, (std::vector<int>{1, 2}));
    KvModifyTable(*t).Focus(3);
    // Case 3 at time 4 is the only case of H: group 1, row 0.
    EXPECT_EQ(v.FocusGroup(), 1);
    EXPECT_EQ(v.FocusRow(), 0);
    EXPECT_EQ(v.FocusTime(), 4);
    KvModifyTable(*t).Delete(3);
    EXPECT_EQ(v.GroupCount(), 1) << "a group whose cases are all deleted goes";
    EXPECT_EQ(v.FocusGroup(), -1);
    // c is the category field's name, given to the single group from before Group was bound, and
    // it stays registered.
    EXPECT_EQ(v.GroupOrder(), (Strings{"c", "G", "H"})) << "names once seen stay in the order";
    KvModifyTable(*t).Restore(3);
    EXPECT_EQ(v.GroupCount(), 2);
    // Restored, H comes back, and case 3 is still selected.
    EXPECT_EQ(v.Group(1).rowSelectedCounts, (std::vector<int>{1}));
}

TEST_F(TimeTable, SlotsOutsideTheFourAreRefused) {
    View& v = view(adopt({reals("t", {1}), texts("c", {"a"}), reals("s", {2})}));
    // Probe makes the protected AcceptSlot and SlotChanged reachable; their member pointers are
    // cast to View's type and called on v.
    struct Probe : View {
        using View::AcceptSlot;
        using View::SlotChanged;
    };
    // Slots below 0 or from 4 up throw KvError naming the method and the slot; SlotChanged's error
    // also carries the code "Slot".
    for (int slot : {-1, 4, 99}) {
        try {
            (v.*static_cast<void (View::*)(int)>(&Probe::AcceptSlot))(slot);
            ADD_FAILURE() << "accepted slot " << slot;
        } catch (const KvError& e) {
            EXPECT_EQ(e.Message(), "AcceptSlot passed slot " + std::to_string(slot));
        }
        try {
            (v.*static_cast<void (View::*)(int)>(&Probe::SlotChanged))(slot);
            ADD_FAILURE() << "changed slot " << slot;
        } catch (const KvError& e) {
            EXPECT_EQ(e.Message(), "SlotChanged passed slot " + std::to_string(slot));
            EXPECT_EQ(e.Code(), "Slot");
        }
    }
    v.BindSlot("Size", "s");
    EXPECT_EQ(v.SizeName().View(), "s");
    // Binding an empty name clears the slot: it has no field and an empty name.
    v.BindSlot("Size", "");
    EXPECT_EQ(v.SizeField(), nullptr);
    EXPECT_EQ(v.SizeName().View(), "");
}

// ---- Commands ----

TEST_F(TimeTable, PointSizeCommandsScaleThePointsAsOneUndoStepEach) {
    View& v = view(adopt({reals("t", {1, 2}), texts("c", {"a", "b"})}));
    // Each larger step multiplies by 1.25, so 1.25^3 = 1.953125, and a smaller step divides,
    // giving 1.5625. Each command is its own undo step, named after the view's title.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.Command(View::CmdPointsLarger, KvCharStar(), 0, 0), 1);
    }
    EXPECT_DOUBLE_EQ(v.PointsSize(), 1.953125);
    EXPECT_EQ(KvSession::Default()->UndoName(), "Time Table Larger Points");
    v.Command(View::CmdPointsSmaller, KvCharStar(), 0, 0);
    EXPECT_DOUBLE_EQ(v.PointsSize(), 1.5625);
    EXPECT_EQ(KvSession::Default()->UndoName(), "Time Table Smaller Points");
    KvSession::Default()->Undo();
    EXPECT_DOUBLE_EQ(v.PointsSize(), 1.953125);
    v.Command(View::CmdPointsDefault, KvCharStar(), 0, 0);
    EXPECT_EQ(v.PointsSize(), 1.0);
    EXPECT_EQ(KvSession::Default()->UndoName(), "Time Table Default Points");
    // Past the largest number the size stays where it is.
    v.SetParameter(View::Param_PointsSize, DBL_MAX);
    v.Command(View::CmdPointsLarger, KvCharStar(), 0, 0);
    EXPECT_EQ(v.PointsSize(), DBL_MAX);
}

TEST_F(TimeTable, GroupsAreShownHiddenAndToggledByNameOrIndex) {
    KvTable* t =
        adopt({reals("t", {1, 2, 3}), texts("c", {"a", "b", "c"}), texts("g", {"A", "B", "C"})});
    View& v = view(t);
    v.BindSlot("Group", "g");
    struct Step {
        int command;
        const char* name;
        int index;
        int answer;
        const char* hidden;
    };
    // An empty name lets the index choose the group; toggling C shows it again. An unknown name or
    // an index out of range hides nothing, and hide and show still answer 1 where toggle answers
    // 0. HiddenGroups lists hidden names separated by spaces.
    const Step steps[] = {
        {View::CmdHideGroup, "B", 0, 1, "B"},      {View::CmdHideGroup, "", 2, 1, "B C"},
        {View::CmdToggleGroup, "C", 0, 1, "B"},    {View::CmdToggleGroup, "", 1, 1, ""},
        {View::CmdToggleGroup, "A", 1, 1, "A"},    {View::CmdShowGroup, "", 0, 1, ""},
        {View::CmdHideGroup, "nothing", 0, 1, ""}, {View::CmdShowGroup, "", 3, 1, ""},
        {View::CmdToggleGroup, "", -1, 0, ""},     {View::CmdToggleGroup, "nothing", 0, 0, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.command) + " " + step.name + " " +
                     std::to_string(step.index));
        EXPECT_EQ(v.Command(step.command, step.name, step.index, 0), step.answer);
        EXPECT_EQ(v.HiddenGroups(), step.hidden);
    }
}

TEST_F(TimeTable, SortCommandsOrderAGroupsRows) {
    // Counts are 3 for "2", 2 for "1" and 1 for "3". Sorting by counts puts the largest on top;
    // sorting by categories gives 1, 2, 3.
    KvTable* t = adopt({reals("t", {1, 2, 3, 4, 5, 6}), texts("c", {"3", "1", "1", "2", "2", "2"}),
                        texts("g", {"A", "A", "A", "A", "A", "A"})});
    View& v = view(t);
    v.BindSlot("Group", "g");
    EXPECT_EQ(v.Command(View::CmdSortCounts, "A", 0, 0), 1);
    EXPECT_EQ(v.Shown(0), (Strings{"2", "1", "3"}));
    EXPECT_EQ(v.Command(View::CmdSortCategories, "", 0, 0), 1);
    EXPECT_EQ(v.Shown(0), (Strings{"1", "2", "3"}));
    // Index 1 names no group here, and neither does Z: the command answers 0.
    EXPECT_EQ(v.Command(View::CmdSortCounts, "", 1, 0), 0);
    EXPECT_EQ(v.Command(View::CmdSortCounts, "Z", 0, 0), 0);
}

TEST_F(TimeTable, VerticalZoomCommandsSetZoomAndPanAsOneUndoStep) {
    // 200 rows in a plot 101 pixels high.
    std::vector<double> times;
    std::vector<std::optional<std::string>> rows;
    for (int i = 0; i < 200; ++i) {
        times.push_back(i);
        rows.push_back("r" + std::to_string(1000 + i));
    }
    // At height 126 the plot is 101 pixels high.
    View& v = view(adopt({reals("t", times), texts("c", rows)}), 420, 126);
    ASSERT_EQ(v.plotBottom - v.plotTop + 1, 101);
    v.SetParameter(KvBaseView::Param_PanY, 30.0);
    // Clearing the history after the pan leaves the line-per-pixel command as the only undo step.
    KvSession::Default()->ClearHistory();
    EXPECT_EQ(v.Command(View::CmdLinePerPixel, KvCharStar(), 0, 0), 1);
    // 200 rows in 101 pixels make the vertical zoom 200 / 101, and the pan goes back to 0 in the
    // same step.
    EXPECT_DOUBLE_EQ(v.ZoomYScale(), 200.0 / 101);
    EXPECT_EQ(v.PanY(), 0);
    EXPECT_EQ(KvSession::Default()->UndoName(), "Time Table Line/Pixel");
    v.Layout();
    EXPECT_NEAR(v.RowHeight(), 1.0, 0.2) << "about one pixel per row";
    KvSession::Default()->Undo();
    EXPECT_EQ(v.ZoomYScale(), 1.0);
    EXPECT_EQ(v.PanY(), 30) << "one step: zoom and pan come back together";
    EXPECT_FALSE(KvSession::Default()->CanUndo());

    v.Layout();
    v.Command(View::CmdFullSize, KvCharStar(), 0, 0);
    // Full size zooms by the virtual height over the plot height, so each row gets about a font's
    // height.
    EXPECT_DOUBLE_EQ(v.ZoomYScale(),
                     static_cast<double>(v.VirtualHeight()) / (v.plotBottom - v.plotTop));
    EXPECT_EQ(KvSession::Default()->UndoName(), "Time Table Full Size");
    v.Layout();
    EXPECT_NEAR(v.RowHeight(), v.FontHeight(), 1.0) << "every row at the font's height";
    v.Command(View::CmdFitAll, KvCharStar(), 0, 0);
    EXPECT_EQ(v.ZoomYScale(), 1.0);
    EXPECT_EQ(KvSession::Default()->UndoName(), "Time Table Fit All");
}

// ---- Menus and keys ----

TEST_F(TimeTable, ThePopupMenuNamesTheGroupUnderThePointer) {
    KvTable* t = adopt({reals("t", {1, 2}), texts("c", {"a", "b"}), texts("g", {"A", "B"})});
    View& v = view(t);
    v.BindSlot("Group", "g");
    const GpInfo& b = v.Group(1);
    // Moves the pointer to y just inside the plot, then builds and updates a fresh menu whose
    // group items name the group under it.
    auto menuAt = [&v](int y) {
        v.Send(WM_MOUSEMOVE, 0, v.plotLeft + 10, y);
        auto menu = std::make_unique<KvMenu>();
        v.BuildMenu(*menu, true);
        v.UpdateMenu(*menu);
        return menu;
    };
    std::unique_ptr<KvMenu> menu = menuAt(b.rowTop + 1);
    EXPECT_EQ(v.MenuGroup(), 1);
    EXPECT_EQ(menu->Text(View::CmdToggleGroup), "Hide \"B\"");
    EXPECT_EQ(v.MenuLabel().View(), "Hide \"B\"");
    EXPECT_EQ(menu->Text(View::CmdSortCategories), "Sort \"B\" Categories");
    EXPECT_EQ(menu->Text(View::CmdSortCounts), "Sort \"B\" Counts");
    EXPECT_TRUE(menu->IsEnabled(View::CmdToggleGroup));
    EXPECT_EQ(menu->Text(View::CmdFullSize), "Full Size");
    EXPECT_EQ(menu->Text(View::CmdFitAll), "Fit All");
    EXPECT_EQ(menu->Text(View::CmdLinePerPixel), "Line per Pixel");
    const std::vector<int> ids = menu->Ids();
    // The menu starts with the three group items, an entry of id 0, then the three zoom items; the
    // base's Properties item comes somewhere after.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 7),
              (std::vector<int>{View::CmdToggleGroup, View::CmdSortCategories, View::CmdSortCounts,
                                0, View::CmdFullSize, View::CmdFitAll, View::CmdLinePerPixel}));
    EXPECT_NE(std::find(ids.begin(), ids.end(), KvBaseView::CmdProperties), ids.end());

    // Choosing the item toggles the group; the next menu offers to show it.
    EXPECT_TRUE(v.DoMenuItem(View::CmdToggleGroup));
    EXPECT_FALSE(v.Group(1).visible);
    // Two pixels above the hidden group's rows, in its header, the pointer still finds B.
    menu = menuAt(v.Group(1).rowTop - 2);
    EXPECT_EQ(menu->Text(View::CmdToggleGroup), "Show \"B\"");
    EXPECT_TRUE(v.DoMenuItem(View::CmdToggleGroup));
    EXPECT_TRUE(v.Group(1).visible);

    // Under the plot there is no group: general labels, disabled, and choosing does nothing.
    menu = menuAt(v.plotBottom + 5);
    EXPECT_EQ(v.MenuGroup(), -1);
    EXPECT_EQ(menu->Text(View::CmdToggleGroup), "Hide/Show Group");
    EXPECT_EQ(menu->Text(View::CmdSortCategories), "Sort Group Categories");
    EXPECT_EQ(menu->Text(View::CmdSortCounts), "Sort Group Counts");
    EXPECT_FALSE(menu->IsEnabled(View::CmdSortCounts));
    // With no group under the pointer, the item answers true and hides nothing.
    EXPECT_TRUE(v.DoMenuItem(View::CmdHideGroup));
    EXPECT_EQ(v.HiddenGroups(), "");
}

TEST_F(TimeTable, KeysChangeThePointSize) {
    View& v = view(adopt({reals("t", {1, 2}), texts("c", {"a", "b"})}));
    // The window needs focus so that injected characters reach it.
    SetFocus(v.WindowHandle());
    struct Key {
        char key;
        bool shift;
        double size;
        bool taken;
    };
    // Each step starts from the previous size: + and > grow by 1.25, - and < shrink. Unshifted, .
    // = and , are taken but leave 1.0; shifted, . and = grow and , shrinks. Space returns to 1.0,
    // and x is refused.
    const Key keys[] = {
        {'+', false, 1.25, true}, {'>', false, 1.5625, true}, {'-', false, 1.25, true},
        {'<', false, 1.0, true},  {'.', false, 1.0, true},    {'=', false, 1.0, true},
        {',', false, 1.0, true},  {'.', true, 1.25, true},    {'=', true, 1.5625, true},
        {',', true, 1.25, true},  {' ', false, 1.0, true},    {'x', false, 1.0, false},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(std::string(1, key.key) + (key.shift ? " with Shift" : ""));
        if (key.shift) {
            // Shift is held around the character so the view sees it pressed.
            InjectKey(VK_SHIFT, true);
        }
        InjectChar(key.key);
        if (key.shift) {
            InjectKey(VK_SHIFT, false);
        }
        PumpPendingMessages();
        EXPECT_DOUBLE_EQ(v.PointsSize(), key.size);
        EXPECT_EQ(v.keyTaken, key.taken);
    }
}

// ---- Drags ----

TEST_F(TimeTable, DraggingAGroupsHeaderMovesItAndEscapeOrTheCancelPutsItBack) {
    // Four groups, A, B, C and D, of one case each.
    KvTable* t = adopt({reals("t", {1, 2, 3, 4}), texts("c", {"a", "b", "c", "d"}),
                        texts("g", {"A", "B", "C", "D"})});
    View& v = view(t);
    v.BindSlot("Group", "g");
    ASSERT_EQ(v.Placed(), (Strings{"A", "B", "C", "D"}));
    const int x = v.plotLeft + 20;
    // A group's header lies five pixels above its rows.
    auto header = [&v](const char* name) { return v.Group(v.FindGroup(name)).rowTop - 5; };

    // A press on C's header starts a group drag: group 2, no row, and the grab cursor.
    v.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, header("C"));
    EXPECT_EQ(v.DragGroup(), 2);
    EXPECT_EQ(v.DragRow(), -1);
    EXPECT_STREQ(GetCursorName(v.Cursor()), IDC_GRAB);
    // Moving over A's header places C before A at once.
    v.Send(WM_MOUSEMOVE, MK_LBUTTON, x, header("A"));
    EXPECT_EQ(v.Placed(), (Strings{"C", "A", "B", "D"}));
    SendMessage(v.WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(v.DragGroup(), -1);
    EXPECT_EQ(v.Placed(), (Strings{"A", "B", "C", "D"})) << "Escape restores the order";

    v.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, header("C"));
    v.Send(WM_MOUSEMOVE, MK_LBUTTON, x, header("A"));
    // Dragged below the plot and released there, C keeps the place it reached over A's header.
    v.Send(WM_MOUSEMOVE, MK_LBUTTON, x, v.plotBottom + 40);
    v.Send(WM_LBUTTONUP, 0, x, v.plotBottom + 40);
    EXPECT_EQ(v.Placed(), (Strings{"C", "A", "B", "D"})) << "released, the order stays";
    EXPECT_EQ(v.DragGroup(), -1);
    EXPECT_EQ(KvSession::Default()->CanUndo(), false) << "the group order is no undo step";

    // A press on a row (not a header) inside the plot is the base's selection gesture.
    KvModifyTable(*t).SelectNone();
    // A press on a row inside the plot starts no group drag; the release ends the gesture.
    v.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, v.SlotCentre(v.Group(0), 0));
    EXPECT_EQ(v.DragGroup(), -1);
    v.Send(WM_LBUTTONUP, 0, x, v.SlotCentre(v.Group(0), 0));
}

TEST_F(TimeTable, DraggingARowsLabelMovesItsCategoryWithinItsGroup) {
    KvTable* t =
        adopt({reals("t", {1, 2, 3, 4}), texts("c", {"first", "second", "third", "first"})});
    View& v = view(t);
    // first, second, third from the top: texts sort that way.
    ASSERT_EQ(v.Shown(0), (Strings{"first", "second", "third"}));
    const int x = v.plotLeft - 5;
    const GpInfo& g = v.Group(0);
    // A press on a row label left of the plot starts a row drag. Slot 0 holds first, the smallest
    // value and so the last row, 2.
    v.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, v.SlotCentre(g, 0));
    EXPECT_EQ(v.DragGroup(), 0);
    EXPECT_EQ(v.DragRow(), 2) << "the smallest value is the last row";
    v.Send(WM_MOUSEMOVE, MK_LBUTTON, x, v.SlotCentre(v.Group(0), 2));
    EXPECT_EQ(v.Shown(0), (Strings{"second", "third", "first"}));
    v.Send(WM_MOUSEMOVE, MK_LBUTTON, x, v.plotBottom + 50);
    EXPECT_EQ(v.Shown(0), (Strings{"second", "third", "first"})) << "clamped to the last slot";
    v.Send(WM_LBUTTONUP, 0, x, v.plotBottom + 50);
    EXPECT_EQ(v.Shown(0), (Strings{"second", "third", "first"}));
    // The order chosen survives a rebuild.
    KvModifyTable(*t).Delete(3);
    KvModifyTable(*t).Restore(3);
    EXPECT_EQ(v.Shown(0), (Strings{"second", "third", "first"}));

    // Moved and then cancelled, the order comes back.
    v.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, v.SlotCentre(v.Group(0), 2));
    v.Send(WM_MOUSEMOVE, MK_LBUTTON, x, v.SlotCentre(v.Group(0), 0));
    EXPECT_EQ(v.Shown(0), (Strings{"first", "second", "third"}));
    SendMessage(v.WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(v.Shown(0), (Strings{"second", "third", "first"}));
    EXPECT_EQ(v.DragRow(), -1);
}

TEST_F(TimeTable, TheIndicationShowsTheFocusAndTheDrag) {
    // Case 1 is b at time 20 in group A. Focusing it makes the indication show its row label, the
    // row's count of 1 and its time.
    KvTable* t = adopt({reals("t", {10, 20}), texts("c", {"a", "b"}), texts("g", {"A", "A"})});
    View& v = view(t);
    v.BindSlot("Group", "g");
    KvModifyTable(*t).Focus(1);
    std::vector<std::string> lines = v.Record();
    // Texts of the indication: in its colour over a halo of the background.
    const std::string colour = hex(KvWindow::ResourceColor(KvResource::KVCOLOR_OVERLAY));
    // Counts text operations that show the given string and end in the overlay colour.
    auto outlined = [&lines, &colour](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind("text ", 0) == 0 && l.find(" \"" + text + "\" ") != std::string::npos &&
                   l.size() > colour.size() &&
                   l.compare(l.size() - colour.size(), colour.size(), colour) == 0;
        });
    };
    EXPECT_EQ(outlined("b"), 1) << "the focus row's label";
    EXPECT_EQ(outlined("1"), 1) << "its count";
    EXPECT_EQ(outlined("20"), 1) << "the focus time under the axis";
    // A press on A's header starts a drag, and the indication names the group; the release ends
    // the drag.
    v.Send(WM_LBUTTONDOWN, MK_LBUTTON, v.plotLeft + 10, v.Group(0).rowTop - 5);
    lines = v.Record();
    EXPECT_EQ(outlined("-- drag \"A\" to new location --"), 1);
    v.Send(WM_LBUTTONUP, 0, v.plotLeft + 10, v.Group(0).rowTop - 5);
}

} // namespace
