/*
 * Counts or sums a table's cases into a grid of cells, with columns from the first field's
 * categories and rows from the second field's categories or, in the multi-field form, one row for
 * each further field. Recompute passes the slot fields (weight, average counts, squares) to the
 * aggregations, computes their categories and orders, then fills cells_, the value range, the cell
 * colours and the focused cell before layout and drawing. Pointing and selection map a window
 * point to a cell through the plot rectangle and cell size, then map the cell back to cases. The
 * case index of each cell is built only on first need. Parameter, slot and table notices each
 * choose between a full recompute, a recount of the selection, or only a redraw.
 */
#include "tessera/KvTesseraView.h"

#include "host/base/KvError.h"
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvColorScale.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvFormat.h"
#include "tessera/ClusterJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

constexpr double kMissing = KvTableCells::kMissing;
// The gap between 1.0 and the next double; value ranges whose ends lie closer than this are
// treated as one value.
constexpr double kEpsilon = 2.220446049250313e-16;

// Runs in the base constructor's initialiser list, so no view is built on fewer than two fields, a
// null field, or fields of different tables. A first field with no table fails at the first pass
// of the loop with the second error.
KvTable* checkedTable(const std::vector<KvRef<KvVariable>>& fields) {
    if (fields.size() < 2 ||
        std::any_of(fields.begin(), fields.end(), [](const auto& f) { return !f; })) {
        throw KvError::FromResource(203, "?A Tessera needs a table and at least two fields",
                                    "Fild");
    }
    KvTable* table = fields[0]->Table();
    for (const auto& field : fields) {
        if (table == nullptr || field->Table() != table) {
            throw KvError::FromResource(8623, "?The fields %1% and %2% are not of one table",
                                        "Fild", {fields[0]->Name(), field->Name()});
        }
    }
    return table;
}

// A whole number of a measure for a text, within an int.
int truncated(double v) noexcept {
    return std::isfinite(v)
               ? static_cast<int>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0))
               : 0;
}

// A value counts as missing when it is either the table's missing marker or NaN.
bool missingValue(double v) noexcept {
    return v == kMissing || std::isnan(v);
}

} // namespace

// ---- Construction ----

KvTesseraView::KvTesseraView(KvCharStar title, HWND window,
                             const std::vector<KvRef<KvVariable>>& fields, int flag,
                             std::unique_ptr<KvAggregationBase> columns,
                             std::unique_ptr<KvAggregationBase> rows)
    : KvBaseView(title, window, checkedTable(fields), 0, 0x5F, 0xF, flag),
      columnAggregation_(std::move(columns)), rowAggregation_(std::move(rows)) {
    // Field 0 gives the columns. Field 1 gives the rows, or in the multi-field form every field
    // after the first is one row.
    for (const auto& field : fields) {
        fields_.emplace_back(field.get());
    }
    AddSource(Table());
    const KvAccessTable access(*Table());
    xName_ = KvCharString(access.Name(*fields_[0]));
    yName_ = KvCharString(access.Name(*fields_[1]));
    KvTable* table = Table();
    // A weight or a sum of squares may be a count as well as a measure.
    constexpr int numeric = KvDatatypeReal | KvDatatypeInteger;
    // WeightBy and StdDev accept real or integer fields; Average accepts only integers because it
    // holds item counts, which SlotChanged checks in the same way.
    DefineSlot(Slot_WeightBy, Slot_WeightBy, table, numeric, 0);
    DefineSlot(Slot_Average, Slot_Average, table, KvDatatypeInteger, 0);
    DefineSlot(Slot_StdDev, Slot_StdDev, table, numeric, 0);
    DeclareParameters();
    // One entry per row field, starting as the identity order (for example {0, 1, 2} for four
    // fields); positions start equal to it because the identity is its own inverse.
    rowOrderList_.resize(fields_.size() - 1);
    std::iota(rowOrderList_.begin(), rowOrderList_.end(), 0);
    rowPositionList_ = rowOrderList_;
}

// The same help topic for every point of the view; both arguments are ignored.
int KvTesseraView::HelpID(int, int) {
    return kHelpId;
}

// ---- Parameters and slots ----

