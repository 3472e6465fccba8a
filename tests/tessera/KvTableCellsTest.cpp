// The cells of a cross-tabulation: the calculated measures, the signed sums with their
// missing markers, the pass over per-case codes (counted, selected, hidden positions), the
// multi-field pass and its row scales.
#include "tessera/KvTableCells.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Weight = KvTableCells::Weight;

// Builds the cell through AddWeight, so the sign split and the missing markers come from the class
// under test, and only then sets count and squares by hand. The cell keeps the option pointer, so
// the int it points at must outlive the cell; here that int is the case in the table.
Weight cellOf(std::vector<double> weights, double count, double squares, const int* option) {
    Weight cell;
    cell.option = option;
    for (double w : weights) {
        cell.AddWeight(w);
    }
    cell.count = count;
    cell.squares = squares;
    return cell;
}

TEST(KvTableCells, MeasuresOfACellFollowTheOptionAndThePool) {
    struct Case {
        const char* what;
        std::vector<double> weights;
        double count;
        double squares;
        int option;
        int pool;
        double value;
    };
    // Worked values: pool 0 adds magnitudes, 3 + 2 = 5, while pool 1 keeps signs, 3 - 2 = 1. The
    // average is 10 / 4 = 2.5, and no items give 0. The deviation is the sample one, (10 - 4 * 4 /
    // 2) / (2 - 1) = 2 under the root; one item has no spread, and 0 squares give a negative
    // variance, -8, which reads 0. The percent is 100 * 1 / 4.
    const Case cases[] = {
        {"magnitudes of +3 and -2", {3, -2}, 0, 0, KvTableCells::None, 0, 5},
        {"pooled +3 and -2", {3, -2}, 0, 0, KvTableCells::None, 1, 1},
        {"an empty cell", {}, 0, 0, KvTableCells::None, 0, 0},
        {"average of 10 over 4 items", {10}, 4, 0, KvTableCells::Average, 0, 2.5},
        {"average by count", {10}, 4, 0, KvTableCells::AvgByCount, 0, 2.5},
        {"no items for an average", {10}, 0, 0, KvTableCells::Average, 0, 0},
        {"deviation of items 1 and 3", {4}, 2, 10, KvTableCells::StdDev, 0, std::sqrt(2.0)},
        {"deviation of one item", {4}, 1, 16, KvTableCells::StdDev, 0, 0},
        {"deviation without squares", {4}, 2, 0, KvTableCells::StdDev, 0, 0},
        {"percent of 1 over 4", {1}, 4, 0, KvTableCells::Percent, 0, 25},
        {"an unknown option", {1}, 4, 0, 9, 0, 0},
    };
    for (const Case& c : cases) {
        const Weight cell = cellOf(c.weights, c.count, c.squares, &c.option);
        EXPECT_DOUBLE_EQ(KvTableCells::CellValue(cell, c.pool), c.value) << c.what;
    }
}

// The first weight of a sign replaces kMissing instead of adding to it, so -1.5 reads -1.5 and
// then -1 adds to -2.5. A weight of 0 lands on the positive side and leaves the negative marker
// alone.
TEST(KvTableCells, TheFirstWeightReplacesTheMissingMarkerAndZeroIsPositive) {
    Weight cell;
    EXPECT_TRUE(cell.IsEmpty());
    cell.AddWeight(0.0);
    EXPECT_EQ(cell.positive, 0.0);
    EXPECT_EQ(cell.negative, KvTableCells::kMissing);
    cell.AddWeight(-1.5);
    EXPECT_EQ(cell.negative, -1.5);
    cell.AddWeight(-1.0);
    EXPECT_EQ(cell.negative, -2.5);
    EXPECT_FALSE(cell.IsEmpty());
}

// Six cases over 2 columns x 2 rows: states 0 (not counted), 1 and 2 (selected).
struct Grid {
    // Case 2, in state 0, is in no total, while cases 1 and 3, in state 2, fill the selected
    // records besides the all records.
    std::vector<unsigned char> high{1, 2, 0, 2, 1, 1};
    // Case 5 has column code -1, so it reaches no cell in any pass despite its weight of 32.
    std::vector<int> columns{0, 0, 1, 1, 1, -1};
    std::vector<int> rows{0, 1, 1, 1, 0, 0};
    // Case 4's weight is kMissing, so a weighted pass counts it nowhere, though unweighted it adds
    // 1 like any other case.
    std::vector<double> weights{1.0, 2.0, 4.0, -8.0, KvTableCells::kMissing, 32.0};
    std::vector<int> cellsOf() const {
        // Cell indices are taken from the unweighted cases; the second argument is the number of
        // row positions, 2.
        return KvTableCells::CellsOfCases(cases(false), static_cast<int>(rowPositions.size()));
    }
    // All(c, r) and Selected(c, r) take display positions, not codes.
    std::vector<int> columnPositions{1, 0}; // shown swapped
    std::vector<int> rowPositions{0, 1};

