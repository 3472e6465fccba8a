/*
 * Codes a column of category values into dense ascending ranks, one per case, with -1 for each
 * case not marked valid, and returns the sorted distinct values that the ranks index. Integers and
 * dates go through codeIntegers, which ranks by a presence table over the value range when that
 * range is small, and otherwise by sorting and binary search. Reals are gathered in an
 * open-addressing table on their bit patterns, sorted, and their ranks written back into the table
 * for a second pass over the cases. Texts reuse the ranks of the field's string index when its
 * codes cover every case; otherwise they are hashed by text and sorted in the host's order.
 */
#include "timetable/KvTimeCategories.h"

#include "host/pool/KvStringIndex.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace {

// Integers (and day numbers) by a table over their range when the range is small, else by
// sorting the distinct values.
template <typename Get>
std::vector<int> codeIntegers(int n, std::span<const unsigned char> valid, std::vector<int>& codes,
                              Get value) {
    // Every case starts at -1, so a case not marked valid keeps it. low and high are 64-bit so
    // that high - low + 1 cannot overflow, even for a range from INT_MIN to INT_MAX.
    codes.assign(static_cast<std::size_t>(n), -1);
    std::int64_t low = INT_MAX;
    std::int64_t high = INT_MIN;
    for (int i = 0; i < n; ++i) {
        if (valid[static_cast<std::size_t>(i)] != 0) {
            low = std::min<std::int64_t>(low, value(i));
            high = std::max<std::int64_t>(high, value(i));
        }
    }
    std::vector<int> distinct;
    // With no valid case, low stays above high and the result is empty.
    if (high < low) {
        return distinct;
    }
    const std::int64_t span = high - low + 1;
    // The table is used when the range is at most twice the case count or 65536. For example, 1000
    // cases with values from 100 to 5000 give a span of 4901 and take the table.
    if (span <= std::max<std::int64_t>(2 * std::int64_t{n}, 1 << 16)) {
        std::vector<int> rank(static_cast<std::size_t>(span), -1);
        for (int i = 0; i < n; ++i) {
            if (valid[static_cast<std::size_t>(i)] != 0) {
                // Pass one marks each present value with 0. Pass two turns the marks into ranks in
                // ascending order.
                rank[static_cast<std::size_t>(value(i) - low)] = 0;
            }
        }
        // Example: values 7, 3, 7 give low 3 and span 5, marks at offsets 0 and 4, ranks 0 and 1,
        // distinct [3, 7] and codes 1, 0, 1.
        for (std::int64_t k = 0; k < span; ++k) {
            if (rank[static_cast<std::size_t>(k)] == 0) {
                rank[static_cast<std::size_t>(k)] = static_cast<int>(distinct.size());
                distinct.push_back(static_cast<int>(low + k));
            }
        }
        for (int i = 0; i < n; ++i) {
            if (valid[static_cast<std::size_t>(i)] != 0) {
                codes[static_cast<std::size_t>(i)] = rank[static_cast<std::size_t>(value(i) - low)];
            }
        }
        return distinct;
    }
    // For a wide range: sort, drop duplicates, and find each case's rank by binary search.
    for (int i = 0; i < n; ++i) {
        if (valid[static_cast<std::size_t>(i)] != 0) {
            distinct.push_back(value(i));
        }
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int i = 0; i < n; ++i) {
        if (valid[static_cast<std::size_t>(i)] != 0) {
            codes[static_cast<std::size_t>(i)] = static_cast<int>(
                std::lower_bound(distinct.begin(), distinct.end(), value(i)) - distinct.begin());
        }
    }
    return distinct;
}

// An open-addressing table from the bit patterns of reals to small integers. The missing
// real's pattern marks an empty place: it is never a key.
class RealTable {
public:
    // Both arrays start at 256 places and only ever double, so the size is a power of two and the
    // mask in the probe loops wraps to the start.
    RealTable() : keys_(kStart, kEmpty), values_(kStart, 0) {}