void KvTesseraView::DefineParameters() {
    KvBaseView::DefineParameters();
    using Param = KvViewParam;
    DefineParameter(Param::ToggleParam(Param_ShowGrid, "showgrid", 0x38000, showGrid_, 5201));
    DefineParameter(Param::ChoiceParam(Param_DisplayAs, "displaymethod", 0x38000, displayAs_,
                                       {{"BubblePlot", 5203},
                                        {"BlockPlot", 5204},
                                        {"SideBlocks", 5205},
                                        {"SpinePlot", 5206},
                                        {"3D Surface", 5207}},
                                       5202));
    // Column and row orders are whole numbers ranging from ByName to Original.
    DefineParameter(Param::IntParam(Param_ColumnOrder, "in which to sort columns", 0x30002,
                                    columnOrder_, ByName, Original, 5208));
    DefineParameter(Param::IntParam(Param_RowOrder, "in which to sort rows", 0x30002, rowOrder_,
                                    ByName, Original, 5212));
    DefineParameter(
        Param::ToggleParam(Param_ShowUnselected, "as gray", 0x38000, showUnselected_, 5154));
    DefineParameter(Param::ToggleParam(Param_PoolWeights, "sum positive + negative weights",
                                       0x20002, poolWeights_, 5154));
    DefineParameter(Param::IntParam(Param_CalcOption, "calculated measure option", 0x28000,
                                    calcOption_, KvTableCells::None, KvTableCells::AvgByCount));
    DefineParameter(Param::ToggleParam(Param_ModifyWeightName, "", 0x28000, modifyWeightName_));
}

// Because of the else-if, a call that changes both the display method and pooling only runs the
// display branch. Choosing Surface3D turns pooling on if it was off and marks that as automatic;
// leaving Surface3D undoes only automatic pooling. A pooling change by the user clears the
// automatic mark, and with an Average field present pooling is forced back to 2.
void KvTesseraView::ParamsChanged(KvSet<const char*>& names, int flag) {
    bool recompute = false;
    if (names.Contains(Param_DisplayAs)) {
        if (displayAs_ == Surface3D && poolWeights_ == 0) {
            poolWeights_ = 1;
            UpdateParameter(Param_PoolWeights);
            automaticPool_ = true;
            recompute = true;
        } else if (automaticPool_) {
            automaticPool_ = false;
            if (poolWeights_ != 0) {
                poolWeights_ = 0;
                UpdateParameter(Param_PoolWeights);
                recompute = true;
            }
        }
    } else if (names.Contains(Param_PoolWeights)) {
        automaticPool_ = false;
        if (averageField_ && poolWeights_ != 2) {
            poolWeights_ = 2;
            UpdateParameter(Param_PoolWeights);
        }
        recompute = true;
    }
    // Orders and the calculated measure change the cell values, so they need a recompute; every
    // other parameter only needs a redraw.
    if (names.Contains(Param_ColumnOrder) || names.Contains(Param_RowOrder) ||
        names.Contains(Param_CalcOption)) {
        recompute = true;
    }
    if (recompute) {
        Recompute(false);
    } else {
        ExposeAll(true);
    }
    KvBaseView::ParamsChanged(names, flag);
}

// Stores the field of the named slot. A WeightBy field is refused in the multi-field form, where
// the rows take their values from their own fields.
void KvTesseraView::AcceptSlot(int slot) {
    const char* name = slot >= 0 && slot < SlotCount() ? SlotName(slot) : "";
    const KvVariable* field = SlotField(slot);
    if (std::strcmp(name, Slot_WeightBy) == 0) {
        if (field != nullptr && MultiField()) {
            throw KvError::FromResource(8701, "?No WeightBy allowed for this form of Tessera",
                                        "NOWT");
        }
        weightField_ = field;
    } else if (std::strcmp(name, Slot_Average) == 0) {
        averageField_ = field;
    } else if (std::strcmp(name, Slot_StdDev) == 0) {
        stdDevField_ = field;
    } else {
        throw KvError::FromResource(6859, "?SlotChanged passed slot %1%", "SLot",
                                    {std::int64_t{slot}});
    }
}