    KvTableCells::Cases cases(bool weighted) const {
        KvTableCells::Cases c;
        c.high = high;
        c.columnCodes = columns.data();
        c.columnPositions = columnPositions;
        c.rowCodes = rows.data();
        c.rowPositions = rowPositions;
        c.weights = weighted ? weights.data() : nullptr;
        return c;
    }
};

TEST(KvTableCells, TheCodedPassCountsTheShownCasesByDisplayPosition) {
    const Grid grid;
    const int option = KvTableCells::None;
    KvTableCells cells;
    cells.Reset(2, 2, &option);
    cells.Fill(grid.cases(false));
    // Column code 0 is shown at position 1: cases 0 (row 0) and 1 (row 1, selected).
    EXPECT_EQ(cells.All(1, 0).positive, 1.0);
    EXPECT_EQ(cells.All(1, 1).positive, 1.0);
    EXPECT_EQ(cells.Selected(1, 1).positive, 1.0);
    EXPECT_TRUE(cells.Selected(1, 0).IsEmpty());
    // Column code 1 at position 0: case 2 is not counted, case 3 selected, case 4 counted.
    EXPECT_EQ(cells.All(0, 1).positive, 1.0);
    EXPECT_EQ(cells.All(0, 0).positive, 1.0);
    // Unweighted, each counted case adds 1: cases 2 and 5 drop out, leaving 4, and the 2 selected
    // ones, cases 1 and 3, are both in row 1.
    EXPECT_EQ(cells.GrandTotal(false).positive, 4.0);
    EXPECT_EQ(cells.GrandTotal(true).positive, 2.0);
    EXPECT_EQ(cells.RowTotal(1).items, 2);
}

TEST(KvTableCells, WeightsSplitBySignAndAMissingWeightLeavesTheCaseOut) {
    const Grid grid;
    const int option = KvTableCells::None;
    KvTableCells cells;
    cells.Reset(2, 2, &option);
    cells.Fill(grid.cases(true));
    // Weighted, case 3 puts -8 on the negative side and leaves the positive side at its marker;
    // CellValue with pool 0 reads its magnitude, 8.
    EXPECT_EQ(cells.All(0, 1).negative, -8.0);
    EXPECT_EQ(cells.All(0, 1).positive, KvTableCells::kMissing);
    EXPECT_TRUE(cells.All(0, 0).IsEmpty()) << "case 4's weight is missing";
    EXPECT_EQ(KvTableCells::CellValue(cells.All(0, 1), 0), 8.0);
    double lowest = 0;
    double highest = 0;
    // The filled cells read 1, 2 and 8, and the empty cell at (0, 0) would give 0, so a lowest of
    // 1 shows that empty cells stay out of the range.
    cells.ValueRange(0, lowest, highest);
    EXPECT_EQ(lowest, 1.0);
    EXPECT_EQ(highest, 8.0);
}

// The pass over kept cells (what a change of the selection runs) and the pass over codes
// fill the very same records, missing and NaN weights left out alike.
TEST(KvTableCells, KeptCellsFillWhatTheCodesFill) {
    Grid grid;
    // Case 1 gets a NaN weight, which both passes must leave out just as they leave out case 4's
    // kMissing.
    grid.weights[1] = NAN;
    const int option = KvTableCells::None;
    for (bool weighted : {false, true}) {
        KvTableCells byCodes;
        byCodes.Reset(2, 2, &option);
        KvTableCells::Cases cases = grid.cases(weighted);
        cases.squares = grid.weights.data(); // takes the pass over codes
        byCodes.Fill(cases);
        KvTableCells byCells;
        byCells.Reset(2, 2, &option);
        const std::vector<int> cells = grid.cellsOf();
        cases = grid.cases(weighted);
        // cases is rebuilt before the cells are set, so the squares set for the pass over codes do
        // not carry over into this pass.
        cases.cells = cells;
        byCells.Fill(cases);
        for (int c = 0; c < 2; ++c) {
            for (int r = 0; r < 2; ++r) {
                for (bool selected : {false, true}) {
                    const Weight& a = selected ? byCodes.Selected(c, r) : byCodes.All(c, r);
                    const Weight& b = selected ? byCells.Selected(c, r) : byCells.All(c, r);
                    EXPECT_EQ(a.positive, b.positive) << c << r << selected << weighted;
                    EXPECT_EQ(a.negative, b.negative) << c << r << selected << weighted;
                    EXPECT_EQ(a.items, b.items) << c << r << selected << weighted;
                }
            }
        }
    }
}