    // The place of `key`, inserted with `value` when absent; answers its value.
    int FindOrAdd(std::uint64_t key, int value) {
        // Growing before the count passes half the places keeps an empty place for every probe to
        // stop at.
        if (2 * (count_ + 1) > keys_.size()) {
            grow();
        }
        // Linear probing runs from the hashed place until it meets the key or an empty place.
        std::size_t at = place(key);
        while (keys_[at] != kEmpty && keys_[at] != key) {
            at = (at + 1) & (keys_.size() - 1);
        }
        if (keys_[at] == kEmpty) {
            keys_[at] = key;
            values_[at] = value;
            ++count_;
        }
        // For an existing key, the stored value is returned and `value` is ignored.
        return values_[at];
    }
    // Set expects the key to be present: its probe loop stops only on the key.
    void Set(std::uint64_t key, int value) {
        std::size_t at = place(key);
        while (keys_[at] != key) {
            at = (at + 1) & (keys_.size() - 1);
        }
        values_[at] = value;
    }

private:
    static constexpr std::size_t kStart = 256;
    // -DBL_MAX is the missing real, which isNumber rejects, so no stored key equals it.
    static constexpr std::uint64_t kEmpty = std::bit_cast<std::uint64_t>(-DBL_MAX);

    // Multiplies the key by an odd constant and keeps the top log2(size) bits of the product as
    // the place.
    std::size_t place(std::uint64_t key) const noexcept {
        const int bits = std::countr_zero(keys_.size());
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    }
    void grow() {
        std::vector<std::uint64_t> keys(keys_.size() * 2, kEmpty);
        std::vector<int> values(keys.size(), 0);
        // After the swaps, the members hold the new, empty, doubled arrays and the locals hold the
        // old ones, whose entries are reinserted.
        keys.swap(keys_);
        values.swap(values_);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != kEmpty) {
                std::size_t at = place(keys[i]);
                while (keys_[at] != kEmpty) {
                    at = (at + 1) & (keys_.size() - 1);
                }
                keys_[at] = keys[i];
                values_[at] = values[i];
            }
        }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<int> values_;
    std::size_t count_ = 0;
};

bool isNumber(double v) noexcept {
    // NaN is excluded as well: its bit patterns vary and it has no place in a sort.
    return v != -DBL_MAX && !std::isnan(v);
}

std::uint64_t keyOf(double v) noexcept {
    // 0.0 and -0.0 compare equal, so they are one category.
    return std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v);
}

} // namespace

std::vector<int> KvTimeCategories::Code(std::span<const int> values,
                                        std::span<const unsigned char> valid,
                                        std::vector<int>& codes) {
    const int* v = values.data();
    return codeIntegers(static_cast<int>(values.size()), valid, codes, [v](int i) { return v[i]; });
}

std::vector<KvDate> KvTimeCategories::Code(std::span<const KvDate> values,
                                           std::span<const unsigned char> valid,
                                           std::vector<int>& codes) {
    const KvDate* v = values.data();
    // Dates are ranked by their day numbers, and the distinct day numbers are turned back into
    // dates.
    const std::vector<int> days = codeIntegers(static_cast<int>(values.size()), valid, codes,
                                               [v](int i) { return v[i].DayNumber(); });
    std::vector<KvDate> distinct;
    distinct.reserve(days.size());
    for (int day : days) {
        distinct.emplace_back(day);
    }
    return distinct;
}