// A new weight first resets the calculated measure and both companion fields. It then looks for
// fields whose names are texts 753 and 754 followed by the weight's name. An integer match becomes
// the Average field and turns on averaging with pooling 2; a numeric match becomes the squares
// field.
void KvTesseraView::SlotChanged(int slot) {
    const char* name = SlotName(slot);
    if (std::strcmp(name, Slot_WeightBy) == 0) {
        calcOption_ = KvTableCells::None;
        averageField_ = nullptr;
        stdDevField_ = nullptr;
        if (weightField_) {
            // Companion fields of a summary: the items behind each weight and their squares.
            const std::string weightName = KvAccessTable(*Table()).Name(*weightField_);
            const KvVariable* average = Table()->FindField(Text(753, "?Avg_") + weightName);
            if (average != nullptr && average->Type() == KvDatatypeInteger) {
                averageField_ = average;
                poolWeights_ = 2;
                calcOption_ = KvTableCells::Average;
                UpdateParameter(Param_PoolWeights);
            }
            const KvVariable* squares = Table()->FindField(Text(754, "?Sq_") + weightName);
            if (squares != nullptr && (squares->Type() & (KvDatatypeReal | KvDatatypeInteger))) {
                stdDevField_ = squares;
            }
        }
        UpdateParameter(Param_CalcOption);
        weightCaption_.clear();
    } else if (std::strcmp(name, Slot_Average) == 0) {
        // Setting the Average slot pools as 2 and clearing it pools as 0. The measure switches to
        // averaging only when the field is set, and is left as it was when the field is cleared.
        poolWeights_ = averageField_ ? 2 : 0;
        UpdateParameter(Param_PoolWeights);
        if (averageField_) {
            calcOption_ = KvTableCells::Average;
            UpdateParameter(Param_CalcOption);
        }
    }
    // The table's views hear of it as a change of their source: this one recomputes.
    ChangeSource(Table(), 2);
}

// ---- The model ----

std::string KvTesseraView::ColumnLabel(int column) const {
    // Maps a display column through DisplayOrder to its group. Out-of-range columns give an empty
    // label.
    const std::vector<int>& order = columnAggregation_->DisplayOrder();
    if (column < 0 || static_cast<std::size_t>(column) >= order.size()) {
        return {};
    }
    return columnAggregation_->Group(order[static_cast<std::size_t>(column)]).Label();
}

std::string KvTesseraView::RowLabel(int row) const {
    if (row < 0) {
        return {};
    }
    // A display row maps through rowOrderList_ to a field index, plus one to skip the column
    // field. For example, with order {2, 0, 1}, row 0 names fields_[3].
    if (MultiField()) {
        if (static_cast<std::size_t>(row) >= rowOrderList_.size()) {
            return {};
        }
        const int field = rowOrderList_[static_cast<std::size_t>(row)];
        return KvAccessTable(*Table()).Name(*fields_[static_cast<std::size_t>(field) + 1]);
    }
    const std::vector<int>& order = rowAggregation_->DisplayOrder();
    if (static_cast<std::size_t>(row) >= order.size()) {
        return {};
    }
    return rowAggregation_->Group(order[static_cast<std::size_t>(row)]).Label();
}

int KvTesseraView::RowCount() const noexcept {
    return MultiField() ? static_cast<int>(fields_.size()) - 1 : rowAggregation_->Categories();
}

std::string KvTesseraView::RowTitle() const {
    return MultiField() ? std::string() : std::string(yName_.View());
}

// The custom title comes first, then the weight field's name, then a fixed text.
std::string KvTesseraView::MeasureTitle() const {
    if (!customTitle_.empty()) {
        return customTitle_;
    }
    if (weightField_) {
        return KvAccessTable(*Table()).Name(*weightField_);
    }
    // The rows of the multi-field form sum their fields; nothing there is a count.
    return MultiField() ? Text(8710, "?Sum") : Text(5213, "?Count");
}

// Cells are stored column by column at column * Rows() + row throughout this class. For example,
// with 4 rows, column 2 row 1 is index 9. The uniform colour is used for cells out of range or
// without a single case colour.
KvColor KvTesseraView::CellColor(int column, int row) const noexcept {
    const std::size_t cell = static_cast<std::size_t>(column) * static_cast<std::size_t>(Rows()) +
                             static_cast<std::size_t>(row);
    return cell < cellColors_.size() && !cellColors_[cell].IsNoColor() ? cellColors_[cell]
                                                                       : uniformColor_;
}

// Both axes get the same weight, average and squares fields. The measure is passed by pointer, so
// later changes to calcOption_ reach the aggregations without another call. The row aggregation
// can be absent, as in the multi-field form.
void KvTesseraView::prepareAggregations() {
    const auto prepare = [this](KvAggregationBase& aggregation, const KvVariable* field) {
        aggregation.ChangeGroupData({field});
        aggregation.ChangeWeightData(weightField_
                                         ? std::vector<const KvVariable*>{weightField_.get()}
                                         : std::vector<const KvVariable*>{});
        aggregation.ChangeAverageData(averageField_.get());
        aggregation.ChangeStdDevData(stdDevField_.get());
        aggregation.SetShowMissing(ShowMissing());
        aggregation.SetMissingText(MissingText());
        aggregation.SetAggOp(&calcOption_);
    };
    prepare(*columnAggregation_, fields_[0].get());
    if (rowAggregation_) {
        prepare(*rowAggregation_, fields_[1].get());
    }
}

