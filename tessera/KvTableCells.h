// The cells of a cross-tabulation: per cell (column, row), in display positions, the signed
// sums of the case weights, the item count and the sum of squares, once over every counted
// case and once over the selected ones; the per-row totals and the grand totals. The cells
// are filled by one pass over dense per-case codes, so no case looks its category up.
#pragma once

#include <cfloat>
#include <cstddef>
#include <span>
#include <vector>

class KvTableCells {
public:
    // A sum to which nothing was added yet; it reads as 0 in every formula.
    static constexpr double kMissing = -DBL_MAX;

    // The measures of the calculated-measure option.
    enum : int { None = 0, Average = 1, StdDev = 2, Percent = 3, AvgByCount = 4 };

    // The sums of one cell.
    struct Weight {
        double positive = kMissing; // weights >= 0
        double negative = kMissing; // weights < 0
        double count = 0.0;         // the item counts of the cases
        double squares = 0.0;       // the sums of squares of the cases
        const int* option = nullptr;
        int items = 0; // cases added

        bool IsEmpty() const noexcept { return positive == kMissing && negative == kMissing; }
        double Positive() const noexcept { return positive == kMissing ? 0.0 : positive; }
        double Negative() const noexcept { return negative == kMissing ? 0.0 : negative; }
        void AddWeight(double w) noexcept {
            double& sum = w >= 0 ? positive : negative;
            sum = sum == kMissing ? w : sum + w;
        }
        void Add(const Weight& other) noexcept;
    };

    // The calculated measure of a cell under its option; `pool` adds the negative weights
    // to the positive ones instead of their magnitudes.
    static double CellValue(const Weight& cell, int pool) noexcept;
    // The sample standard deviation of the cell's items (0 with fewer than two or no squares).
    static double Deviation(const Weight& cell) noexcept;

    // What the pass over the cases reads; positions map a category code to its display
    // position (negative: not shown).
    struct Cases {
        std::span<const unsigned char> high;  // 0 not counted, 2 selected
        std::span<const unsigned char> valid; // empty, or 0 for a case to leave out
        const int* columnCodes = nullptr;
        std::span<const int> columnPositions;
        const int* rowCodes = nullptr; // two-field form
        std::span<const int> rowPositions;
        const double* weights = nullptr;        // null: every case weighs 1
        const int* counts = nullptr;            // the Average field, or null
        const double* squares = nullptr;        // the StdDev field, or null
        std::vector<const double*> fieldValues; // multi-field form: one column per row
        // Two-field form: each case's cell (column * rows + row, or -1), when known; the
        // codes and positions are not read then.
        std::span<const int> cells;
    };

    // Each case's cell by its codes and the display positions (two-field form), for Fill.
    static std::vector<int> CellsOfCases(const Cases& cases, int rows);

    // Empties the grid for `columns` x `rows` cells whose option is `option`.
    void Reset(int columns, int rows, const int* option);
    // Counts the cases into the cells: by their row codes, or, with `cases.fieldValues`, one
    // row per field holding the signed sums of its values.
    void Fill(const Cases& cases);

    int Columns() const noexcept { return columns_; }
    int Rows() const noexcept { return rows_; }
    const Weight& All(int column, int row) const noexcept { return all_[at(column, row)]; }
    const Weight& Selected(int column, int row) const noexcept { return sel_[at(column, row)]; }
    const Weight& RowTotal(int row) const noexcept {
        return rowTotals_[static_cast<std::size_t>(row)];
    }
    const Weight& GrandTotal(bool selected) const noexcept { return grand_[selected ? 1 : 0]; }

    // The lowest and highest calculated measure of the non-empty cells of all cases.
    void ValueRange(int pool, double& lowest, double& highest) const noexcept;
    // The multi-field form's bases: a row's total of measures, and the factor that stretches
    // the row's range of measures to the whole view's.
    void MakeRowScales(int pool);
    double RowSum(int row) const noexcept { return rowSums_[static_cast<std::size_t>(row)]; }
    double RowFactor(int row) const noexcept;

private:
    std::size_t at(int column, int row) const noexcept {
        return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows_) +
               static_cast<std::size_t>(row);
    }
    void fillByCodes(const Cases& cases);
    void fillWeights(const Cases& cases);
    void fillCounts(const Cases& cases);
    void fillByFields(const Cases& cases);
    void makeTotals();

    int columns_ = 0;
    int rows_ = 0;
    std::vector<Weight> all_;
    std::vector<Weight> sel_;
    std::vector<Weight> rowTotals_;
    Weight grand_[2];
    std::vector<double> rowSums_;
    std::vector<double> rowFactors_;
};