TEST(KvTableCells, AHiddenPositionSkipsItsCases) {
    Grid grid;
    // Row code 0 gets position -1 and is hidden; row code 1 takes the one shown row.
    grid.rowPositions = {-1, 0};
    const int option = KvTableCells::None;
    KvTableCells cells;
    cells.Reset(2, 1, &option);
    cells.Fill(grid.cases(false));
    EXPECT_EQ(cells.GrandTotal(false).positive, 2.0) << "only the cases of row code 1";
}

TEST(KvTableCells, TheMultiFieldPassSumsEachFieldIntoItsRow) {
    const std::vector<unsigned char> high{1, 2, 1, 1};
    const std::vector<int> columns{0, 0, 1, 1};
    const std::vector<int> columnPositions{0, 1};
    const std::vector<int> rowPositions{0, 1};
    // Each field fills its own row and no row codes are given. -DBL_MAX in the first field and NaN
    // in the second stay out, as the sums 4 and 30 show.
    const std::vector<double> first{1.0, 2.0, -DBL_MAX, 4.0};
    const std::vector<double> second{10.0, -20.0, 30.0, NAN};
    KvTableCells::Cases cases;
    cases.high = high;
    cases.columnCodes = columns.data();
    cases.columnPositions = columnPositions;
    cases.rowPositions = rowPositions;
    cases.fieldValues = {first.data(), second.data()};
    const int option = KvTableCells::None;
    KvTableCells cells;
    cells.Reset(2, 2, &option);
    cells.Fill(cases);
    // In row 0, column 0 gets 1 + 2 = 3 and column 1 only case 3's 4. In row 1, column 0 splits
    // into 10 and -20, with case 1 selected, and column 1 holds 30. This pass leaves count at 0.
    EXPECT_EQ(cells.All(0, 0).positive, 3.0);
    EXPECT_EQ(cells.All(1, 0).positive, 4.0);
    EXPECT_EQ(cells.All(0, 1).positive, 10.0);
    EXPECT_EQ(cells.All(0, 1).negative, -20.0);
    EXPECT_EQ(cells.Selected(0, 1).negative, -20.0);
    EXPECT_EQ(cells.All(1, 1).positive, 30.0);
    EXPECT_EQ(cells.All(0, 0).count, 0.0);
    cells.MakeRowScales(1);
    // Pooled measures: row 0 holds 3 and 4, row 1 holds -10 and 30; the view spans -10..30.
    EXPECT_EQ(cells.RowSum(0), 7.0);
    EXPECT_EQ(cells.RowSum(1), 20.0);
    // The view spans 30 - (-10) = 40. Row 0 spans 0..4, so its factor is 40 / 4 = 10, and row 1
    // spans all of -10..30, so its factor is 1.
    EXPECT_DOUBLE_EQ(cells.RowFactor(0), 40.0 / 4.0) << "row 0's lowest starts at 0";
    EXPECT_DOUBLE_EQ(cells.RowFactor(1), 1.0);
}

TEST(KvTableCells, NoCasesLeaveEveryCellEmpty) {
    const int option = KvTableCells::None;
    KvTableCells cells;
    cells.Reset(3, 2, &option);
    // A default Cases has no states, so Fill visits no case and all 3 x 2 cells stay empty and
    // read 0.
    cells.Fill(KvTableCells::Cases{});
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 2; ++r) {
            EXPECT_TRUE(cells.All(c, r).IsEmpty());
            EXPECT_EQ(KvTableCells::CellValue(cells.All(c, r), 0), 0.0);
        }
    }
}

} // namespace
