// The orders of the Tessera's columns and rows: by name, size or data order through the
// aggregations, and by a clustering of the cells' profiles on a worker thread whose finished
// order comes back as a message to the view's window.
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvTable.h"
#include "platform/win/Window.h"
#include "tessera/ClusterJob.h"
#include "tessera/KvTesseraView.h"

#include <algorithm>
#include <numeric>

// Tells the job under way on each axis, and every job already told to stop, to stop before the
// members holding them are destroyed.
KvTesseraView::~KvTesseraView() {
    for (ClusterJob* job : {columnJob_.get(), rowJob_.get()}) {
        if (job != nullptr) {
            job->Cancel(false);
        }
    }
    for (const auto& job : stoppedJobs_) {
        job->Cancel(false);
    }
}

// Columns come first, so a row order by size or by clustering fills its cells under the column
// order just set.
void KvTesseraView::applyOrders() {
    applyOrder(true);
    applyOrder(false);
}

// Each call stops the axis's clustering under way, so that its late result cannot replace the
// order chosen now.
void KvTesseraView::applyOrder(bool columns) {
    cancelJob(columns);
    const int order = columns ? columnOrder_ : rowOrder_;
    (columns ? previousColumnOrder_ : previousRowOrder_) = order;
    // In the multi-field form the rows are the statistic fields rather than categories, so their
    // order lives in the view's own row list and not in an aggregation.
    if (!columns && MultiField()) {
        applyRowListOrder(order);
        return;
    }
    KvAggregationBase& aggregation = columns ? *columnAggregation_ : *rowAggregation_;
    switch (order) {
    case ByName:
        aggregation.ThisOrder(KvAggregationBase::kByName, KvAggregationBase::kByName, false);
        break;
    case BySize:
        if (columns && MultiField()) {
            // The columns' own sizes count cases; here a column is as large as its sums.
            std::vector<int> identity(static_cast<std::size_t>(aggregation.Categories()));
            // The identity order goes in first, so that after fillCells a column index equals its
            // category and the sums below land on the right keys.
            std::iota(identity.begin(), identity.end(), 0);
            aggregation.ThisOrder(identity, false);
            fillCells();
            std::vector<double> keys(identity.size(), 0.0);
            for (int column = 0; column < Columns(); ++column) {
                for (int row = 0; row < Rows(); ++row) {
                    // The sums are negated so that the ascending sort puts the largest column
                    // first. For example, sums 3, 7, 7 give keys -3, -7, -7 and the order 1, 2, 0,
                    // with ties kept in category order.
                    keys[static_cast<std::size_t>(column)] -= Value(cells_.All(column, row));
                }
            }
            aggregation.ThisOrder(SortedIndexes(keys), false);
        } else {
            aggregation.ThisOrder(KvAggregationBase::kBySize, KvAggregationBase::kByName, false);
        }
        break;
    case ByCluster:
        startClustering(columns);
        break;
    default:
        aggregation.ThisOrder(KvAggregationBase::kInDataOrder, KvAggregationBase::kByName, false);
        break;
    }
}

// The stable sort keeps equal keys in index order, which makes ties predictable for both the size
// orders and the name order.
std::vector<int> KvTesseraView::SortedIndexes(const std::vector<double>& keys) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    return order;
}

// The position list inverts the order list. For example, order {2, 0, 1} gives positions {1, 2,
// 0}. The order must be a permutation of 0 ... n-1.
void KvTesseraView::setRowList(std::vector<int> order) {
    rowOrderList_ = std::move(order);
    rowPositionList_.assign(rowOrderList_.size(), -1);
    for (std::size_t p = 0; p < rowOrderList_.size(); ++p) {
        rowPositionList_[static_cast<std::size_t>(rowOrderList_[p])] = static_cast<int>(p);
    }
}

void KvTesseraView::applyRowListOrder(int order) {
    // The first field is the column field, so the rows are the remaining fields.
    const std::size_t rows = fields_.size() - 1;
    std::vector<int> identity(rows);
    std::iota(identity.begin(), identity.end(), 0);
    switch (order) {
    case ByName: {
        // Fields are sorted by their names in the table; fields with equal names keep their field
        // order.
        const KvAccessTable access(*Table());
        std::vector<std::string> names;
        for (std::size_t k = 0; k < rows; ++k) {
            names.push_back(access.Name(*fields_[k + 1]));
        }
        std::stable_sort(identity.begin(), identity.end(), [&names](int a, int b) {
            return names[static_cast<std::size_t>(a)] < names[static_cast<std::size_t>(b)];
        });
        setRowList(identity);
        break;
    }
    case BySize: {
        // The identity list goes in first, so that row index k is field k while its sums are
        // gathered into keys[k].
        setRowList(identity);
        fillCells();
        std::vector<double> keys(rows, 0.0);
        for (int row = 0; row < Rows(); ++row) {
            for (int column = 0; column < Columns(); ++column) {
                keys[static_cast<std::size_t>(row)] -= Value(cells_.All(column, row));
            }
        }
        setRowList(SortedIndexes(keys));
        break;
    }
    case ByCluster:
        startClustering(false);
        break;
    default:
        setRowList(identity);
        break;
    }
}

// ---- Clustering ----

