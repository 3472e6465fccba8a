// Cross-tabulation of 1e7 generated cases into 100 columns x 50 rows: each cell's count and
// sum of weights, over all cases and over the selected ones (about a tenth). Each way of
// filling the grid is a row of the table, timed best of three per task: the plain loop over
// precomputed integer codes, which is the practical limit on one thread, then a per-case
// std::map lookup of integer and of text categories, as a view that maps values to cells one
// by one would do. Every row must fill the same grid as the plain loop, cell for cell.
//
// bench-crosstab [CASES] [--share FOLDER]   (default 10000000 cases)
// --share writes the cases and the plain loop's grids into FOLDER as raw arrays, for
// bench/crosstab-vs-tools.sh to give the same work to numpy, pandas and sqlite, and prints the
// rows as tab-separated lines for it instead of the table.
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvLoadedTable.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"
#include "tessera/KvTable.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 50;
constexpr std::size_t kCells = kColumns * kRows;
constexpr int kRuns = 3;
constexpr std::size_t kDefaultCases = 10'000'000;
constexpr long long kMaxCases = 800'000'000;

enum class Task { CountAll, CountSelected, SumAll, SumSelected };
constexpr std::array kTasks = {Task::CountAll, Task::CountSelected, Task::SumAll,
                               Task::SumSelected};

const char* taskName(Task task) {
    switch (task) {
    case Task::CountAll:
        return "count all";
    case Task::CountSelected:
        return "count sel";
    case Task::SumAll:
        return "sum all";
    case Task::SumSelected:
        return "sum sel";
    }
    return "";
}

// Cell column * kRows + row; counts are held as doubles too, exact far beyond 1e7.
using Grid = std::vector<double>;

// Texts as the pool keeps a loaded text column: each case's text 0-terminated in one buffer.
class TextColumn {
public:
    void Append(const std::string& text) {
        offsets_.push_back(buffer_.size());
        buffer_.append(text);
        buffer_.push_back('\0');
    }
    void Reserve(std::size_t cases, std::size_t bytes) {
        offsets_.reserve(cases);
        buffer_.reserve(bytes);
    }
    std::string_view operator[](std::size_t i) const {
        return std::string_view(buffer_.data() + offsets_[i]);
    }

private:
    std::vector<std::size_t> offsets_;
    std::string buffer_;
};

struct Cases {
    std::vector<std::int32_t> columns;
    std::vector<std::int32_t> rows;
    std::vector<double> weights;
    std::vector<std::uint8_t> selected;
    TextColumn columnTexts;
    TextColumn rowTexts;

    std::size_t size() const { return columns.size(); }
};

std::string columnLabel(int column) {
    char text[8];
    std::snprintf(text, sizeof text, "c%03d", column);
    return text;
}

std::string rowLabel(int row) {
    char text[8];
    std::snprintf(text, sizeof text, "r%02d", row);
    return text;
}

// splitmix64: a few lines anyone can reproduce, and good enough to spread cases over cells.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};

// Weights are whole 1024ths below 10: any partial sum of them is a multiple of 2^-10 and, for
// fewer than kMaxCases cases, below 2^33, so a double holds it exactly (43 of its 53 bits).
// Any order of summing then gives the same grid, and the peers can be held to exact equality.
Cases generatedCases(std::size_t n) {
    Random random(20261215);
    Cases cases;
    cases.columns.reserve(n);
    cases.rows.reserve(n);
    cases.weights.reserve(n);
    cases.selected.reserve(n);
    cases.columnTexts.Reserve(n, 5 * n);
    cases.rowTexts.Reserve(n, 4 * n);
    std::vector<std::string> columnLabels;
    std::vector<std::string> rowLabels;
    for (int c = 0; c < kColumns; ++c) {
        columnLabels.push_back(columnLabel(c));
    }
    for (int r = 0; r < kRows; ++r) {
        rowLabels.push_back(rowLabel(r));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int column = random.Below(kColumns);
        const int row = random.Below(kRows);
        cases.columns.push_back(column);
        cases.rows.push_back(row);
        cases.weights.push_back(random.Below(10 * 1024) / 1024.0);
        cases.selected.push_back(random.Below(10) == 0 ? 1 : 0);
        cases.columnTexts.Append(columnLabels[static_cast<std::size_t>(column)]);
        cases.rowTexts.Append(rowLabels[static_cast<std::size_t>(row)]);
    }
    return cases;
}

