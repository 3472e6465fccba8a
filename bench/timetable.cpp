// The time-table view at a million events: 1e6 events in 1,000 rows (100 categories in each
// of 10 groups), a tenth of them selected. It times the rebuild and layout after a change of
// the cases shown, a whole picture at 1280 x 800 (decoration, events and count bars) beside
// the scatter view's picture of 1e6 points at the same size, the same picture with duration
// bars, and the repaint of a headless window after a change of the selection (the events
// drawn again over the kept decoration).
//
// bench-timetable [EVENTS]   (default 1000000)
#include "host/draw/KvPicture.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"
#include "scatter/KvScatter.h"
#include "timetable/KvTimeWatch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kGroups = 10;
constexpr int kCategories = 100;
constexpr int kRuns = 7;

using TimeTable = KvTimeWatch<double, KvCharStar>;

// The time table in a headless window, painted from its layers.
class WindowedTimeTable : public TimeTable, public WindowHandler {
public:
    explicit WindowedTimeTable(const std::vector<KvRef<KvVariable>>& fields)
        : TimeTable("Time Table", nullptr, fields, 0) {
        SetWindowHandle(CreateWindow(this, "timetable", WS_VISIBLE, 0, 0, kWidth, kHeight));
        Layout();
    }
    ~WindowedTimeTable() override { DestroyWindow(WindowHandle()); }

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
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
};

KvLoadedColumn textColumn(const char* name, const std::vector<std::string>& values) {
    KvLoadedColumn c;
    c.name = name;
    c.type = KvDatatypeString;
    for (const std::string& v : values) {
        c.textOffsets.push_back(static_cast<std::int64_t>(c.text.size()));
        c.text += v;
        c.text += '\0';
    }
    return c;
}

KvTable* generatedTable(CKvDataPoolClient& pool, int n) {
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> time(0, 1e6);
    std::uniform_int_distribution<int> category(0, kCategories - 1);
    std::uniform_int_distribution<int> group(0, kGroups - 1);
    std::exponential_distribution<double> length(1.0 / 2000);
    std::normal_distribution<double> value(0, 1);
    KvLoadedColumn t;
    t.name = "t";
    t.type = KvDatatypeReal;
    KvLoadedColumn d = t;
    d.name = "d";
    KvLoadedColumn y = t;
    y.name = "y";
    std::vector<std::string> categories;
    std::vector<std::string> groups;
    char text[16];
    for (int i = 0; i < n; ++i) {
        t.reals.push_back(time(random));
        d.reals.push_back(length(random));
        y.reals.push_back(value(random));
        std::snprintf(text, sizeof text, "c%02d", category(random));
        categories.emplace_back(text);
        std::snprintf(text, sizeof text, "G%d", group(random));
        groups.emplace_back(text);
    }
    KvLoadedTable table;
    table.name = "events";
    table.rows = n;
    table.columns = {std::move(t), std::move(d), std::move(y), textColumn("c", categories),
                     textColumn("g", groups)};
    KvTable* made = pool.Adopt(std::move(table));
    std::vector<int> selected;
    for (int i = 0; i < n; i += 10) {
        selected.push_back(i);
    }
    KvModifyTable(*made).SelectOnly(selected);
    return made;
}

double millisecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median and the best of kRuns runs: on a machine shared with other work the best
// tells the cost of the step itself.
struct Timing {
    double median;
    double best;
};

Timing timingOf(const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(millisecondsOf(step));
    }
    return Timing{median(times), *std::min_element(times.begin(), times.end())};
}

void picture(KvBaseView& view) {
    const KvImage image = KvPicture::Render(view, kWidth, kHeight, [&view](KvWindow&) {
        view.DrawView(RECT{0, 0, kWidth, kHeight});
    });
    if (image.width != kWidth) {
        std::abort();
    }
}

void report(const char* what, Timing t, int n) {
    std::printf("%-40s %9.2f ms %9.2f ms %9.2f ns/event\n", what, t.median, t.best,
                t.median * 1e6 / n);
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1'000'000;
    CKvDataPoolClient pool;
    KvTable* table = generatedTable(pool, n);
    const std::vector<KvRef<KvVariable>> fields{table->FindField("t"), table->FindField("c")};

    TimeTable view("Time Table", nullptr, fields, 0);
    view.BindSlot("Group", "g");
    std::printf("%d events in %d groups of %d rows\n", n, view.GroupCount(),
                view.GroupCount() > 0 ? view.Group(0).rowCount : 0);
    const KvTableList tables{table};
    std::printf("%-40s %12s %12s %18s\n", "", "median", "best", "median per event");
    report("rebuild and layout", timingOf([&] { view.VisChanged(tables); }), n);
    const Timing draw = timingOf([&] { picture(view); });
    report("time table picture 1280 x 800", draw, n);

    KvScatter<double, double> scatter("Scatter", nullptr,
                                      {table->FindField("t"), table->FindField("y")}, 0);
    scatter.SetProgressive(false);
    const Timing points = timingOf([&] { picture(scatter); });
    report("scatter picture 1280 x 800", points, n);
    std::printf("%-40s %12.2f %12.2f\n", "time table / scatter", draw.median / points.median,
                draw.best / points.best);

    view.BindSlot("Duration", "d");
    report("time table picture with duration lines", timingOf([&] { picture(view); }), n);
    view.BindSlot("Duration", "");

    // A window painted from its layers: a change of the selection draws the events again.
    WindowedTimeTable windowed(fields);
    windowed.BindSlot("Group", "g");
    PumpPendingMessages();
    int shift = 0;
    const Timing repaint = timingOf([&] {
        std::vector<int> selected;
        ++shift;
        for (int i = shift; i < n; i += 10) {
            selected.push_back(i);
        }
        KvModifyTable(*table).SelectOnly(selected);
        PumpPendingMessages();
    });
    report("selection change and repaint", repaint, n);
    return 0;
}
