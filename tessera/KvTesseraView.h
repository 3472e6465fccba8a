// The cross-tabulation view: each counted case of a table falls into the column of its X
// category and the row of its Y category (or, with more than two fields, into every row
// whose statistic field it has a value in), and each cell shows a measure of its cases:
// their count or weighted sum, an average, a deviation or a percentage, as a bubble, a
// block, side blocks or a spine, the selected cases in the cell's colour over the grey of
// all. Rows and columns are ordered by name, size, data order, or by a clustering of their
// profiles that runs on a worker thread.
//
// The view works on dense category codes per case; tessera::KvTable<X, Y> makes the typed
// aggregations of its two fields. The grid, labels and unselected cases are drawn into the
// base's backdrop layer, the selected cases into the scene, the indicated cell's detail over
// them.
//
// Contents: construction; parameters and slots; the model (recompute, measures, colours);
// ordering (KvTesseraViewOrder.cpp); layout and drawing (KvTesseraViewDrawing.cpp);
// pointing and selection; commands and notices.
#pragma once

#include "host/aggregate/KvAggregationBase.h"
#include "host/base/KvCharString.h"
#include "host/pool/KvRef.h"
#include "host/pool/KvVariable.h"
#include "host/view/KvBaseView.h"
#include "tessera/KvTableCells.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class ClusterJob;

class KvTesseraView : public KvBaseView {
public:
    using Weight = KvTableCells::Weight;

    // ---- Construction ----

    // `fields`: the column field, then the row field, or (more than two) the statistic
    // fields of the rows, all of one table. `columns` aggregates the column field; `rows`
    // the row field, null in the multi-field form. Throws KvError when the fields are not
    // of one table.
    KvTesseraView(KvCharStar title, HWND window, const std::vector<KvRef<KvVariable>>& fields,
                  int flag, std::unique_ptr<KvAggregationBase> columns,
                  std::unique_ptr<KvAggregationBase> rows);
    ~KvTesseraView() override;

    static constexpr int kHelpId = 1012;
    int HelpID(int x, int y) override;

    // ---- Parameters and slots ----

    static constexpr const char* Param_ShowGrid = "Show Grid";
    static constexpr const char* Param_DisplayAs = "Display as";
    static constexpr const char* Param_ColumnOrder = "Column Order";
    static constexpr const char* Param_RowOrder = "Row Order";
    static constexpr const char* Param_ShowUnselected = "Show Unselected";
    static constexpr const char* Param_PoolWeights = "Pool Weights";
    static constexpr const char* Param_CalcOption = "CalcOption";
    static constexpr const char* Param_ModifyWeightName = "ModifyWeightName";
    static constexpr const char* Slot_WeightBy = "WeightBy";
    static constexpr const char* Slot_Average = "Average";
    static constexpr const char* Slot_StdDev = "StdDev";

    enum DisplayMethod : int {
        BubblePlot = 0,
        BlockPlot = 1,
        SideBlocks = 2,
        SpinePlot = 3,
        Surface3D = 4
    };
    enum Order : int { ByName = 0, BySize = 1, ByCluster = 2, Original = 3 };

    bool ShowGrid() const noexcept { return showGrid_ != 0; }
    int Method() const noexcept { return displayAs_; }
    int ColumnOrder() const noexcept { return columnOrder_; }
    int RowOrder() const noexcept { return rowOrder_; }
    bool ShowUnselected() const noexcept { return showUnselected_ != 0; }
    int PoolWeights() const noexcept { return poolWeights_; }
    int CalcOption() const noexcept { return calcOption_; }

    void DefineParameters() override;
    void ParamsChanged(KvSet<const char*>& names, int flag) override;

    const KvVariable* WeightField() const noexcept { return weightField_.get(); }
    const KvVariable* AverageField() const noexcept { return averageField_.get(); }
    const KvVariable* StdDevField() const noexcept { return stdDevField_.get(); }

    // ---- The model ----

    bool MultiField() const noexcept { return rowAggregation_ == nullptr; }
    int Columns() const noexcept { return cells_.Columns(); }
    int Rows() const noexcept { return cells_.Rows(); }
    // The rows the categories (or the statistic fields) make, shown or not.
    int RowCount() const noexcept;
    const KvTableCells& Cells() const noexcept { return cells_; }
    const KvAggregationBase& ColumnAggregation() const noexcept { return *columnAggregation_; }
    // The labels of the column and row at display positions.
    std::string ColumnLabel(int column) const;
    std::string RowLabel(int row) const;
    const KvCharString& ColumnTitle() const noexcept { return xName_; }
    std::string RowTitle() const;
    // The caption of the measure: the custom title, the weight field's name, or "Count"
    // ("Sum" in the multi-field form, whose rows sum their fields).
    std::string MeasureTitle() const;
    void SetCustomTitle(std::string title) { customTitle_ = std::move(title); }

