// The Tessera in three dimensions: a table of 100 x 50 cells (1e5 cases, a tenth selected)
// drawn at 800 x 600 as a surface and as blocks, at full precision and as a turning step
// draws it (coarser solids while the view moves), beside the flat view's picture of the same
// table. Software rendering by Mesa.
//
// bench-tessera3d [CASES]   (default 100000)
#include "host/draw/KvPicture.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"
#include "host/view3d/Kv3DShapes.h"
#include "tessera/KvTable.h"
#include "tessera/KvTable3D.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kColumns = 100;
constexpr int kRows = 50;
// Seven runs per step: after sorting, the median is the fourth time (index 3) and the best is the
// first.
constexpr int kRuns = 7;

KvLoadedColumn integerColumn(const char* name, std::vector<int> values) {
    KvLoadedColumn column;
    column.name = name;
    column.type = KvDatatypeInteger;
    column.integers = std::move(values);
    return column;
}

// The fixed seed gives every run the same table. Columns are uniform over 100, but each row is the
// smaller of two uniform draws, so row r gets a share of (99 - 2r) / 2500: row 0 holds about 4% of
// the cases and row 49 about 0.04%.
KvTable* generatedTable(CKvDataPoolClient& pool, int n) {
    std::mt19937 random(20261213);
    std::vector<int> columns;
    std::vector<int> rows;
    for (int i = 0; i < n; ++i) {
        // Categories of uneven sizes: a smooth hill of counts over the grid.
        columns.push_back(static_cast<int>(random() % kColumns));
        rows.push_back(
            std::min(static_cast<int>(random() % kRows), static_cast<int>(random() % kRows)));
    }
    KvLoadedTable table;
    table.name = "cells";
    table.rows = n;
    table.columns = {integerColumn("c", std::move(columns)), integerColumn("r", std::move(rows))};
    KvTable* made = pool.Adopt(std::move(table));
    // Every tenth case is selected: with 100000 cases that is the 10000 rows 0, 10, 20 and so on.
    std::vector<int> selected;
    for (int i = 0; i < n; i += 10) {
        selected.push_back(i);
    }
    KvModifyTable(*made).SelectOnly(selected);
    return made;
}

struct Timing {
    double median;
    double best;
};

// Each run is timed alone in milliseconds. After sorting, times[size / 2] is the median because
// the count is odd, and front() is the fastest run.
Timing timingOf(const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return Timing{times[times.size() / 2], times.front()};
}

void report(const char* what, Timing t) {
    // The rate is derived from the median, e.g. a median of 25 ms reports 40 fps.
    std::printf("%-44s %9.1f ms %9.1f ms %8.1f fps\n", what, t.median, t.best, 1000.0 / t.median);
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and the max raises that, or any negative count,
    // to 1 case.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100'000;
    CKvDataPoolClient pool;
    KvTable* table = generatedTable(pool, n);
    const std::vector<KvRef<KvVariable>> fields{table->FindField("c"), table->FindField("r")};
    tessera::KvTable<int, int> flat("Tessera", nullptr, fields, 0);
    tessera::KvTable3D<int, int> scene("Tessera", nullptr, fields, 0);
    std::printf("%d cases in %d x %d cells at %d x %d; median and best of %d\n", n, scene.Columns(),
                scene.Rows(), kWidth, kHeight, kRuns);
    std::printf("%-44s %12s %12s %11s\n", "", "median", "best", "rate");

    // The flat picture lays out the view inside every timed run, so its time includes layout as
    // well as drawing.
    report("flat view, picture (blocks)", timingOf([&] {
               flat.SetParameter(KvTesseraView::Param_DisplayAs, KvVal(1));
               KvPicture::Render(flat, kWidth, kHeight, [&flat](KvWindow&) {
                   flat.Layout();
                   flat.DrawView(RECT{0, 0, kWidth, kHeight});
               });
           }));
    for (const int method :
         {KvTesseraView::Surface3D, KvTesseraView::BlockPlot, KvTesseraView::BubblePlot}) {
        scene.SetParameter(KvTesseraView::Param_DisplayAs, KvVal(method));
        const char* name = method == KvTesseraView::Surface3D   ? "surface"
                           : method == KvTesseraView::BlockPlot ? "blocks"
                                                                : "columns (bubbles)";
        char label[64];
        std::snprintf(label, sizeof label, "3D %s, full precision", name);
        // Kv3DShapes::precision is a static shared by all scenes. It is set to 0 before each
        // method's full-precision timing.
        Kv3DShapes::precision = 0;
        report(label, timingOf([&] { scene.RenderScene(kWidth, kHeight, 0xFFFFFF); }));
        // A turning step: the drag under way draws the coarsest solids.
        std::snprintf(label, sizeof label, "3D %s, turning step", name);
        // A true third argument starts the drag at (0, 0). Each timed run then moves 4 pixels
        // further, so after 7 runs the drag ends at x = 28.
        scene.Drag3D(0, 0, true, false, Kv3DBase::MouseRotateXY);
        int x = 0;
        report(label, timingOf([&] {
                   x += 4;
                   scene.Drag3D(x, 0, false, false, Kv3DBase::MouseRotateXY);
                   scene.RenderScene(kWidth, kHeight, 0xFFFFFF);
               }));
        // The true fourth argument ends the drag, so the next method's full-precision timing
        // starts with no drag under way.
        scene.Drag3D(x, 0, false, true, Kv3DBase::MouseRotateXY);
    }
    return 0;
}
