/*
 * Builds the Tessera view for each pair of column and row category types. The constructor checks
 * that the fields come with a table, gives KvTesseraView an aggregation for the column categories
 * (and, in the two-field form only, one for the row categories), computes the grid once and
 * refuses a grid with too many cells. The twelve explicit instantiations match the extern
 * declarations in KvTable.h.
 */
#include "tessera/KvTable.h"

#include "host/aggregate/KvAggregation.h"
#include "host/base/KvError.h"

namespace {

const KvTable& tableOf(const std::vector<KvRef<KvVariable>>& fields) {
    // Only the first field is looked at, and its table serves every aggregation; an empty list, a
    // null first field or a field without a table all throw.
    if (fields.empty() || !fields[0] || fields[0]->Table() == nullptr) {
        throw KvError::FromResource(203, "?A Tessera needs a table and at least two fields",
                                    "Fild");
    }
    return *fields[0]->Table();
}

// The row categories, or none in the multi-field form (and for real rows, which only that
// form has).
template <typename Y>
std::unique_ptr<KvAggregationBase> rowAggregation(const std::vector<KvRef<KvVariable>>& fields) {
    // Exactly two fields means a column field and a row field, so the second gets its own
    // aggregation; three or more fields (the statistic fields, one row each) or Y = double give
    // null.
    if (fields.size() != 2 || std::is_same_v<Y, double>) {
        return nullptr;
    }
    return std::make_unique<KvAggregation<Y>>(tableOf(fields));
}

} // namespace

template <typename X, typename Y>
tessera::KvTable<X, Y>::KvTable(KvCharStar title, HWND window,
                                const std::vector<KvRef<KvVariable>>& fields, int flag)
    : KvTesseraView(title, window, fields, flag,
                    std::make_unique<KvAggregation<X>>(tableOf(fields)),
                    rowAggregation<Y>(fields)) {
    // The size check comes after Recompute, whose column categories and row count the message
    // reports.
    Recompute();
    if (TooManyCells()) {
        throw KvError::FromResource(
            8713, "?%1% columns by %2% rows are more cells than a Tessera holds (%3%)", "CELS",
            {std::int64_t{ColumnAggregation().Categories()}, std::int64_t{RowCount()},
             static_cast<std::int64_t>(kMaxCells)});
    }
}

template class tessera::KvTable<int, int>;
template class tessera::KvTable<int, double>;
template class tessera::KvTable<int, KvCharStar>;
template class tessera::KvTable<int, KvDate>;
template class tessera::KvTable<KvCharStar, int>;
template class tessera::KvTable<KvCharStar, double>;
template class tessera::KvTable<KvCharStar, KvCharStar>;
template class tessera::KvTable<KvCharStar, KvDate>;
template class tessera::KvTable<KvDate, int>;
template class tessera::KvTable<KvDate, double>;
template class tessera::KvTable<KvDate, KvCharStar>;
template class tessera::KvTable<KvDate, KvDate>;