std::vector<double> KvTimeCategories::Code(std::span<const double> values,
                                           std::span<const unsigned char> valid,
                                           std::vector<int>& codes) {
    const int n = static_cast<int>(values.size());
    codes.assign(values.size(), -1);
    RealTable table;
    std::vector<double> distinct;
    for (int i = 0; i < n; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        if (valid[static_cast<std::size_t>(i)] != 0 && isNumber(v)) {
            // The provisional value is the insertion index, so FindOrAdd returns it only for a
            // value not seen before; a repeat returns its earlier, smaller index.
            const int index = static_cast<int>(distinct.size());
            if (table.FindOrAdd(keyOf(v), index) == index) {
                // -0.0 is stored as 0.0 so that the sorted values and the keys agree.
                distinct.push_back(v == 0.0 ? 0.0 : v);
            }
        }
    }
    // After sorting, each key's provisional index is replaced by its rank. Example: 2.5, -1, 2.5
    // are inserted as 0 and 1, sorted to [-1, 2.5], reset to ranks 0 and 1, and coded 1, 0, 1.
    std::sort(distinct.begin(), distinct.end());
    for (std::size_t rank = 0; rank < distinct.size(); ++rank) {
        table.Set(keyOf(distinct[rank]), static_cast<int>(rank));
    }
    for (int i = 0; i < n; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        if (valid[static_cast<std::size_t>(i)] != 0 && isNumber(v)) {
            // Every valid number was added in the first pass, so this finds its key and the -1 is
            // never stored.
            codes[static_cast<std::size_t>(i)] = table.FindOrAdd(keyOf(v), -1);
        }
    }
    return distinct;
}

std::vector<KvCharStar> KvTimeCategories::Code(std::span<const KvCharStar> values,
                                               const KvStringIndex* index,
                                               std::span<const unsigned char> valid,
                                               std::vector<int>& codes) {
    const int n = static_cast<int>(values.size());
    codes.assign(values.size(), -1);
    std::vector<KvCharStar> distinct;
    // The index is used only when it holds one code per case.
    if (index != nullptr && index->Codes().size() == values.size()) {
        // The index' codes are ranks among the texts of every case: keep those of the valid
        // cases and close the gaps.
        const int* sorted = index->Codes().data();
        // Example: index ranks a 0, b 1, c 2, with only a and c among the valid cases, give rank
        // [0, -1, 1], distinct [a, c], and codes of 0 or 1.
        std::vector<int> rank(static_cast<std::size_t>(index->CategoryCount()), -1);
        for (int i = 0; i < n; ++i) {
            // A negative index code leaves the case at -1.
            if (valid[static_cast<std::size_t>(i)] != 0 && sorted[i] >= 0) {
                rank[static_cast<std::size_t>(sorted[i])] = 0;
            }
        }
        for (std::size_t k = 0; k < rank.size(); ++k) {
            if (rank[k] == 0) {
                rank[k] = static_cast<int>(distinct.size());
                distinct.push_back(index->SortedCategories()[k]);
            }
        }
        for (int i = 0; i < n; ++i) {
            if (valid[static_cast<std::size_t>(i)] != 0 && sorted[i] >= 0) {
                codes[static_cast<std::size_t>(i)] = rank[static_cast<std::size_t>(sorted[i])];
            }
        }
        return distinct;
    }
    // Without an index, texts are collected by their views; the map's keys point into the texts
    // passed in.
    std::unordered_map<std::string_view, int> ranks;
    for (int i = 0; i < n; ++i) {
        const KvCharStar text = values[static_cast<std::size_t>(i)];
        if (valid[static_cast<std::size_t>(i)] != 0 && !text.IsNull() &&
            ranks.try_emplace(text.View(), 0).second) {
            distinct.push_back(text);
        }
    }
    // Sorted by KvCharStar::Compare, the host's string order. The map entries then get the ranks
    // in place of the placeholder 0.
    std::sort(distinct.begin(), distinct.end(),
              [](KvCharStar a, KvCharStar b) { return KvCharStar::Compare(a, b) < 0; });
    for (std::size_t rank = 0; rank < distinct.size(); ++rank) {
        ranks[distinct[rank].View()] = static_cast<int>(rank);
    }
    for (int i = 0; i < n; ++i) {
        const KvCharStar text = values[static_cast<std::size_t>(i)];
        if (valid[static_cast<std::size_t>(i)] != 0 && !text.IsNull()) {
            // operator[] finds the entry made in the first loop, since the same valid, non-null
            // texts are visited.
            codes[static_cast<std::size_t>(i)] = ranks[text.View()];
        }
    }
    return distinct;
}