// The order matters: categories and display positions come first, applyOrders sets the orders, and
// fillCells places cases by those positions. computeCellColors reads the cellOfCase_ that
// fillCells built, and the focus and detail read the new cells. Full aggregation happens when
// reindexing or when there are no categories yet; otherwise only the statistics are redone.
void KvTesseraView::Recompute(bool reindex) {
    prepareAggregations();
    for (KvAggregationBase* aggregation : {columnAggregation_.get(), rowAggregation_.get()}) {
        if (aggregation == nullptr) {
            continue;
        }
        if (reindex || aggregation->Categories() == 0) {
            aggregation->ComputeAggregations(false);
        } else {
            aggregation->ComputeStatistics();
        }
    }
    applyOrders();
    fillCells();
    computeCellColors();
    readFocus();
    Layout();
    refreshDetail();
    ExposeAll(true);
}

// For selection changes: the cells are refilled, but the case-to-cell map is reused, since the
// categories stand.
void KvTesseraView::Recount() {
    fillCells(false);
    refreshDetail();
}

// Updates the detail only while one is shown.
void KvTesseraView::refreshDetail() {
    if (!Detail().empty()) {
        SetDetail(CellDetail(indicatedColumn_, indicatedRow_));
    }
}

// Gathers pointers to the table's data for KvTableCells::Fill. The multi-field form passes one
// value array per row field and no weight, count or squares arrays.
KvTableCells::Cases KvTesseraView::caseInputs() const {
    KvTableCells::Cases cases;
    cases.high = Table()->HighSpan();
    cases.columnCodes = columnAggregation_->Codes(0).data();
    cases.columnPositions = columnAggregation_->DisplayPosition();
    if (MultiField()) {
        for (std::size_t k = 1; k < fields_.size(); ++k) {
            cases.fieldValues.push_back(fields_[k]->FSpan().data());
        }
        cases.rowPositions = rowPositionList_;
        return cases;
    }
    cases.rowCodes = rowAggregation_->Codes(0).data();
    cases.rowPositions = rowAggregation_->DisplayPosition();
    cases.weights = weightField_ ? weightField_->FSpan().data() : nullptr;
    cases.counts = averageField_ ? averageField_->ISpan().data() : nullptr;
    cases.squares = stdDevField_ ? stdDevField_->FSpan().data() : nullptr;
    return cases;
}

// The product is taken in size_t so it cannot overflow int. Above kMaxCells the grid is emptied
// rather than filled, and the value range is recomputed for the empty grid. Clearing
// firstCaseOfCell_ makes the next pick rebuild the case index.
void KvTesseraView::fillCells(bool relocate) {
    const int columns = columnAggregation_->Categories();
    const int rows = RowCount();
    tooManyCells_ = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) > kMaxCells;
    if (tooManyCells_) {
        cells_.Reset(0, 0, &calcOption_);
        cellOfCase_.clear();
        firstCaseOfCell_.clear();
        computeValueRange();
        return;
    }
    cells_.Reset(columns, rows, &calcOption_);
    KvTableCells::Cases cases = caseInputs();
    if (!MultiField()) {
        // Where each case lies stands while the categories and their orders do.
        if (relocate || cellOfCase_.size() != cases.high.size()) {
            cellOfCase_ = KvTableCells::CellsOfCases(cases, rows);
        }
        cases.cells = cellOfCase_;
    }
    cells_.Fill(cases);
    if (MultiField()) {
        cells_.MakeRowScales(poolWeights_);
    }
    firstCaseOfCell_.clear();
    computeValueRange();
}

// Sets the height axis from the cells' value range. For example, lowest -20 and highest 80 give
// origin -20, span 100 and a zero level of 0.2. An inverted range falls back to 0 to 1.
void KvTesseraView::computeValueRange() {
    double lowest = 0;
    double highest = 0;
    cells_.ValueRange(poolWeights_, lowest, highest);
    if (lowest > highest) {
        valueOrigin_ = 0.0;
        valueSpan_ = 1.0;
    } else if (lowest + kEpsilon > highest - kEpsilon) {
        // One value everywhere: it spans the cell, rather than standing for its own size in
        // cell units (a count of 500 would be drawn 500 cells wide).
        valueOrigin_ = std::min(lowest, 0.0);
        // A single value of 500 gives origin 0 and span 500. A single value of -3 gives origin -3,
        // span 3 and a zero level of 1.0. A single value of 0 gives span 1.
        valueSpan_ = std::fabs(lowest) > kEpsilon ? std::fabs(lowest) : 1.0;
    } else {
        valueOrigin_ = lowest;
        valueSpan_ = highest - lowest;
    }
    zeroLevel_ = valueOrigin_ < 0 ? -valueOrigin_ / valueSpan_ : 0.0;
}

