/*
 * Tallies cases into a grid of Weight records, one grid over all shown cases and one over the
 * selected ones, then adds row totals and two grand totals; it also turns cells into displayed
 * values and per-row scale factors. Reset sizes and empties every record and must come before
 * Fill, whose totals add onto what Reset emptied. Fill picks one of four passes: plain counts
 * split over threads, weights alone, a general per-case pass with counts and squares, or one row
 * per statistic field. MakeRowScales reads the filled grid. kMissing marks a sign with no weights,
 * so it stays apart from a sum that is zero.
 */
#include "tessera/KvTableCells.h"

#include "host/threads/KvThreader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

constexpr double kMissing = KvTableCells::kMissing;

// kMissing means nothing on that side: missing plus missing stays missing, missing plus 3 is 3,
// and 2 plus 3 is 5.
double sumOf(double a, double b) noexcept {
    if (a == kMissing) {
        return b;
    }
    return b == kMissing ? a : a + b;
}

} // namespace

// The sign sums go through sumOf so absent sides stay absent; count, squares and items are plain
// sums.
void KvTableCells::Weight::Add(const Weight& other) noexcept {
    positive = sumOf(positive, other.positive);
    negative = sumOf(negative, other.negative);
    count += other.count;
    squares += other.squares;
    items += other.items;
}

double KvTableCells::CellValue(const Weight& cell, int pool) noexcept {
    if (cell.IsEmpty()) {
        return 0.0;
    }
    // Every cell of one Reset shares this option pointer, and it is read at each call, so a
    // changed option shows without a refill; null means None.
    const int op = cell.option != nullptr ? *cell.option : None;
    const double n = cell.count;
    // With no count, any option past None gives 0 instead of dividing by zero.
    if (n == 0 && op > None) {
        return 0.0;
    }
    const double p = cell.Positive();
    const double q = cell.Negative();
    switch (op) {
    case None:
        return pool != 0 ? p + q : p - q;
    case Average:
    case AvgByCount:
        // Divides by count, not by items: a sum of 12 over count 4 gives 3, and Percent turns the
        // same cell into 300.
        return (p + q) / n;
    case StdDev:
        return Deviation(cell);
    case Percent:
        return (p + q) / n * 100.0;
    default:
        return 0.0;
    }
}

double KvTableCells::Deviation(const Weight& cell) noexcept {
    const double n = cell.count;
    // A cell of one count, or one without squares, has no spread. Otherwise this is the sample
    // deviation from the sums: squares 14, count 3 and sum 6 give sqrt((42 - 36) / 6) = 1.
    if (n <= 1 || cell.squares == 0) {
        return 0.0;
    }
    const double s = cell.Positive() + cell.Negative();
    return std::sqrt((cell.squares * n - s * s) / ((n - 1) * n));
}

void KvTableCells::Reset(int columns, int rows, const int* option) {
    // Negative sizes become an empty grid, and Fill then only makes the totals.
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    Weight empty;
    empty.option = option;
    const auto cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    all_.assign(cells, empty);
    sel_.assign(cells, empty);
    rowTotals_.assign(static_cast<std::size_t>(rows_), empty);
    // grand_[0] totals all cases and grand_[1] the selected ones, as makeTotals fills them.
    grand_[0] = grand_[1] = empty;
    // Until MakeRowScales runs again, RowFactor answers 1.0.
    rowSums_.clear();
    rowFactors_.clear();
}

void KvTableCells::Fill(const Cases& cases) {
    if (columns_ > 0 && rows_ > 0) {
        // Statistic field values present means the multi-field form, one row per field.
        if (cases.fieldValues.empty()) {
            fillByCodes(cases);
        } else {
            fillByFields(cases);
        }
    }
    makeTotals();
}