// The one accumulation every row shares; CellOf gives case i's cell, which is where the rows
// differ. Counts go through integers, as a tally would, and the grid is filled at the end.
template <class CellOf>
void tabulate(Task task, const Cases& cases, CellOf cellOf, Grid& grid) {
    const std::size_t n = cases.size();
    const std::span<const double> weights(cases.weights);
    const std::span<const std::uint8_t> selected(cases.selected);
    grid.assign(kCells, 0.0);
    if (task == Task::CountAll || task == Task::CountSelected) {
        std::vector<std::uint32_t> counts(kCells);
        if (task == Task::CountAll) {
            for (std::size_t i = 0; i < n; ++i) {
                ++counts[cellOf(i)];
            }
        } else {
            // Adding the flag rather than branching on it: a tenth selected at random is the
            // worst case for a branch predictor.
            for (std::size_t i = 0; i < n; ++i) {
                counts[cellOf(i)] += selected[i];
            }
        }
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            grid[cell] = counts[cell];
        }
    } else if (task == Task::SumAll) {
        for (std::size_t i = 0; i < n; ++i) {
            grid[cellOf(i)] += weights[i];
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            grid[cellOf(i)] += selected[i] ? weights[i] : 0.0;
        }
    }
}

template <class Step>
double millisecondsOf(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A way of filling the grid for a task: it fills the grid and returns the milliseconds of
// the work it stands for, so that a run may leave its own preparation out of the figure.
struct Measure {
    std::string name;
    std::function<double(Task, Grid&)> run;
};

Measure plainLoop(const Cases& cases) {
    return {"plain loop, int codes (C++)", [&cases](Task task, Grid& grid) {
                const std::span<const std::int32_t> columns(cases.columns);
                const std::span<const std::int32_t> rows(cases.rows);
                return millisecondsOf([&] {
                    tabulate(
                        task, cases,
                        [&](std::size_t i) {
                            return static_cast<std::size_t>(columns[i] * kRows + rows[i]);
                        },
                        grid);
                });
            }};
}

template <class Key, class Value>
int indexOf(const std::map<Key, int, std::less<>>& index, const Value& value) {
    const auto found = index.find(value);
    if (found == index.end()) {
        throw std::out_of_range("crosstab: a case has a category outside the grid");
    }
    return found->second;
}

Measure intMapLookup(const Cases& cases) {
    return {"std::map per case, ints (C++)", [&cases](Task task, Grid& grid) {
                std::map<std::int32_t, int, std::less<>> columnIndex;
                std::map<std::int32_t, int, std::less<>> rowIndex;
                for (int c = 0; c < kColumns; ++c) {
                    columnIndex.emplace(c, c);
                }
                for (int r = 0; r < kRows; ++r) {
                    rowIndex.emplace(r, r);
                }
                const std::span<const std::int32_t> columns(cases.columns);
                const std::span<const std::int32_t> rows(cases.rows);
                return millisecondsOf([&] {
                    tabulate(
                        task, cases,
                        [&](std::size_t i) {
                            return static_cast<std::size_t>(indexOf(columnIndex, columns[i]) *
                                                                kRows +
                                                            indexOf(rowIndex, rows[i]));
                        },
                        grid);
                });
            }};
}

Measure textMapLookup(const Cases& cases) {
    return {"std::map per case, texts (C++)", [&cases](Task task, Grid& grid) {
                std::map<std::string, int, std::less<>> columnIndex;
                std::map<std::string, int, std::less<>> rowIndex;
                for (int c = 0; c < kColumns; ++c) {
                    columnIndex.emplace(columnLabel(c), c);
                }
                for (int r = 0; r < kRows; ++r) {
                    rowIndex.emplace(rowLabel(r), r);
                }
                return millisecondsOf([&] {
                    tabulate(
                        task, cases,
                        [&](std::size_t i) {
                            return static_cast<std::size_t>(
                                indexOf(columnIndex, cases.columnTexts[i]) * kRows +
                                indexOf(rowIndex, cases.rowTexts[i]));
                        },
                        grid);
                });
            }};
}

// The Tessera view over the same cases loaded into a pool table: the cells of a view are
// what it counts when the selection changes (Recount). The grid is read back through the
// labels of the view's columns and rows, whatever order the view shows them in.
class ViewBench {
public:
    explicit ViewBench(const Cases& cases) {
        KvLoadedTable loaded;
        loaded.name = "cases";
        loaded.rows = static_cast<int>(cases.size());
        loaded.columns.push_back(integerColumn("column", cases.columns));
        loaded.columns.push_back(integerColumn("row", cases.rows));
        loaded.columns.push_back(textColumn("columnText", cases.columnTexts, cases.size()));
        loaded.columns.push_back(textColumn("rowText", cases.rowTexts, cases.size()));
        KvLoadedColumn weights;
        weights.name = "weight";
        weights.type = KvDatatypeReal;
        weights.reals = cases.weights;
        loaded.columns.push_back(std::move(weights));
        table_ = pool_.Adopt(std::move(loaded));
        std::vector<int> selected;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (cases.selected[i] != 0) {
                selected.push_back(static_cast<int>(i));
            }
        }
        KvModifyTable(*table_).SelectOnly(selected);
    }

    // `texts`: the text columns, else the integer ones. The view is made outside the timing;
    // the figure is one recount after a change of the selection.
    Measure measure(bool texts) {
        return {texts ? "Tessera view, texts (recount)" : "Tessera view, int codes (recount)",
                [this, texts](Task task, Grid& grid) {
                    KvTesseraView& view =
                        viewOf(texts, task == Task::SumAll || task == Task::SumSelected);
                    const double ms = millisecondsOf([&view] { view.Recount(); });
                    read(view, task == Task::CountSelected || task == Task::SumSelected, grid);
                    return ms;
                }};
    }

    // A new view over the fields, as a change of the data would rebuild it: categories,
    // statistics, orders and cells.
    Measure rebuild(bool texts) {
        return {texts ? "Tessera view, texts (new data)" : "Tessera view, int codes (new data)",
                [this, texts](Task task, Grid& grid) {
                    KvTesseraView& view =
                        viewOf(texts, task == Task::SumAll || task == Task::SumSelected);
                    const double ms = millisecondsOf([&view] { view.Recompute(true); });
                    read(view, task == Task::CountSelected || task == Task::SumSelected, grid);
                    return ms;
                }};
    }

private:
    static KvLoadedColumn integerColumn(const char* name, const std::vector<std::int32_t>& values) {
        KvLoadedColumn column;
        column.name = name;
        column.type = KvDatatypeInteger;
        column.integers.assign(values.begin(), values.end());
        return column;
    }
    static KvLoadedColumn textColumn(const char* name, const TextColumn& texts, std::size_t n) {
        KvLoadedColumn column;
        column.name = name;
        column.type = KvDatatypeString;
        column.textOffsets.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            column.textOffsets.push_back(static_cast<std::int64_t>(column.text.size()));
            column.text.append(texts[i]);
            column.text.push_back('\0');
        }
        return column;
    }

    KvTesseraView& viewOf(bool texts, bool weighted) {
        std::unique_ptr<KvTesseraView>& view = texts ? textView_ : intView_;
        if (!view) {
            const std::vector<KvRef<KvVariable>> fields{
                pool_.FindField("cases", texts ? "columnText" : "column", 0, false),
                pool_.FindField("cases", texts ? "rowText" : "row", 0, false)};
            if (texts) {
                view = std::make_unique<tessera::KvTable<KvCharStar, KvCharStar>>("bench", nullptr,
                                                                                  fields, 0);
            } else {
                view = std::make_unique<tessera::KvTable<int, int>>("bench", nullptr, fields, 0);
            }
        }
        view->BindSlot(KvTesseraView::Slot_WeightBy, weighted ? "weight" : "");
        return *view;
    }

    // The labels are the categories: "17" or "c017", "r42".
    static int codeOf(const std::string& label) {
        return std::atoi(label.c_str() + (label.empty() || label[0] <= '9' ? 0 : 1));
    }

    static void read(const KvTesseraView& view, bool selected, Grid& grid) {
        grid.assign(kCells, 0.0);
        for (int c = 0; c < view.Columns(); ++c) {
            for (int r = 0; r < view.Rows(); ++r) {
                const KvTableCells::Weight& cell =
                    selected ? view.Cells().Selected(c, r) : view.Cells().All(c, r);
                grid[static_cast<std::size_t>(codeOf(view.ColumnLabel(c)) * kRows +
                                              codeOf(view.RowLabel(r)))] = cell.Positive();
            }
        }
    }

    CKvDataPoolClient pool_;
    KvTable* table_ = nullptr;
    std::unique_ptr<KvTesseraView> intView_;
    std::unique_ptr<KvTesseraView> textView_;
};