// The argument is a case index. A negative code means the case has no column category, and gives
// -1; otherwise the result is the category's display position.
int KvTesseraView::columnOfCase(int row) const noexcept {
    const int code = columnAggregation_->Codes(0)[static_cast<std::size_t>(row)];
    return code < 0 ? -1 : columnAggregation_->DisplayPosition()[static_cast<std::size_t>(code)];
}

int KvTesseraView::rowOfCase(int row) const noexcept {
    // Only the first field in field order that has a value counts, so a case with several values
    // maps to just one row here.
    if (MultiField()) {
        // The first row of the case's statistic fields that has a value.
        for (std::size_t k = 1; k < fields_.size(); ++k) {
            if (!missingValue(fields_[k]->FSpan()[static_cast<std::size_t>(row)])) {
                return rowPositionList_[k - 1];
            }
        }
        return -1;
    }
    const int code = rowAggregation_->Codes(0)[static_cast<std::size_t>(row)];
    return code < 0 ? -1 : rowAggregation_->DisplayPosition()[static_cast<std::size_t>(code)];
}

// Records the lowest case index in each cell, skipping cases with a high entry of 0 or a missing
// weight. In the multi-field form a case enters every row whose field has a value. The work is the
// number of cases times the number of rows.
void KvTesseraView::locateCases() {
    firstCaseOfCell_.assign(static_cast<std::size_t>(Columns()) * static_cast<std::size_t>(Rows()),
                            -1);
    const std::span<const unsigned char> high = Table()->HighSpan();
    const double* weights = weightField_ && !MultiField() ? weightField_->FSpan().data() : nullptr;
    for (std::size_t i = 0; i < high.size(); ++i) {
        if (high[i] == 0 || (weights != nullptr && weights[i] == kMissing)) {
            continue;
        }
        const int column = columnOfCase(static_cast<int>(i));
        if (column < 0) {
            continue;
        }
        for (int row = 0; row < Rows(); ++row) {
            const bool inRow =
                MultiField()
                    ? !missingValue(fields_[static_cast<std::size_t>(
                                                rowOrderList_[static_cast<std::size_t>(row)]) +
                                            1]
                                        ->FSpan()[i])
                    : rowOfCase(static_cast<int>(i)) == row;
            int& first = firstCaseOfCell_[static_cast<std::size_t>(column) *
                                              static_cast<std::size_t>(Rows()) +
                                          static_cast<std::size_t>(row)];
            if (inRow && first < 0) {
                first = static_cast<int>(i);
            }
        }
    }
    casesLocated_ = true;
}

// Fills one colour per cell from its cases. Where cellOfCase_ matches the table length, it is used
// directly; otherwise each case is placed through firstCellOf.
void KvTesseraView::computeCellColors() {
    uniformColor_ = ResourceColor(KvResource::KVCOLOR_SELECTED);
    cellColors_.assign(static_cast<std::size_t>(Columns()) * static_cast<std::size_t>(Rows()),
                       KvColor::nocolor);
    if (cellColors_.empty()) {
        return;
    }
    const std::span<const unsigned char> high = Table()->HighSpan();
    const std::span<const KvColor> colors = Table()->ColorSpan();
    const double* weights = weightField_ && !MultiField() ? weightField_->FSpan().data() : nullptr;
    const bool located = !MultiField() && cellOfCase_.size() == high.size();
    // In the multi-field form a case stands in every row of its column.
    const int rows = MultiField() ? Rows() : 1;
    for (std::size_t i = 0; i < high.size(); ++i) {
        if (high[i] == 0 || (weights != nullptr && weights[i] == kMissing)) {
            continue;
        }
        const int first = located ? cellOfCase_[i] : firstCellOf(static_cast<int>(i));
        if (first < 0) {
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            KvColor& cell = cellColors_[static_cast<std::size_t>(first + r)];
            if (cell.IsNoColor()) {
                cell = colors[i];
            } else if (!(cell == colors[i])) {
                // Cells show their cases' colour only while every cell has one colour.
                std::fill(cellColors_.begin(), cellColors_.end(), KvColor::nocolor);
                return;
            }
        }
    }
}

// The argument is a case index. The multi-field form returns row 0 of the column, and callers step
// through the rest of the rows.
int KvTesseraView::firstCellOf(int row) const noexcept {
    const int column = columnOfCase(row);
    const int cellRow = MultiField() ? 0 : (column >= 0 ? rowOfCase(row) : -1);
    return column < 0 || cellRow < 0 ? -1 : column * Rows() + cellRow;
}

