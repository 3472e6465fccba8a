// The scatter view drawing 1e5 and 1e6 random points (a tenth of them selected) into an
// 800 x 600 picture, everything in one pass: with the automatic point size (single pixels
// at these counts) and with PointSize 2 (glyphs of radius 2 to 3). The counter ns_per_point
// is the wall time of one whole picture (axes included) divided by the number of points.
// The same pictures as SVG and PDF files, timed with their sizes.
#include "host/draw/KvPicture.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvModifyTable.h"
#include "scatter/KvScatter.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

KvTable* randomTable(CKvDataPoolClient& pool, int n) {
    std::mt19937 random(20261212);
    std::normal_distribution<double> value(0, 1);
    KvLoadedTable t;
    t.name = "points" + std::to_string(n);
    t.rows = n;
    KvLoadedColumn x;
    x.name = "x";
    x.type = KvDatatypeReal;
    KvLoadedColumn y = x;
    y.name = "y";
    for (int i = 0; i < n; ++i) {
        const double a = value(random);
        x.reals.push_back(a);
        y.reals.push_back(0.5 * a + value(random));
    }
    t.columns = {std::move(x), std::move(y)};
    KvTable* table = pool.Adopt(std::move(t));
    std::vector<int> rows;
    for (int i = 0; i < n; i += 10) {
        rows.push_back(i);
    }
    KvModifyTable(*table).SelectOnly(rows);
    return table;
}

void BM_ScatterPicture(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CKvDataPoolClient pool;
    KvTable* table = randomTable(pool, n);
    KvScatter<double, double> view("Scatter", nullptr,
                                   {table->FindField("x"), table->FindField("y")}, 0);
    view.SetProgressive(false);
    if (state.range(1) != 0) {
        view.SetParameter(KvScatter<double, double>::Param_PointSize, 2.0);
    }
    std::chrono::duration<double, std::nano> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const KvImage picture = KvPicture::Render(view, kWidth, kHeight, [&](KvWindow&) {
            view.DrawView(RECT{0, 0, kWidth, kHeight});
        });
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(picture);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_point"] = spent.count() / (static_cast<double>(state.iterations()) * n);
    state.counters["point_pixels"] = view.PointPixels();
}
BENCHMARK(BM_ScatterPicture)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
    ->ArgNames({"points", "pointsize2"})
    ->Unit(benchmark::kMillisecond);

// The same view written as an SVG or a PDF file: above KvScatter::kMaxVectorPoints drawn
// points the points are one embedded image. The counter bytes is the file's size.
void BM_VectorPicture(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool svg = state.range(1) == 0;
    CKvDataPoolClient pool;
    KvTable* table = randomTable(pool, n);
    KvScatter<double, double> view("Scatter", nullptr,
                                   {table->FindField("x"), table->FindField("y")}, 0);
    view.SetProgressive(false);
    const std::string path = (std::filesystem::temp_directory_path() /
                              (std::string("orrel-bench-vector") + (svg ? ".svg" : ".pdf")))
                                 .string();
    for (auto _ : state) {
        KvPicture::WriteFile(path, view, kWidth, kHeight, [&](KvWindow&) {
            view.DrawView(RECT{0, 0, kWidth, kHeight});
        });
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_VectorPicture)
    ->ArgsProduct({{10'000, 1'000'000}, {0, 1}})
    ->ArgNames({"points", "pdf"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
