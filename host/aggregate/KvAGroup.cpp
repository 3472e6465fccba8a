/*
 * Sizes, empties, totals and merges one category's statistics; every column and every extra sum
 * keeps two slots, index 0 for all counted cases and index 1 for the selected ones.
 */
#include "host/aggregate/KvAGroup.h"

#include <algorithm>

void KvAGroup::NumStatistics(int m) {
    // A negative m gives a group with no columns.
    columns_.assign(static_cast<std::size_t>(std::max(m, 0)), Column{});
}

void KvAGroup::Reset(int m) {
    NumStatistics(m);
    intSum_[0] = intSum_[1] = 0.0;
    floatSum_[0] = floatSum_[1] = 0.0;
    total_[0] = total_[1] = 0.0;
}

void KvAGroup::MakeCounts() noexcept {
    for (int s = 0; s < 2; ++s) {
        total_[s] = 0.0;
        for (const Column& c : columns_) {
            total_[s] += c.sum[s];
        }
    }
}

KvAGroup& KvAGroup::operator+=(const KvAGroup& other) {
    // A group with more columns widens this one, so merging drops none of its sums.
    if (columns_.size() < other.columns_.size()) {
        columns_.resize(other.columns_.size());
    }
    for (std::size_t k = 0; k < other.columns_.size(); ++k) {
        for (int s = 0; s < 2; ++s) {
            columns_[k].sum[s] += other.columns_[k].sum[s];
            columns_[k].items[s] += other.columns_[k].items[s];
        }
    }
    for (int s = 0; s < 2; ++s) {
        intSum_[s] += other.intSum_[s];
        floatSum_[s] += other.floatSum_[s];
    }
    return *this;
}
