// KvFileReader on a CSV of 1e6 rows with an integer, a real, a date and a string column:
//   bench-load                             time the reader (the file is made once, in a temp
//                                          folder)
//   bench-load --print-data-file [ROWS]    make the file (of ROWS rows) if needed and print its
//                                          path (for the comparison with pandas in
//                                          load-vs-pandas.sh)
//   bench-load --print-keys-file KEYS      make JSON records, each with a key of its own, and
//                                          print its path
//   bench-load --peak-memory FILE          read FILE once and print the peak resident memory
//                                          beside the file's size and the typed columns' size
// The peak of a 1e7-row file:
//   bench-load --peak-memory "$(bench-load --print-data-file 10000000)"
#include "host/base/KvError.h"
#include "host/files/KvAtomicFile.h"
#include "host/readers/KvFileReader.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>

namespace {

constexpr int kRows = 1000000;

// Deterministic content: the same file on every machine and run.
std::string MakeCsv(int rows) {
    std::mt19937_64 random(1970);
    std::uniform_real_distribution<double> real(-1000.0, 1000.0);
    std::uniform_int_distribution<int> day(0, 9130); // 1990 ... 2014
    std::uniform_int_distribution<int> word(0, 99999);
    std::string text = "id,value,day,label\n";
    text.reserve(static_cast<std::size_t>(rows) * 48);
    char buffer[64];
    const auto append = [&](auto value, auto... format) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
        text.append(buffer, result.ptr);
    };
    for (int row = 0; row < rows; ++row) {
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

std::string DataFile(int rows) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "orrel-bench-load";
    const std::filesystem::path file = folder / ("rows-" + std::to_string(rows) + "-v1.csv");
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_directories(folder);
        KvAtomicFile made(file.string());
        if (!made.Write(MakeCsv(rows)) || made.Commit()) {
            throw std::runtime_error("cannot write " + file.string());
        }
    }
    return file.string();
}

void readCsv(benchmark::State& state) {
    const std::string path = DataFile(kRows);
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

// Records that each have a key of their own: every key is a column with a cell per record.
std::string KeysFile(int keys) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "orrel-bench-load";
    const std::filesystem::path file = folder / ("keys-" + std::to_string(keys) + "-v1.json");
    if (!std::filesystem::exists(file)) {
        std::string text = "[";
        for (int key = 0; key < keys; ++key) {
            text += (key > 0 ? ",\n{\"key" : "{\"key") + std::to_string(key) +
                    "\": " + std::to_string(key) + "}";
        }
        text += "]";
        std::filesystem::create_directories(folder);
        KvAtomicFile made(file.string());
        if (!made.Write(text) || made.Commit()) {
            throw std::runtime_error("cannot write " + file.string());
        }
    }
    return file.string();
}

double Megabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / (1 << 20);
}

std::uint64_t ColumnBytes(const KvLoadedColumn& column) {
    return column.reals.size() * sizeof(double) + column.integers.size() * sizeof(int) +
           column.days.size() * sizeof(int) + column.textOffsets.size() * sizeof(std::int64_t) +
           column.text.size();
}

// The whole process's peak, so it is measured in a process that did nothing else before.
std::uint64_t PeakResident() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

int PrintPeakMemory(const char* path) {
    KvLoadedTable table;
    try {
        table = KvFileReader::Read(path);
    } catch (const KvError& e) {
        std::printf("%s\npeak resident %.1f MB\n", e.what(), Megabytes(PeakResident()));
        return 1;
    }
    const std::uint64_t peak = PeakResident();
    const std::uint64_t file = std::filesystem::file_size(path);
    std::uint64_t columns = 0;
    for (const KvLoadedColumn& column : table.columns) {
        columns += ColumnBytes(column);
    }
    std::printf("%s: %d rows, %zu columns\n", path, table.rows, table.columns.size());
    std::printf("file %.1f MB, typed columns %.1f MB, peak resident %.1f MB\n", Megabytes(file),
                Megabytes(columns), Megabytes(peak));
    std::printf("peak - file = %.2f x the typed columns\n",
                (static_cast<double>(peak) - static_cast<double>(file)) /
                    static_cast<double>(columns));
    return 0;
}

} // namespace

BENCHMARK(readCsv)->Name("Load/KvFileReader/csv-1e6")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--print-data-file") == 0) {
        std::puts(DataFile(argc == 3 ? std::atoi(argv[2]) : kRows).c_str());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--print-keys-file") == 0) {
        std::puts(KeysFile(std::atoi(argv[2])).c_str());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0) {
        return PrintPeakMemory(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
