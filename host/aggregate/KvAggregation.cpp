/*
 * Numbers the distinct values of an axis's group fields as categories, codes every case with its
 * category and labels each category from its first case, or, for numeric and date axes, cuts the
 * value range into equal-width bins. Overloads chosen by a null pointer of the value type read a
 * field's values, test for missing and turn values into hash keys or numbers, so one template body
 * serves all four value types. Indexing tries a text field's own pool index, then a rank table
 * over a narrow whole-number range, and falls back to hashing. Each path goes through
 * startCategories, which fills values_ and index_ and resets the groups, and then writes the
 * per-case codes, labels and first cases.
 */
#include "host/aggregate/KvAggregation.h"

#include "host/base/KvCharStar.h"
#include "host/base/KvDate.h"
#include "host/pool/KvStringIndex.h"
#include "host/pool/KvVariable.h"
#include "host/text/KvFormat.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

namespace {

// The pointer argument is never read; its type only picks the span that matches T.
std::span<const int> valuesOf(const KvVariable& f, const int*) {
    return f.ISpan();
}
std::span<const double> valuesOf(const KvVariable& f, const double*) {
    return f.FSpan();
}
std::span<const KvCharStar> valuesOf(const KvVariable& f, const KvCharStar*) {
    return f.SSpan();
}
std::span<const KvDate> valuesOf(const KvVariable& f, const KvDate*) {
    return f.DSpan();
}

bool isMissing(int v) noexcept {
    return v == INT_MIN;
}
bool isMissing(double v) noexcept {
    return v == -DBL_MAX || std::isnan(v);
}
bool isMissing(KvCharStar v) noexcept {
    return v.IsNull();
}
bool isMissing(KvDate v) noexcept {
    return v.IsMissing();
}

// Hash keys that are equal exactly when the ordered map takes two values as one.
std::int64_t keyOf(int v) noexcept {
    return v;
}
std::uint64_t keyOf(double v) noexcept {
    // Mapping -0.0 to +0.0 gives both zeros one key; NaN never gets here, being missing.
    return std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v);
}
std::string_view keyOf(KvCharStar v) noexcept {
    return v.View();
}
std::int64_t keyOf(KvDate v) noexcept {
    return v.DayNumber();
}

double numberOf(int v) noexcept {
    return v;
}
double numberOf(double v) noexcept {
    return v;
}
double numberOf(KvDate v) noexcept {
    return v.DayNumber();
}

// Stored as the first category value when missing values get a category; int and double use their
// missing markers, other types a default-constructed value.
template <typename T>
T missingValue() {
    if constexpr (std::is_same_v<T, int>) {
        return INT_MIN;
    } else if constexpr (std::is_same_v<T, double>) {
        return -DBL_MAX;
    } else {
        return T();
    }
}

std::string binText(double value, const int*) {
    return ftoa(value, 7);
}
std::string binText(double value, const double*) {
    return ftoa(value, 7);
}
std::string binText(double value, const KvDate*) {
    return KvDate(static_cast<int>(std::floor(value))).ToIso();
}

} // namespace

template <typename T>
int KvAggregation<T>::IndexOf(const T& value) const {
    // A value missing from the map, including any value after the binning step cleared it, gives
    // kDefaultIndex.
    const auto* pair = index_.FindPair(value);
    return pair ? pair->value : kDefaultIndex;
}

template <typename T>
void KvAggregation<T>::BuildIndex() {
    // Short-circuit order: the pool index is tried first, the range table second, and hashing runs
    // when the option forces it or both decline.
    if (HashesEveryValue() || (!indexByStringIndex() && !indexByRange())) {
        indexByHashing();
    }
}