// Finds the cell of the table's focused case, or (-1, -1) when there is none or it has no cell.
// The overlay is redrawn only when the cell differs from the one shown.
void KvTesseraView::readFocus() {
    const int focus = Table()->Focus();
    int column = -1;
    int row = -1;
    if (focus >= 0 && focus < Table()->Length()) {
        column = columnOfCase(focus);
        row = column >= 0 ? rowOfCase(focus) : -1;
    }
    if (row < 0) {
        column = -1;
    }
    if (column != indicatedColumn_ || row != indicatedRow_) {
        indicatedColumn_ = column;
        indicatedRow_ = row;
        ExposeOverlay();
    }
}

// ---- Pointing and selection ----

bool KvTesseraView::CellAt(int x, int y, int& column, int& row) const noexcept {
    if (Columns() == 0 || Rows() == 0 || x < plotLeft || y < plotTop || x >= plotRight ||
        y >= plotBottom) {
        return false;
    }
    // The division truncates toward the cell index. For example, with plotLeft 10 and a cell width
    // of 20, x = 55 gives column 2. The final check rejects points past the last cell inside the
    // plot rectangle.
    column = (x - plotLeft) / cellWidth_;
    row = (y - plotTop) / cellHeight_;
    return column < Columns() && row < Rows();
}

// Returns the cell's first case, or -1. Optionally it also gives the cell's item count and every
// case in the cell, gathered through MarkAt. The case index is built here on first need.
int KvTesseraView::ItemAt(int x, int y, int* count, std::vector<int>* rows) {
    int column = 0;
    int row = 0;
    if (count != nullptr) {
        *count = 0;
    }
    if (!CellAt(x, y, column, row)) {
        return -1;
    }
    if (!casesLocated_ || firstCaseOfCell_.empty()) {
        locateCases();
    }
    const int first =
        firstCaseOfCell_[static_cast<std::size_t>(column) * static_cast<std::size_t>(Rows()) +
                         static_cast<std::size_t>(row)];
    if (first >= 0 && count != nullptr) {
        *count = cells_.All(column, row).items;
    }
    if (first >= 0 && rows != nullptr) {
        std::vector<unsigned char> inside(static_cast<std::size_t>(Table()->Length()));
        MarkAt(x, y, inside);
        for (std::size_t i = 0; i < inside.size(); ++i) {
            if (inside[i] != 0) {
                rows->push_back(static_cast<int>(i));
            }
        }
    }
    return first;
}

// Empty cells are not indicated. Otherwise the detail is set and the table's focus moves to the
// cell's first case, if it has one.
bool KvTesseraView::Indicate(int x, int y) {
    int column = 0;
    int row = 0;
    if (!CellAt(x, y, column, row) || cells_.All(column, row).IsEmpty()) {
        return false;
    }
    const int item = ItemAt(x, y, nullptr, nullptr);
    indicatedColumn_ = column;
    indicatedRow_ = row;
    SetDetail(CellDetail(column, row));
    if (item >= 0) {
        KvModifyTable(*Table()).Focus(item);
    }
    return true;
}

// The argument is a case index; its cell's detail is returned, or nothing when it lies in no cell.
std::vector<std::string> KvTesseraView::DetailLines(int row) {
    const int column = columnOfCase(row);
    const int cellRow = column >= 0 ? rowOfCase(row) : -1;
    return cellRow >= 0 ? CellDetail(column, cellRow) : std::vector<std::string>{};
}

// Formats a value as the weight field would show it, or with 8 significant places when there is no
// weight.
std::string KvTesseraView::valueText(double value) const {
    if (weightField_) {
        return KvAccessTable(*Table()).ToString(*weightField_, value, 8);
    }
    return ftoa(value, 8);
}

// Multi-field rows sum different fields, so each row is measured against its own sum; otherwise
// the grand total is the base. For example, 25 of 80 gives 31. A zero or non-finite ratio gives 0.
int KvTesseraView::percentOf(double value, int row) const noexcept {
    const double base = MultiField() ? cells_.RowSum(row) : Value(cells_.GrandTotal(false));
    if (base == 0 || !std::isfinite(value / base)) {
        return 0;
    }
    return static_cast<int>(std::trunc(100.0 * value / base));
}

