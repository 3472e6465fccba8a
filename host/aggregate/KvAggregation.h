// The categories of one axis over the values of its group fields: int, double, KvCharStar
// or KvDate. The index step numbers the distinct values in ascending order; the binning step
// (numeric axes) makes equal-width bins from the lowest to the highest value instead.
#pragma once

#include "containers/KvMap.h"
#include "host/aggregate/KvAggregationBase.h"
#include "host/base/KvCharStar.h"
#include "host/base/KvDate.h"

#include <type_traits>
#include <vector>

template <typename T>
class KvAggregation : public KvAggregationBase {
public:
    explicit KvAggregation(const KvTable& table)
        : KvAggregationBase(table), index_(kDefaultIndex) {}

    // The category of `value` after the index step, or kDefaultIndex.
    int IndexOf(const T& value) const;
    // The category values in index order (empty after the binning step).
    const std::vector<T>& CategoryValues() const noexcept { return values_; }

protected:
    void BuildIndex() override;
    void BuildBins(int bins) override;

private:
    // The ways to number the categories: from a text field's pool index, by a table over a
    // narrow range of whole numbers, or by hashing the values. Each gives the same numbers.
    bool indexByStringIndex();
    // Templates, so that only the types they read are made with them.
    template <typename U = T>
    bool indexByStringIndexOf();
    bool indexByRange();
    template <typename U = T>
    bool indexByRangeOf();
    void indexByHashing();
    int startCategories(const std::vector<T>& distinct, bool anyMissing);
    template <typename Rank>
    void codeCases(int offset, const Rank& rank);
    void labelCategories(const std::vector<int>& firstCase, const std::vector<int>& firstField);

    KvMap<T, int> index_;
    std::vector<T> values_;
};