struct Row {
    std::string name;
    std::array<double, kTasks.size()> milliseconds{};
};

struct Totals {
    double cases = 0;
    double selected = 0;
    double weight = 0;
    double selectedWeight = 0;
};

// Straight from the cases, not through any grid, to hold the reference grids to.
Totals totalsOf(const Cases& cases) {
    Totals totals;
    totals.cases = static_cast<double>(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        totals.weight += cases.weights[i];
        if (cases.selected[i] != 0) {
            totals.selected += 1;
            totals.selectedWeight += cases.weights[i];
        }
    }
    return totals;
}

double expectedTotal(const Totals& totals, Task task) {
    switch (task) {
    case Task::CountAll:
        return totals.cases;
    case Task::CountSelected:
        return totals.selected;
    case Task::SumAll:
        return totals.weight;
    case Task::SumSelected:
        return totals.selectedWeight;
    }
    return 0;
}

double sumOf(const Grid& grid) {
    double sum = 0;
    for (double value : grid) {
        sum += value;
    }
    return sum;
}

[[noreturn]] void disagree(const std::string& message) {
    std::fprintf(stderr, "crosstab: the peers DISAGREE: %s\n", message.c_str());
    std::exit(1);
}

void checkAgainst(const Grid& reference, const Grid& grid, const std::string& name, Task task) {
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (grid[cell] != reference[cell]) {
            const int column = static_cast<int>(cell) / kRows;
            const int row = static_cast<int>(cell) % kRows;
            disagree(name + ", " + taskName(task) + ": cell (" + columnLabel(column) + ", " +
                     rowLabel(row) + ") is " + std::to_string(grid[cell]) + ", the plain loop's " +
                     std::to_string(reference[cell]));
        }
    }
}