// Gives a heading line of column label and row label joined by "-", then one line for all cases
// and one for the selected cases, worded by the calculated measure.
std::vector<std::string> KvTesseraView::CellDetail(int column, int row) const {
    if (column < 0 || row < 0 || column >= Columns() || row >= Rows()) {
        return {};
    }
    const Weight& all = cells_.All(column, row);
    const Weight& sel = cells_.Selected(column, row);
    std::vector<std::string> lines{ColumnLabel(column) + "-" + RowLabel(row)};
    const double a = Value(all);
    const double s = Value(sel);
    switch (calcOption_) {
    case KvTableCells::Percent:
        lines.push_back(KvPrintF(Text(762, "?Total: %1%%%"), {KvVal(truncated(a))}));
        lines.push_back(KvPrintF(Text(763, "?Selected: %1%%%"), {KvVal(truncated(s))}));
        break;
    case KvTableCells::Average:
    case KvTableCells::AvgByCount: {
        // The empty values fill slots 1 and 3, so that %2% and %4% are the average and the item
        // count. The StdDev wording is used only when the deviation is not zero.
        const auto averageLine = [this](const Weight& cell, int plain, const char* plainText,
                                        int deviated, const char* deviatedText) {
            const double deviation = KvTableCells::Deviation(cell);
            const KvVal items(truncated(cell.count));
            const KvVal average(valueText(KvTableCells::CellValue(cell, poolWeights_)));
            return deviation != 0
                       ? KvPrintF(Text(deviated, deviatedText),
                                  {KvVal(""), average, KvVal(""), items, KvVal(deviation)})
                       : KvPrintF(Text(plain, plainText), {KvVal(""), average, KvVal(""), items});
        };
        lines.push_back(
            averageLine(all, 755, "?Avg %2%, %4% items", 756, "?Avg %2%, %4% items, StdDev=%5%"));
        lines.push_back(averageLine(sel, 757, "?Selected Avg: %2%, %4% items", 758,
                                    "?Selected Avg: %2%, %4% items, StdDev=%5%"));
        break;
    }
    default:
        lines.push_back(KvPrintF(Text(673, "?Tot: %2% (%3%%%)"),
                                 {KvVal(""), KvVal(valueText(a)), KvVal(percentOf(a, row))}));
        // An empty selection shows 0 and 0% rather than its stored value.
        lines.push_back(KvPrintF(Text(674, "?Sel: %1% (%2%%%)"),
                                 {KvVal(valueText(sel.IsEmpty() ? 0.0 : s)),
                                  KvVal(percentOf(sel.IsEmpty() ? 0.0 : s, row))}));
        break;
    }
    return lines;
}

// Marks the cases of the single cell under the point by building a one-cell mask for markCells.
void KvTesseraView::MarkAt(int x, int y, std::span<unsigned char> inside) {
    int column = 0;
    int row = 0;
    if (!CellAt(x, y, column, row)) {
        return;
    }
    std::vector<unsigned char> cells(static_cast<std::size_t>(Columns()) *
                                     static_cast<std::size_t>(Rows()));
    cells[static_cast<std::size_t>(column) * static_cast<std::size_t>(Rows()) +
          static_cast<std::size_t>(row)] = 1;
    markCells(cells, inside);
}

// A cell is inside when its centre is. For example, with plotLeft 10 and a cell width of 20,
// column 1 is tested at x = 40.
std::vector<unsigned char> KvTesseraView::cellsInSelector(const KvSelector& selector) const {
    std::vector<unsigned char> cells(static_cast<std::size_t>(Columns()) *
                                     static_cast<std::size_t>(Rows()));
    for (int column = 0; column < Columns(); ++column) {
        for (int row = 0; row < Rows(); ++row) {
            const double x = plotLeft + column * cellWidth_ + cellWidth_ / 2.0;
            const double y = plotTop + row * cellHeight_ + cellHeight_ / 2.0;
            cells[static_cast<std::size_t>(column) * static_cast<std::size_t>(Rows()) +
                  static_cast<std::size_t>(row)] = selector.ContainsPoint(x, y) ? 1 : 0;
        }
    }
    return cells;
}

// The argument is a case index. In the multi-field form a case is inside if any of its fields with
// a value lies in a marked row.
bool KvTesseraView::caseInCells(std::span<const unsigned char> cells, int row) const noexcept {
    const int column = columnOfCase(row);
    if (column < 0) {
        return false;
    }
    const std::size_t base = static_cast<std::size_t>(column) * static_cast<std::size_t>(Rows());
    if (!MultiField()) {
        const int cellRow = rowOfCase(row);
        return cellRow >= 0 && cells[base + static_cast<std::size_t>(cellRow)] != 0;
    }
    for (std::size_t k = 1; k < fields_.size(); ++k) {
        if (!missingValue(fields_[k]->FSpan()[static_cast<std::size_t>(row)]) &&
            cells[base + static_cast<std::size_t>(rowPositionList_[k - 1])] != 0) {
            return true;
        }
    }
    return false;
}