// The pass of a grid of weights alone (no item counts, no squares), as a brush drives it: per
// cell and sign one small record of the sums and sizes (a case touches one cache line), the
// selected share added without a branch (a tenth of the cases selected at random defeats any
// prediction), and the cells' records made from them after the pass. Each sum takes its
// weights in case order from 0, so it is the same number as the record's own sum that starts
// at its first weight.
void KvTableCells::fillWeights(const Cases& c) {
    struct Sums {
        double all = 0.0;
        double selected = 0.0;
        std::uint32_t allSize = 0;
        std::uint32_t selectedSize = 0;
    };
    const std::size_t n = c.high.size();
    const unsigned char* high = c.high.data();
    const int* cellOf = c.cells.data();
    const double* weights = c.weights;
    const std::size_t cells = all_.size();
    // Two slots per cell: the even one gathers positive weights (zero included), the odd one
    // negative weights.
    std::vector<Sums> sums(2 * cells); // [cell][sign]
    Sums* slots = sums.data();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char state = high[i];
        const double w = weights != nullptr ? weights[i] : 1.0;
        const int cell = cellOf[i];
        // Skips unshown cases, weights not above kMissing (NaN fails this test too) and cases that
        // fall in no cell.
        if (state == 0 || !(w > kMissing) || cell < 0) {
            continue;
        }
        const bool selected = state == 2;
        Sums& slot = slots[2 * static_cast<std::size_t>(cell) + (w < 0 ? 1 : 0)];
        slot.all += w;
        ++slot.allSize;
        slot.selected += selected ? w : 0.0;
        slot.selectedSize += selected ? 1U : 0U;
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const Sums& positive = slots[2 * cell];
        const Sums& negative = slots[2 * cell + 1];
        Weight& a = all_[cell];
        // A sign with no weights becomes kMissing even where another sign has some; count and
        // squares keep the values Reset gave them.
        a.positive = positive.allSize > 0 ? positive.all : kMissing;
        a.negative = negative.allSize > 0 ? negative.all : kMissing;
        a.items = static_cast<int>(positive.allSize + negative.allSize);
        Weight& s = sel_[cell];
        s.positive = positive.selectedSize > 0 ? positive.selected : kMissing;
        s.negative = negative.selectedSize > 0 ? negative.selected : kMissing;
        s.items = static_cast<int>(positive.selectedSize + negative.selectedSize);
    }
}

// Counting alone: whole numbers, which the cores may tally in shares of the cases and add up
// in any order to the very same counts. A share keeps its tallies in two small arrays.
void KvTableCells::fillCounts(const Cases& c) {
    const std::size_t cells = all_.size();
    std::vector<std::uint32_t> allCounts(cells, 0);
    std::vector<std::uint32_t> selectedCounts(cells, 0);
    std::mutex merging;
    const unsigned char* high = c.high.data();
    const int* cellOf = c.cells.data();
    // Each share tallies into its own arrays and adds them in under the lock. Integer sums give
    // the same totals whatever order the shares finish in.
    KvThreader::Split(static_cast<int>(c.high.size()), [&](int from, int to) {
        std::vector<std::uint32_t> all(cells, 0);
        std::vector<std::uint32_t> selected(cells, 0);
        for (int i = from; i < to; ++i) {
            const unsigned char state = high[i];
            const int cell = cellOf[i];
            if (state == 0 || cell < 0) {
                continue;
            }
            ++all[static_cast<std::size_t>(cell)];
            selected[static_cast<std::size_t>(cell)] += state == 2 ? 1U : 0U;
        }
        const std::lock_guard<std::mutex> lock(merging);
        for (std::size_t k = 0; k < cells; ++k) {
            allCounts[k] += all[k];
            selectedCounts[k] += selected[k];
        }
    });
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const auto record = [](Weight& w, std::uint32_t count) {
            // An empty cell gets kMissing, and a count of 5 is stored as the positive weight 5.0;
            // the negative side keeps its Reset value.
            w.positive = count > 0 ? static_cast<double>(count) : kMissing;
            w.items = static_cast<int>(count);
        };
        record(all_[cell], allCounts[cell]);
        record(sel_[cell], selectedCounts[cell]);
    }
}

std::vector<int> KvTableCells::CellsOfCases(const Cases& c, int rows) {
    const std::size_t n = c.high.size();
    std::vector<int> cells(n, -1);
    const int* columnPos = c.columnPositions.data();
    const int* rowPos = c.rowPositions.data();
    for (std::size_t i = 0; i < n; ++i) {
        const int columnCode = c.columnCodes[i];
        const int rowCode = c.rowCodes[i];
        // An OR of two ints is negative when either one is, so each test checks both values: codes
        // 3 and -1 give -1 and the case stays in no cell. Otherwise column 2, row 1 of 5 rows
        // gives cell 11.
        if ((columnCode | rowCode) >= 0 && (columnPos[columnCode] | rowPos[rowCode]) >= 0) {
            cells[i] = columnPos[columnCode] * rows + rowPos[rowCode];
        }
    }
    return cells;
}