template <typename T>
int KvAggregation<T>::startCategories(const std::vector<T>& distinct, bool anyMissing) {
    // Missing values are the lowest of every type, so their category comes first.
    const int offset = ShowMissing() && anyMissing ? 1 : 0;
    // Example: ints {7, 3, missing, 7} with ShowMissing give values_ {INT_MIN, 3, 7}, so missing
    // is category 0, 3 is 1 and 7 is 2.
    values_.clear();
    if (offset == 1) {
        values_.push_back(missingValue<T>());
    }
    values_.insert(values_.end(), distinct.begin(), distinct.end());
    index_.Clear();
    for (std::size_t k = 0; k < values_.size(); ++k) {
        index_[values_[k]] = static_cast<int>(k);
    }
    // Must come after values_ is filled: it sizes the groups and the per-case code vectors from
    // the category count.
    ResetCategories(static_cast<int>(values_.size()));
    return offset;
}

// Codes every case of every group field by `rank` (a value's category), and labels the
// categories from their first cases.
template <typename T>
template <typename Rank>
void KvAggregation<T>::codeCases(int offset, const Rank& rank) {
    const std::vector<const KvVariable*>& fields = GroupFields();
    std::vector<int> firstCase(values_.size(), -1);
    std::vector<int> firstField(values_.size(), -1);
    // Without a missing category, missing cases get kDefaultIndex and are later skipped by the
    // statistics pass.
    const int missing = offset == 1 ? 0 : kDefaultIndex;
    for (std::size_t g = 0; g < fields.size(); ++g) {
        const std::span<const T> values = valuesOf(*fields[g], static_cast<const T*>(nullptr));
        int* codes = MutableCodes(static_cast<int>(g)).data();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const T& v = values[i];
            // rank is only called for non-missing values, so each rank table only needs their
            // keys.
            const int category = isMissing(v) ? missing : rank(v);
            codes[i] = category;
            // Cases coded kDefaultIndex record no first case; the first case found while scanning
            // fields in order wins.
            if (category >= 0 && firstCase[static_cast<std::size_t>(category)] < 0) {
                firstCase[static_cast<std::size_t>(category)] = static_cast<int>(i);
                firstField[static_cast<std::size_t>(category)] = static_cast<int>(g);
            }
        }
    }
    // labelCategories reads firstCase before it is moved into the base.
    labelCategories(firstCase, firstField);
    SetFirstCases(std::move(firstCase));
}

template <typename T>
void KvAggregation<T>::indexByHashing() {
    using Key = decltype(keyOf(std::declval<T>()));
    // Only the keys matter in the first pass; try_emplace inserts a key once, so distinct keeps
    // the first case's value of each key.
    std::unordered_map<Key, int> ranks;
    std::vector<T> distinct;
    bool anyMissing = false;
    for (const KvVariable* field : GroupFields()) {
        for (const T& v : valuesOf(*field, static_cast<const T*>(nullptr))) {
            if (isMissing(v)) {
                anyMissing = true;
            } else if (ranks.try_emplace(keyOf(v), 0).second) {
                distinct.push_back(v);
            }
        }
    }
    // Sorting with KvKeyCompare puts categories in the same order the ordered map uses.
    std::sort(distinct.begin(), distinct.end(),
              [](const T& a, const T& b) { return KvKeyCompare(a, b) < 0; });
    const int offset = startCategories(distinct, anyMissing);
    for (std::size_t r = 0; r < distinct.size(); ++r) {
        // Each rank is the sorted position shifted by the missing category: with offset 1 the
        // lowest value gets 1.
        ranks[keyOf(distinct[r])] = static_cast<int>(r) + offset;
    }
    // Every non-missing value's key was inserted above, so operator[] never adds an entry here.
    codeCases(offset, [&ranks](const T& v) { return ranks[keyOf(v)]; });
}

// Whole numbers (and days) over a range not much wider than the cases: a table of ranks by
// value instead of a hash, the same categories.
template <typename T>
bool KvAggregation<T>::indexByRange() {
    // The range table needs values that map to whole-number keys, so only int and KvDate take it.
    if constexpr (!std::is_same_v<T, int> && !std::is_same_v<T, KvDate>) {
        return false;
    } else {
        return indexByRangeOf();
    }
}

