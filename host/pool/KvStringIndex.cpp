/*
 * Builds a string field's categories in two passes. It first numbers the distinct texts in the
 * order they first appear, then sorts them and turns each case's number into that text's rank.
 * OrderIs then lays a display order over the sorted indices and keeps order_ and positions_ as
 * inverse permutations. OrderWas reports the display order.
 */
#include "host/pool/KvStringIndex.h"

#include "host/base/KvError.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

KvStringIndex::KvStringIndex(const std::vector<KvCharStar>& texts) {
    // Keys are views into the texts' own characters, so they are valid only while `texts` lives,
    // which covers this constructor. Until the reordering below, sorted_ holds the texts in
    // first-seen order.
    std::unordered_map<std::string_view, int> firstSeen;
    std::vector<int> seenCodes(texts.size(), -1);
    for (std::size_t row = 0; row < texts.size(); ++row) {
        if (texts[row].IsNull()) {
            continue;
        }
        auto [it, added] =
            firstSeen.try_emplace(texts[row].View(), static_cast<int>(sorted_.size()));
        if (added) {
            sorted_.push_back(texts[row]);
        }
        seenCodes[row] = it->second;
    }
    // Number the categories in sorted order, then translate the first-seen codes.
    std::vector<int> bySort(sorted_.size());
    std::iota(bySort.begin(), bySort.end(), 0);
    std::sort(bySort.begin(), bySort.end(), [&](int a, int b) {
        return KvCharStar::Compare(sorted_[static_cast<std::size_t>(a)],
                                   sorted_[static_cast<std::size_t>(b)]) < 0;
    });
    // Example: texts b, a, null, b give a first-seen sorted_ of [b, a] and seenCodes [0, 1, -1,
    // 0]. bySort is then [1, 0] and rank is [1, 0], so sorted_ becomes [a, b] and codes_ ends as
    // [1, 0, -1, 1].
    std::vector<int> rank(sorted_.size());
    std::vector<KvCharStar> ordered(sorted_.size());
    for (std::size_t r = 0; r < bySort.size(); ++r) {
        rank[static_cast<std::size_t>(bySort[r])] = static_cast<int>(r);
        ordered[r] = sorted_[static_cast<std::size_t>(bySort[r])];
    }
    sorted_ = std::move(ordered);
    codes_.resize(texts.size());
    for (std::size_t row = 0; row < texts.size(); ++row) {
        codes_[row] = seenCodes[row] < 0 ? -1 : rank[static_cast<std::size_t>(seenCodes[row])];
    }
    order_.resize(sorted_.size());
    std::iota(order_.begin(), order_.end(), 0);
    positions_ = order_;
}

std::vector<int> KvStringIndex::OrderWas() const {
    return natural_ ? std::vector<int>{} : order_;
}

void KvStringIndex::OrderIs(const std::vector<int>& order) {
    const std::size_t n = sorted_.size();
    if (order.empty()) {
        std::iota(order_.begin(), order_.end(), 0);
        positions_ = order_;
        natural_ = true;
        return;
    }
    // The inverse is filled locally, and the throw comes before any member changes. Example: [2,
    // 0, 1] gives positions [1, 2, 0]; [0, 0, 1] fails at p = 1 because category 0 already has a
    // position.
    std::vector<int> positions(n, -1);
    bool valid = order.size() == n;
    for (std::size_t p = 0; valid && p < n; ++p) {
        const int category = order[p];
        valid = category >= 0 && static_cast<std::size_t>(category) < n &&
                positions[static_cast<std::size_t>(category)] < 0;
        if (valid) {
            positions[static_cast<std::size_t>(category)] = static_cast<int>(p);
        }
    }
    if (!valid) {
        throw KvError::FromResource(8609,
                                    "?A category order must name each of the %1% categories once",
                                    "CatO", {static_cast<std::int64_t>(n)});
    }
    order_ = order;
    positions_ = std::move(positions);
    // A valid permutation in ascending order can only be the identity. So an explicit [0, 1, ...,
    // n-1] also counts as natural, and OrderWas then returns empty.
    natural_ = std::is_sorted(order_.begin(), order_.end());
}