void checkTotals(const Grid& reference, const Totals& totals, Task task) {
    const double total = sumOf(reference);
    if (total != expectedTotal(totals, task)) {
        disagree(std::string("the plain loop's ") + taskName(task) + " totals " +
                 std::to_string(total) + ", the cases " +
                 std::to_string(expectedTotal(totals, task)));
    }
}

// Runs every measure kRuns times per task and keeps the best; the first measure's grids are
// the reference, checked against totals taken straight from the cases, and every run of
// every other measure must match them cell for cell.
std::vector<Row> runAll(const std::vector<Measure>& measures, const Totals& totals,
                        std::array<Grid, kTasks.size()>& reference) {
    std::vector<Row> rows;
    for (std::size_t m = 0; m < measures.size(); ++m) {
        Row row{measures[m].name, {}};
        for (std::size_t t = 0; t < kTasks.size(); ++t) {
            double best = std::numeric_limits<double>::infinity();
            for (int run = 0; run < kRuns; ++run) {
                Grid grid;
                best = std::min(best, measures[m].run(kTasks[t], grid));
                if (m == 0 && run == 0) {
                    reference[t] = grid;
                    checkTotals(grid, totals, kTasks[t]);
                } else {
                    checkAgainst(reference[t], grid, measures[m].name, kTasks[t]);
                }
            }
            row.milliseconds[t] = best;
        }
        rows.push_back(row);
    }
    return rows;
}