template <typename T>
template <typename U>
bool KvAggregation<T>::indexByRangeOf() {
    std::int64_t lowest = INT64_MAX;
    std::int64_t highest = INT64_MIN;
    std::size_t cases = 0;
    bool anyMissing = false;
    for (const KvVariable* field : GroupFields()) {
        for (const T& v : valuesOf(*field, static_cast<const T*>(nullptr))) {
            if (isMissing(v)) {
                anyMissing = true;
            } else {
                lowest = std::min<std::int64_t>(lowest, keyOf(v));
                highest = std::max<std::int64_t>(highest, keyOf(v));
            }
        }
        // cases counts every case of every field, missing ones included.
        cases += static_cast<std::size_t>(field->Length());
    }
    constexpr std::int64_t kMostSlots = std::int64_t{1} << 26;
    // The range must be under max(4·cases, 65536) and under 2^26 slots; with 1000 cases, values
    // spanning 65536 or more fall back to hashing. highest < lowest means no non-missing value.
    if (highest < lowest ||
        highest - lowest >= std::max<std::int64_t>(4 * static_cast<std::int64_t>(cases), 65536) ||
        highest - lowest >= kMostSlots) {
        return false;
    }
    // Filled first with 1 for each value present, then rewritten in place as the rank table.
    std::vector<int> ranks(static_cast<std::size_t>(highest - lowest + 1), 0);
    for (const KvVariable* field : GroupFields()) {
        for (const T& v : valuesOf(*field, static_cast<const T*>(nullptr))) {
            if (!isMissing(v)) {
                ranks[static_cast<std::size_t>(keyOf(v) - lowest)] = 1;
            }
        }
    }
    std::vector<T> distinct;
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        if (ranks[k] != 0) {
            // Walking slots in order yields the distinct values already ascending, so no sort is
            // needed.
            distinct.push_back(T(static_cast<int>(lowest + static_cast<std::int64_t>(k))));
        }
    }
    const int offset = startCategories(distinct, anyMissing);
    int next = offset;
    for (int& rank : ranks) {
        // Example: values {5, 7, 9} with a missing category give presence {1,0,1,0,1} and ranks
        // {1,-1,2,-1,3}.
        rank = rank != 0 ? next++ : kDefaultIndex;
    }
    codeCases(offset, [&ranks, lowest](const T& v) {
        return ranks[static_cast<std::size_t>(keyOf(v) - lowest)];
    });
    return true;
}

// One text field whose pool index holds its categories in this order already: their codes
// are the cases' categories.
template <typename T>
bool KvAggregation<T>::indexByStringIndex() {
    if constexpr (!std::is_same_v<T, KvCharStar>) {
        return false;
    } else {
        return indexByStringIndexOf();
    }
}

template <typename T>
template <typename U>
bool KvAggregation<T>::indexByStringIndexOf() {
    // Only a single text field with a pool index qualifies; anything else falls back to the next
    // method.
    if (GroupFields().size() != 1 || GroupFields()[0]->StringIndex() == nullptr) {
        return false;
    }
    const KvStringIndex& index = *GroupFields()[0]->StringIndex();
    const std::vector<KvCharStar>& sorted = index.SortedCategories();
    // The pool's category order is used only if strictly ascending under KvKeyCompare, which also
    // rules out duplicates; otherwise the categories would not match hashing.
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        if (KvKeyCompare(sorted[k - 1], sorted[k]) >= 0) {
            return false;
        }
    }
    const std::vector<int>& poolCodes = index.Codes();
    // A pool code of -1 marks a case with no text.
    const bool anyMissing = std::find(poolCodes.begin(), poolCodes.end(), -1) != poolCodes.end();
    std::vector<T> distinct(sorted.begin(), sorted.end());
    const int offset = startCategories(distinct, anyMissing);
    const int missing = offset == 1 ? 0 : kDefaultIndex;
    std::vector<int> firstCase(values_.size(), -1);
    // Every category's first case lies in the only group field, so all entries are 0.
    const std::vector<int> firstField(values_.size(), 0);
    int* codes = MutableCodes(0).data();
    for (std::size_t i = 0; i < poolCodes.size(); ++i) {
        // Pool code p becomes category p + offset, so the missing category, when present, stays at
        // 0.
        const int category = poolCodes[i] < 0 ? missing : poolCodes[i] + offset;
        codes[i] = category;
        if (category >= 0 && firstCase[static_cast<std::size_t>(category)] < 0) {
            firstCase[static_cast<std::size_t>(category)] = static_cast<int>(i);
        }
    }
    labelCategories(firstCase, firstField);
    SetFirstCases(std::move(firstCase));
    return true;
}