    // The most cells a view keeps; fields with more category pairs leave the grid empty.
    static constexpr std::size_t kMaxCells = std::size_t{1} << 22;
    bool TooManyCells() const noexcept { return tooManyCells_; }
    // The calculated measure of a cell (pool as the view says).
    double Value(const Weight& cell) const noexcept {
        return KvTableCells::CellValue(cell, poolWeights_);
    }
    // The value range of the cells and the scaled value of a cell in it.
    double ValueOrigin() const noexcept { return valueOrigin_; }
    double ValueSpan() const noexcept { return valueSpan_; }
    double ZeroLevel() const noexcept { return zeroLevel_; }
    double Scaled(const Weight& cell) const noexcept {
        return (Value(cell) - valueOrigin_) / valueSpan_;
    }
    // The colour of each cell: the one colour of all its cases, else the view's default.
    KvColor CellColor(int column, int row) const noexcept;

    // Reads the categories and counts the cases again (`reindex` false: the categories
    // stand, only the states or weights of the cases changed), applies the orders and
    // fills the cells and their colours.
    void Recompute(bool reindex = true);
    // Counts the cases into the cells again after a change of their states (the selection):
    // the categories, their orders and the cells' colours stand.
    void Recount();

    // ---- Layout and drawing ----

    void Layout() override;
    void Margins(int& left, int& top, int& right, int& bottom) override;
    int CellWidth() const noexcept { return cellWidth_; }
    int CellHeight() const noexcept { return cellHeight_; }
    int BubbleUnit() const noexcept { return bubbleUnit_; }
    void DrawAxes() override;
    void DrawData(const RECT& area) override;
    void DrawIndication() override;
    // One cell whose top-left pixel is (x, y): its grid and the grey of all its cases while
    // the backdrop is drawn, what its selected cases add while the data is.
    void DrawCell(int x, int y, int column, int row);

    // ---- Pointing and selection ----

    // The cell at (x, y) in display positions; false outside the grid.
    bool CellAt(int x, int y, int& column, int& row) const noexcept;
    int IndicatedColumn() const noexcept { return indicatedColumn_; }
    int IndicatedRow() const noexcept { return indicatedRow_; }
    // The lines of a cell's detail: its categories, then its values by the measure.
    std::vector<std::string> CellDetail(int column, int row) const;
    // A counted case of the cell at (x, y), or -1.
    int ItemAt(int x, int y, int* count, std::vector<int>* rows) override;
    bool Indicate(int x, int y) override;
    std::vector<std::string> DetailLines(int row) override;
    int ItemInSelector(KvTable& table, int row, int state, const KvSelector& selector) override;
    void MarkInSelector(const KvSelector& selector, std::span<unsigned char> inside) override;
    void MarkAt(int x, int y, std::span<unsigned char> inside) override;

    // ---- Commands and notices ----

    enum : int { CmdColorByWeight = 0, CmdMeasureTitle = 7125 };
    int Command(int which, KvCharStar sopt, int iopt1, int iopt2) override;
    void DataChanged(const KvTableList& tables) override;
    void VisChanged(const KvTableList& tables) override;
    void HighChanged(const KvTableList& tables) override;
    void ColorChanged(const KvTableList& tables) override;
    void FocusChanged(const KvTableList& tables) override;
    // Missing values form a category of their own or none: the categories are read again.
    void SetShowMissing(bool on) override;
    // The finished message of a clustering job.
    bool ViewMessage(WPARAM wParam, LPARAM lParam) override;
    // Waits for the clusterings under way and applies them.
    void CompleteWork() override;
    // The clustering of the columns (rows) under way, or null.
    ClusterJob* Clustering(bool columns) const noexcept;

protected:
    void AcceptSlot(int slot) override;
    void SlotChanged(int slot) override;
    // The display method a view starts with, before the control's settings apply.
    void StartWithMethod(int method) noexcept { displayAs_ = method; }
    // Marks the counted cases of the flagged cells (column * rows + row).
    void markCells(std::span<const unsigned char> cells, std::span<unsigned char> inside) const;

private:
    // Where the cases lie: each case's cell, kept while the categories and orders stand.
    void locateCases();
    // The cells in the selector's area (a cell whose centre lies in it), and the cases of
    // flagged cells.
    std::vector<unsigned char> cellsInSelector(const KvSelector& selector) const;
    bool caseInCells(std::span<const unsigned char> cells, int row) const noexcept;