std::string agreement(std::size_t peers, const Totals& totals,
                      const std::array<Grid, kTasks.size()>& reference) {
    const std::size_t cell = 17 * kRows + 42;
    char text[512];
    std::snprintf(text, sizeof text,
                  "the %zu C++ ways agree on every cell: %.0f cases (%.0f selected), total "
                  "weight %.4f (%.4f selected); cell (c017, r42): %.0f (%.0f), %.4f (%.4f)",
                  peers, totals.cases, totals.selected, totals.weight, totals.selectedWeight,
                  reference[0][cell], reference[1][cell], reference[2][cell], reference[3][cell]);
    return text;
}

void printTable(const std::vector<Row>& rows, const Totals& totals) {
    std::printf("%.0f cases, %d x %d cells, %.0f selected; best of %d, ms (ratio to the plain "
                "loop)\n",
                totals.cases, kColumns, kRows, totals.selected, kRuns);
    std::printf("%-34s", "");
    for (Task task : kTasks) {
        std::printf(" %18s", taskName(task));
    }
    std::printf("\n");
    for (const Row& row : rows) {
        std::printf("%-34s", row.name.c_str());
        for (std::size_t t = 0; t < kTasks.size(); ++t) {
            std::printf(" %10.1f %6.1fx", row.milliseconds[t],
                        row.milliseconds[t] / rows.front().milliseconds[t]);
        }
        std::printf("\n");
    }
}

void printSeparated(const std::vector<Row>& rows, const std::string& agreed) {
    for (const Row& row : rows) {
        std::printf("row\t%s", row.name.c_str());
        for (double ms : row.milliseconds) {
            std::printf("\t%.6f", ms);
        }
        std::printf("\n");
    }
    std::printf("agree\t%s\n", agreed.c_str());
}

template <class T>
void writeArray(const std::string& path, std::span<const T> values) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size_bytes()));
    out.close();
    if (!out) {
        throw std::runtime_error("crosstab: cannot write " + path);
    }
}

// Raw native arrays, one file each, which numpy reads as they are; the reference grids follow
// one another in the order of the tasks.
void share(const std::string& folder, const Cases& cases,
           const std::array<Grid, kTasks.size()>& reference) {
    writeArray(folder + "/columns.i32", std::span<const std::int32_t>(cases.columns));
    writeArray(folder + "/rows.i32", std::span<const std::int32_t>(cases.rows));
    writeArray(folder + "/weights.f64", std::span<const double>(cases.weights));
    writeArray(folder + "/selected.u8", std::span<const std::uint8_t>(cases.selected));
    Grid grids;
    for (const Grid& grid : reference) {
        grids.insert(grids.end(), grid.begin(), grid.end());
    }
    writeArray(folder + "/reference.f64", std::span<const double>(grids));
}

struct Options {
    std::size_t cases = kDefaultCases;
    std::string shareFolder;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--share" && i + 1 < argc) {
            options.shareFolder = argv[++i];
        } else {
            char* end = nullptr;
            const long long n = std::strtoll(argv[i], &end, 10);
            if (end == argv[i] || *end != '\0' || n <= 0 || n > kMaxCases) {
                throw std::invalid_argument(
                    "usage: bench-crosstab [CASES up to 8e8] [--share FOLDER]; not understood: " +
                    std::string(arg));
            }
            options.cases = static_cast<std::size_t>(n);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        const Cases cases = generatedCases(options.cases);
        const Totals totals = totalsOf(cases);
        // One row per way of filling the grid, the plain loop first as the others' yardstick;
        // a further way joins the table as one more entry here.
        ViewBench views(cases);
        const std::vector<Measure> measures = {
            plainLoop(cases),    views.measure(false), views.measure(true), views.rebuild(false),
            views.rebuild(true), intMapLookup(cases),  textMapLookup(cases)};
        std::array<Grid, kTasks.size()> reference;
        const std::vector<Row> rows = runAll(measures, totals, reference);
        const std::string agreed = agreement(measures.size(), totals, reference);
        if (options.shareFolder.empty()) {
            printTable(rows, totals);
            std::printf("%s\n", agreed.c_str());
        } else {
            share(options.shareFolder, cases, reference);
            printSeparated(rows, agreed);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