template <typename T>
void KvAggregation<T>::labelCategories(const std::vector<int>& firstCase,
                                       const std::vector<int>& firstField) {
    for (std::size_t k = 0; k < firstCase.size(); ++k) {
        // The label is the text of the category's first case in the field it was found in, or
        // MissingText when that text is null.
        const KvVariable* field = GroupFields()[static_cast<std::size_t>(firstField[k])];
        const KvCharStar text = field->SSpan()[static_cast<std::size_t>(firstCase[k])];
        MutableGroup(static_cast<int>(k))
            .SetLabel(text.IsNull() ? MissingText() : std::string(text.View()));
    }
}

template <typename T>
void KvAggregation<T>::BuildBins(int bins) {
    // Text axes cannot be binned and get the ordinary index's categories.
    if constexpr (std::is_same_v<T, KvCharStar>) {
        BuildIndex();
    } else {
        const std::vector<const KvVariable*>& fields = GroupFields();
        double lowest = DBL_MAX;
        double highest = -DBL_MAX;
        for (const KvVariable* field : fields) {
            for (const T& v : valuesOf(*field, static_cast<const T*>(nullptr))) {
                if (!isMissing(v)) {
                    lowest = std::min(lowest, numberOf(v));
                    highest = std::max(highest, numberOf(v));
                }
            }
        }
        index_.Clear();
        values_.clear();
        // No non-missing value at all leaves the axis with no categories.
        if (highest < lowest) {
            ResetCategories(0);
            return;
        }
        ResetCategories(bins);
        // Example: lowest 0, highest 10, 4 bins give labels 0:2.5, 2.5:5, 5:7.5 and 7.5:10.
        const double span = highest - lowest;
        for (int i = 0; i < bins; ++i) {
            const double lo = lowest + i * span / bins;
            const double hi = lowest + (i + 1) * span / bins;
            MutableGroup(i).SetLabel(binText(lo, static_cast<const T*>(nullptr)) + ":" +
                                     binText(hi, static_cast<const T*>(nullptr)));
        }
        for (std::size_t g = 0; g < fields.size(); ++g) {
            const std::span<const T> values = valuesOf(*fields[g], static_cast<const T*>(nullptr));
            int* codes = MutableCodes(static_cast<int>(g)).data();
            for (std::size_t i = 0; i < values.size(); ++i) {
                // Missing cases keep kDefaultIndex from ResetCategories; binning has no missing
                // category whatever ShowMissing says.
                if (isMissing(values[i])) {
                    continue;
                }
                const double v = numberOf(values[i]);
                // The top value goes in the last bin rather than one past it; when span is 0 every
                // value lands here, so neither branch below divides by zero.
                if (v >= highest) {
                    codes[i] = bins - 1;
                } else if constexpr (std::is_same_v<T, double>) {
                    // Example: v = 6 over [0, 10] with 4 bins gives floor(2.4) = 2; the clamp
                    // guards against rounding.
                    codes[i] = std::clamp(static_cast<int>(std::floor((v - lowest) * bins / span)),
                                          0, bins - 1);
                } else {
                    // Whole numbers use integer division, truncating: v = 6 over span 10 with 4
                    // bins gives 24 / 10 = 2.
                    codes[i] = static_cast<int>(static_cast<std::int64_t>(v - lowest) * bins /
                                                static_cast<std::int64_t>(span));
                }
            }
        }
    }
}

// The template bodies live in this file, so only these four value types can be used.
template class KvAggregation<int>;
template class KvAggregation<double>;
template class KvAggregation<KvCharStar>;
template class KvAggregation<KvDate>;