// Returns at once when no cell is marked. Otherwise it only sets entries, never clears them, so
// callers can gather cases over several calls.
void KvTesseraView::markCells(std::span<const unsigned char> cells,
                              std::span<unsigned char> inside) const {
    if (std::find(cells.begin(), cells.end(), 1) == cells.end()) {
        return;
    }
    const std::span<const unsigned char> high = Table()->HighSpan();
    const double* weights = weightField_ && !MultiField() ? weightField_->FSpan().data() : nullptr;
    for (std::size_t i = 0; i < inside.size() && i < high.size(); ++i) {
        if (high[i] != 0 && (weights == nullptr || weights[i] != kMissing) &&
            caseInCells(cells, static_cast<int>(i))) {
            inside[i] = 1;
        }
    }
}

// A case with state 0, or outside the table, is never inside. The cell mask is rebuilt for every
// case asked about.
int KvTesseraView::ItemInSelector(KvTable&, int row, int state, const KvSelector& selector) {
    if (state == 0 || row < 0 || row >= Table()->Length()) {
        return 0;
    }
    return caseInCells(cellsInSelector(selector), row) ? 1 : 0;
}

void KvTesseraView::MarkInSelector(const KvSelector& selector, std::span<unsigned char> inside) {
    markCells(cellsInSelector(selector), inside);
}

// ---- Commands and notices ----

int KvTesseraView::Command(int which, KvCharStar sopt, int iopt1, int iopt2) {
    switch (which) {
    case CmdColorByWeight:
        colorByWeight();
        return 1;
    case CmdMeasureTitle:
        return 1;
    default:
        return KvBaseView::Command(which, sopt, iopt1, iopt2);
    }
}

// Colours each case by its cell's value along the table's colour scale, as one undoable
// transaction. For example, with lowest 10, highest 50 and a cell value of 30, t is 0.5. Cases in
// no cell get the missing colour.
void KvTesseraView::colorByWeight() {
    double lowest = 0;
    double highest = 0;
    cells_.ValueRange(poolWeights_, lowest, highest);
    const double span = highest > lowest ? highest - lowest : 1.0;
    const int scale = Table()->ColorScale();
    const KvColor missing = ResourceColor(KvResource::KVCOLOR_MISSING);
    const std::vector<unsigned char> none;
    KvTransaction transaction(Text(8702, "?Color by Weight").c_str());
    KvModifyTable modify(*Table());
    for (int i = 0; i < Table()->Length(); ++i) {
        const int column = columnOfCase(i);
        const int row = column >= 0 ? rowOfCase(i) : -1;
        if (row < 0) {
            modify.Color(i, missing);
            continue;
        }
        const double t = (Value(cells_.All(column, row)) - lowest) / span;
        modify.Color(i, KvColorScale::At(scale, t));
    }
}

// Source change 2 comes from SlotChanged; every other source change reindexes the categories.
void KvTesseraView::DataChanged(const KvTableList& tables) {
    // A slot of this view changed (2): the values, and so the categories, are as they were.
    Recompute(SourceChange() != 2);
    KvBaseView::VisChanged(tables);
}

// A change in what is visible can change the categories, so they are reindexed.
void KvTesseraView::VisChanged(const KvTableList& tables) {
    Recompute(true);
    KvBaseView::VisChanged(tables);
}

// The selection changes what the selected cases draw; the grey of all cases stays in the
// backdrop, unless side blocks leave cells out by their selected cases.
void KvTesseraView::HighChanged(const KvTableList& tables) {
    // Only the selected counts change, so the cells are refilled without relocating the cases.
    Recount();
    if (Method() == SideBlocks && !ShowUnselected()) {
        ExposeAll(true);
    }
    KvBaseView::HighChanged(tables);
}

void KvTesseraView::ColorChanged(const KvTableList& tables) {
    computeCellColors();
    KvBaseView::ColorChanged(tables);
}

// The state is compared before the base class changes it, so that only a real change triggers the
// full recompute.
void KvTesseraView::SetShowMissing(bool on) {
    const bool changed = on != ShowMissing();
    KvBaseView::SetShowMissing(on);
    if (changed) {
        Recompute(true);
    }
}

// Moves the indicated cell to the newly focused case.
void KvTesseraView::FocusChanged(const KvTableList& tables) {
    readFocus();
    KvBaseView::FocusChanged(tables);
}