void KvTableCells::fillByCodes(const Cases& c) {
    // The fast passes need no counts, no squares, no validity mask and a precomputed cell for
    // every case.
    if (c.counts == nullptr && c.squares == nullptr && c.valid.empty() &&
        c.cells.size() == c.high.size()) {
        if (c.weights == nullptr) {
            fillCounts(c);
        } else {
            fillWeights(c);
        }
        return;
    }
    const std::size_t n = c.high.size();
    const unsigned char* high = c.high.data();
    // An empty mask means every case is valid.
    const unsigned char* valid = c.valid.empty() ? nullptr : c.valid.data();
    const int* columnPos = c.columnPositions.data();
    const int* rowPos = c.rowPositions.data();
    Weight* all = all_.data();
    Weight* sel = sel_.data();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char state = high[i];
        if (state == 0 || (valid != nullptr && valid[i] == 0)) {
            continue;
        }
        const double w = c.weights != nullptr ? c.weights[i] : 1.0;
        const int columnCode = c.columnCodes[i];
        const int rowCode = c.rowCodes[i];
        if (!(w > kMissing) || columnCode < 0 || rowCode < 0) {
            continue;
        }
        const int column = columnPos[columnCode];
        const int row = rowPos[rowCode];
        if (column < 0 || row < 0) {
            continue;
        }
        const std::size_t cell = at(column, row);
        // Per-case counts feed Average, Percent and the deviation; without them count stays 0.
        const double count = c.counts != nullptr ? static_cast<double>(c.counts[i]) : 0.0;
        const double squares = c.squares != nullptr ? c.squares[i] : 0.0;
        Weight& a = all[cell];
        a.AddWeight(w);
        a.count += count;
        a.squares += squares;
        ++a.items;
        if (state == 2) {
            Weight& s = sel[cell];
            s.AddWeight(w);
            s.count += count;
            s.squares += squares;
            ++s.items;
        }
    }
}

void KvTableCells::fillByFields(const Cases& c) {
    const std::size_t n = c.high.size();
    const unsigned char* high = c.high.data();
    const unsigned char* valid = c.valid.empty() ? nullptr : c.valid.data();
    const int* columnPos = c.columnPositions.data();
    const int* rowPos = c.rowPositions.data();
    // Field k is row code k, placed through rowPositions like any row code.
    const int rows = static_cast<int>(c.fieldValues.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char state = high[i];
        const int columnCode = c.columnCodes[i];
        if (state == 0 || (valid != nullptr && valid[i] == 0) || columnCode < 0) {
            continue;
        }
        const int column = columnPos[columnCode];
        if (column < 0) {
            continue;
        }
        for (int k = 0; k < rows; ++k) {
            const double v = c.fieldValues[static_cast<std::size_t>(k)][i];
            const int row = rowPos[k];
            // Each field is checked on its own, so one case can add to some rows and skip others;
            // the value itself is the weight.
            if (v == kMissing || std::isnan(v) || row < 0) {
                continue;
            }
            const std::size_t cell = at(column, row);
            all_[cell].AddWeight(v);
            ++all_[cell].items;
            if (state == 2) {
                sel_[cell].AddWeight(v);
                ++sel_[cell].items;
            }
        }
    }
}

void KvTableCells::makeTotals() {
    for (int column = 0; column < columns_; ++column) {
        for (int row = 0; row < rows_; ++row) {
            const Weight& a = All(column, row);
            // Row totals take only the all-cases grid; the selected grid feeds grand_[1] alone.
            rowTotals_[static_cast<std::size_t>(row)].Add(a);
            grand_[0].Add(a);
            grand_[1].Add(Selected(column, row));
        }
    }
}

void KvTableCells::ValueRange(int pool, double& lowest, double& highest) const noexcept {
    // With every cell empty the range stays inverted, lowest DBL_MAX and highest -DBL_MAX, which
    // MakeRowScales treats as having no spread.
    lowest = DBL_MAX;
    highest = -DBL_MAX;
    for (const Weight& cell : all_) {
        if (!cell.IsEmpty()) {
            const double v = CellValue(cell, pool);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
}

void KvTableCells::MakeRowScales(int pool) {
    double lowest = 0;
    double highest = 0;
    ValueRange(pool, lowest, highest);
    rowSums_.assign(static_cast<std::size_t>(rows_), 0.0);
    rowFactors_.assign(static_cast<std::size_t>(rows_), 1.0);
    for (int row = 0; row < rows_; ++row) {
        double rowHigh = -DBL_MAX;
        // rowLow starts at 0, so every row range includes zero, and empty cells count as 0. With a
        // global range of 0 to 100 and a row of 5 and 20, the factor is 100 / 20 = 5.
        double rowLow = 0.0;
        double sum = 0.0;
        for (int column = 0; column < columns_; ++column) {
            const double v = CellValue(All(column, row), pool);
            sum += v;
            rowHigh = std::max(rowHigh, v);
            rowLow = std::min(rowLow, v);
        }
        rowSums_[static_cast<std::size_t>(row)] = sum;
        // A row whose measures are all one value has no finite factor: it keeps its scale.
        if (rowHigh > rowLow && highest > lowest) {
            rowFactors_[static_cast<std::size_t>(row)] = (highest - lowest) / (rowHigh - rowLow);
        }
    }
}

// Rows out of range, or rows asked about before MakeRowScales, get 1.0.
double KvTableCells::RowFactor(int row) const noexcept {
    return row >= 0 && static_cast<std::size_t>(row) < rowFactors_.size()
               ? rowFactors_[static_cast<std::size_t>(row)]
               : 1.0;
}
