// The categories of a string field: its distinct texts in sorted order, each case's
// category, and the current order in which views show the categories. Changing the order
// reorders the categories for every view of the field.
#pragma once

#include "host/base/KvCharStar.h"

#include <vector>

class KvStringIndex {
public:
    // Indexes `texts` (one per case; a null text is a missing value).
    explicit KvStringIndex(const std::vector<KvCharStar>& texts);

    int CategoryCount() const noexcept { return static_cast<int>(sorted_.size()); }
    // The distinct texts in the host's string order.
    const std::vector<KvCharStar>& SortedCategories() const noexcept { return sorted_; }
    // Each case's category as an index into SortedCategories, -1 for a missing text.
    const std::vector<int>& Codes() const noexcept { return codes_; }

    // The current order: entry p is the sorted index of the category shown at position p.
    // Empty while the categories are in their sorted order.
    std::vector<int> OrderWas() const;
    // Sets the current order; `order` must list every sorted index exactly once (an empty
    // order restores the sorted order). Throws KvError and changes nothing otherwise.
    void OrderIs(const std::vector<int>& order);

    // The position at which a category (sorted index) is shown.
    int PositionOf(int sortedIndex) const noexcept {
        return positions_[static_cast<std::size_t>(sortedIndex)];
    }
    // The text of the category shown at `position`.
    KvCharStar CategoryAt(int position) const noexcept {
        return sorted_[static_cast<std::size_t>(order_[static_cast<std::size_t>(position)])];
    }

private:
    std::vector<KvCharStar> sorted_;
    std::vector<int> codes_;
    std::vector<int> order_;     // position -> sorted index
    std::vector<int> positions_; // sorted index -> position
    bool natural_ = true;
};