    int columnOfCase(int row) const noexcept;
    int rowOfCase(int row) const noexcept;
    // The cell of a case (in the multi-field form, of its column's first row), or -1.
    int firstCellOf(int row) const noexcept;
    KvTableCells::Cases caseInputs() const;
    // `relocate`: the categories or their orders changed since the last fill.
    void fillCells(bool relocate = true);
    void computeValueRange();
    void computeCellColors();
    void readFocus();
    // The detail shown follows the measures of its cell.
    void refreshDetail();
    void colorByWeight();
    void prepareAggregations();
    std::string valueText(double value) const;
    int percentOf(double value, int row) const noexcept;

    // Ordering (KvTesseraViewOrder.cpp).
    void applyOrders();
    void applyOrder(bool columns);
    void applyRowListOrder(int order);
    void startClustering(bool columns);
    std::vector<double> profiles(bool columns) const;
    void cancelJob(bool columns);
    void finishJob(ClusterJob& job);
    std::unique_ptr<ClusterJob> takeJob(const ClusterJob* job);
    void setRowList(std::vector<int> order);
    // The indexes 0 ... n-1 by ascending key, equal keys in index order.
    static std::vector<int> SortedIndexes(const std::vector<double>& keys);

    // Drawing pieces (KvTesseraViewDrawing.cpp).
    void drawGrid(int x, int y, int column, int row);
    void drawBubble(int x, int y, const Weight& all, const Weight& sel, KvColor color);
    void drawBlock(int x, int y, const Weight& all, const Weight& sel, KvColor color);
    void drawSideBlocks(int x, int y, const Weight& all, const Weight& sel, KvColor color);
    void drawSpine(int x, int y, const Weight& all, const Weight& sel, KvColor color);
    void drawCells();
    void drawLabels();
    void drawMeasureLegend();
    bool drawingSelected() const noexcept { return drawingSelected_; }

    // Fields.
    std::vector<KvCRef<KvVariable>> fields_;
    KvCharString xName_;
    KvCharString yName_;
    KvCRef<KvVariable> weightField_;
    KvCRef<KvVariable> averageField_;
    KvCRef<KvVariable> stdDevField_;
    std::string customTitle_;
    std::string weightCaption_;

    // Parameters.
    int showGrid_ = 0;
    int displayAs_ = BubblePlot;
    int columnOrder_ = Original;
    int rowOrder_ = Original;
    int showUnselected_ = 1;
    int poolWeights_ = 0;
    int calcOption_ = KvTableCells::None;
    int modifyWeightName_ = 0;
    bool automaticPool_ = false;

    // The model.
    std::unique_ptr<KvAggregationBase> columnAggregation_;
    std::unique_ptr<KvAggregationBase> rowAggregation_;
    std::vector<int> rowOrderList_;    // multi-field form: display position -> field
    std::vector<int> rowPositionList_; // multi-field form: field -> display position
    KvTableCells cells_;
    std::vector<int> cellOfCase_; // two-field form: each case's cell, or -1
    bool tooManyCells_ = false;
    std::vector<KvColor> cellColors_;
    KvColor uniformColor_{};
    bool casesLocated_ = false;
    std::vector<int> firstCaseOfCell_;
    double valueOrigin_ = 0.0;
    double valueSpan_ = 1.0;
    double zeroLevel_ = 0.0;
    int previousColumnOrder_ = Original;
    int previousRowOrder_ = Original;

    // Clustering: the job of each axis under way, and jobs told to stop whose threads have
    // not ended yet.
    std::unique_ptr<ClusterJob> columnJob_;
    std::unique_ptr<ClusterJob> rowJob_;
    std::vector<std::unique_ptr<ClusterJob>> stoppedJobs_;
    // The order a clustering's result applies to (display position -> category).
    std::vector<int> clusteredColumns_;
    std::vector<int> clusteredRows_;

    // Layout and pointing.
    int cellWidth_ = 4;
    int cellHeight_ = 4;
    int bubbleUnit_ = 2;
    bool drawingSelected_ = false;
    int indicatedColumn_ = -1;
    int indicatedRow_ = -1;
};