std::vector<double> KvTesseraView::profiles(bool columns) const {
    // The profiles form a row-major n x m matrix, one line per column (or per row) being
    // clustered. Each entry is the cell's measure minus the value origin, and an empty cell gives
    // 0.
    const int n = columns ? Columns() : Rows();
    const int m = columns ? Rows() : Columns();
    std::vector<double> values(static_cast<std::size_t>(n) * static_cast<std::size_t>(m), 0.0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const Weight& cell = columns ? cells_.All(i, j) : cells_.All(j, i);
            if (!cell.IsEmpty()) {
                values[static_cast<std::size_t>(i) * static_cast<std::size_t>(m) +
                       static_cast<std::size_t>(j)] = Value(cell) - ValueOrigin();
            }
        }
    }
    return values;
}

void KvTesseraView::startClustering(bool columns) {
    // The cells are filled first, so that the profiles and the mapping taken below both describe
    // the display positions as they are now.
    fillCells();
    const int n = columns ? Columns() : Rows();
    const int m = columns ? Rows() : Columns();
    // The profiles are those of the display positions now; the result maps back through
    // this order.
    (columns ? clusteredColumns_ : clusteredRows_) =
        columns ? columnAggregation_->DisplayOrder()
                : (MultiField() ? rowOrderList_ : rowAggregation_->DisplayOrder());
    // The job is given the view's window and message, so that it can post its finish back to
    // ViewMessage on the window's thread.
    auto job = std::make_unique<ClusterJob>(columns, n, m, profiles(columns), WindowHandle(),
                                            kViewMessage);
    job->Start();
    (columns ? columnJob_ : rowJob_) = std::move(job);
}

void KvTesseraView::cancelJob(bool columns) {
    std::unique_ptr<ClusterJob>& job = columns ? columnJob_ : rowJob_;
    // Stopped jobs whose threads have ended are dropped here; the others stay alive for as long as
    // their threads may still use them.
    std::erase_if(stoppedJobs_, [](const auto& stopped) { return !stopped->Busy(); });
    if (job) {
        job->Cancel(false);
        // The cancelled job is parked rather than destroyed, because its thread may still be
        // running.
        stoppedJobs_.push_back(std::move(job));
    }
}

ClusterJob* KvTesseraView::Clustering(bool columns) const noexcept {
    return (columns ? columnJob_ : rowJob_).get();
}

bool KvTesseraView::ViewMessage(WPARAM, LPARAM lParam) {
    // The message carries the finished job's address as its lParam.
    const auto* posted = reinterpret_cast<const ClusterJob*>(lParam);
    for (std::unique_ptr<ClusterJob>* pending : {&columnJob_, &rowJob_}) {
        // A job at the address of an earlier one still works: its own message follows.
        if (*pending && pending->get() == posted && !(*pending)->Busy()) {
            // The job is moved out first, so the axis has no clustering under way while its result
            // is applied; the job is released on return.
            std::unique_ptr<ClusterJob> job = std::move(*pending);
            finishJob(*job);
            return true;
        }
    }
    // A stopped job's message is consumed. The job is removed only once its thread no longer
    // reports busy.
    const auto stopped = std::find_if(stoppedJobs_.begin(), stoppedJobs_.end(),
                                      [posted](const auto& job) { return job.get() == posted; });
    if (stopped != stoppedJobs_.end()) {
        if (!(*stopped)->Busy()) {
            stoppedJobs_.erase(stopped);
        }
        return true;
    }
    return false;
}

// Each pending clustering is waited for and then applied, columns before rows.
void KvTesseraView::CompleteWork() {
    for (std::unique_ptr<ClusterJob>* pending : {&columnJob_, &rowJob_}) {
        if (*pending) {
            (*pending)->Wait();
            std::unique_ptr<ClusterJob> job = std::move(*pending);
            finishJob(*job);
        }
    }
}

void KvTesseraView::finishJob(ClusterJob& job) {
    job.Wait();
    // The progress window had the front while the work ran.
    if (WindowHandle() != nullptr) {
        SetForegroundWindow(WindowHandle());
    }
    const bool columns = job.IsColumns();
    // A job that is no longer running was cancelled, and its result is discarded.
    if (!job.Running()) {
        // Cancelled by the user: the axis goes back to its original order.
        SetParameter(columns ? Param_ColumnOrder : Param_RowOrder, KvVal(int{Original}));
        return;
    }
    const std::vector<int>& mapping = columns ? clusteredColumns_ : clusteredRows_;
    std::vector<int> order;
    // Leaves are positions at the start of the clustering and are mapped back to categories. For
    // example, mapping {4, 1, 3} and leaves {2, 0, 1} give the order {3, 4, 1}.
    for (int leaf : job.Result()) {
        // Any leaf out of range, or a count that differs from the mapping's, leaves the order as
        // it was.
        if (leaf < 0 || static_cast<std::size_t>(leaf) >= mapping.size()) {
            return;
        }
        order.push_back(mapping[static_cast<std::size_t>(leaf)]);
    }
    if (order.size() != mapping.size()) {
        return;
    }
    if (!columns && MultiField()) {
        setRowList(order);
    } else {
        KvAggregationBase& aggregation = columns ? *columnAggregation_ : *rowAggregation_;
        // If the categories changed since the job started, its order no longer fits and is
        // dropped.
        if (static_cast<std::size_t>(aggregation.Categories()) != order.size()) {
            return;
        }
        aggregation.ThisOrder(order, false);
    }
    // The cells, their colours, the focus, the layout and the detail all follow the new order
    // before the whole view is redrawn.
    fillCells();
    computeCellColors();
    readFocus();
    Layout();
    refreshDetail();
    ExposeAll(true);
}
