// KvFileReader on a CSV of 1e6 rows with an integer, a real, a date and a string column:
//   bench-load                      time the reader (the file is made once, in a temp folder)
//   bench-load --print-data-file    make the file if needed and print its path (for the
//                                   comparison with pandas in load-vs-pandas.sh)
#include "host/files/KvAtomicFile.h"
#include "host/readers/KvFileReader.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr int kRows = 1000000;

// Deterministic content: the same file on every machine and run.
std::string MakeCsv() {
    std::mt19937_64 random(1970);
    std::uniform_real_distribution<double> real(-1000.0, 1000.0);
    std::uniform_int_distribution<int> day(0, 9130); // 1990 ... 2014
    std::uniform_int_distribution<int> word(0, 99999);
    std::string text = "id,value,day,label\n";
    text.reserve(static_cast<std::size_t>(kRows) * 48);
    char buffer[64];
    const auto append = [&](auto value, auto... format) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
        text.append(buffer, result.ptr);
    };
    for (int row = 0; row < kRows; ++row) {
        append(row * 7 - 3000000);
        text.push_back(',');
        append(real(random), std::chars_format::fixed, 6);
        text.push_back(',');
        const int d = day(random) + 7305;
        // Day numbers since 1970 as yyyy-mm-dd, through the C library for independence.
        const std::time_t seconds = static_cast<std::time_t>(d) * 86400;
        std::tm civil{};
        gmtime_r(&seconds, &civil);
        text.append(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &civil));
        text.push_back(',');
        const int w = word(random);
        if (w % 10 == 0) {
            text += "\"item, ";
            append(w);
            text += "\"";
        } else {
            text += "item-";
            append(w);
        }
        text.push_back('\n');
    }
    return text;
}

std::string DataFile() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "orrel-bench-load";
    const std::filesystem::path file = folder / "rows-1000000-v1.csv";
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_directories(folder);
        KvAtomicFile made(file.string());
        if (!made.Write(MakeCsv()) || made.Commit()) {
            throw std::runtime_error("cannot write " + file.string());
        }
    }
    return file.string();
}

void readCsv(benchmark::State& state) {
    const std::string path = DataFile();
    for (auto _ : state) {
        KvLoadedTable table = KvFileReader::Read(path);
        benchmark::DoNotOptimize(table.columns.data());
        if (table.rows != kRows) {
            state.SkipWithError("wrong row count");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

} // namespace

BENCHMARK(readCsv)->Name("Load/KvFileReader/csv-1e6")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--print-data-file") == 0) {
        std::puts(DataFile().c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
