/*
 * Counts the cases into the categories' statistics and keeps the display order of the categories.
 * ComputeAggregations has the subclass build the categories and per-case codes, then
 * ComputeStatistics resets every group and makes one pass over the cases per group field and
 * weight field. Each pass is split between worker threads, which fill private groups, and the
 * calling thread, which writes into the shared groups; the private groups are added in once the
 * threader finishes. The display order and its inverse are kept together, and any order given must
 * be a permutation of the categories.
 */
#include "host/aggregate/KvAggregationBase.h"

#include "host/base/KvError.h"
#include "host/pool/KvTable.h"
#include "host/text/KvResourceLibrary.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <memory>
#include <numeric>

namespace {

// One share of the cases of the statistics step. Everything it reads was fetched on the
// calling thread before the share was handed out; it writes only to its own groups.
struct KvAggShare {
    // Per-case state: 0 leaves the case out, 2 or more marks it selected, other values count it as
    // unselected.
    const unsigned char* high = nullptr;
    const int* codes = nullptr;
    const double* values = nullptr; // null: every case weighs 1.0
    const int* integers = nullptr;
    const double* floats = nullptr;
    int column = 0;
    int from = 0;
    int to = 0;
    KvAGroup* groups = nullptr;
};

void addCases(const KvAggShare& s) {
    for (int i = s.from; i < s.to; ++i) {
        const unsigned char state = s.high[i];
        const int category = s.codes[i];
        // Cases left out of the count or without a category (kDefaultIndex) add nothing.
        if (state == 0 || category < 0) {
            continue;
        }
        const double x = s.values ? s.values[i] : 1.0;
        // A missing weight drops the whole case, including its integer and floating values.
        if (x == -DBL_MAX) {
            continue;
        }
        const bool selected = state >= 2;
        KvAGroup& group = s.groups[category];
        group.AddItem(s.column, x, selected ? 1 : 0);
        // Missing integer and floating values are left out of their own sums only.
        if (s.integers && s.integers[i] != INT_MIN) {
            group.AddInteger(static_cast<double>(s.integers[i]), selected);
        }
        if (s.floats && s.floats[i] != -DBL_MAX) {
            group.AddFloating(s.floats[i], selected);
        }
    }
}

class KvAggFunctor : public KvFunctor {
public:
    // Holds its own copy of the share, so the share passed in need not outlive the functor.
    explicit KvAggFunctor(const KvAggShare& share) : share_(share) {}
    void run() override { addCases(share_); }

private:
    KvAggShare share_;
};

} // namespace

KvAggregationBase::KvAggregationBase(const KvTable& table)
    : table_(table), missingText_(KvResourceText(9020, "?(missing)")) {}

KvAggregationBase::~KvAggregationBase() = default;

void KvAggregationBase::ChangeGroupData(std::vector<const KvVariable*> fields) {
    groupFields_ = std::move(fields);
}

void KvAggregationBase::ChangeWeightData(std::vector<const KvVariable*> fields) {
    weightFields_ = std::move(fields);
}

void KvAggregationBase::ChangeAverageData(const KvVariable* field) {
    averageField_ = field;
}

void KvAggregationBase::ChangeStdDevData(const KvVariable* field) {
    stdDevField_ = field;
}

void KvAggregationBase::ResetCategories(int count) {
    groups_.assign(static_cast<std::size_t>(count), KvAGroup());
    firstCases_.assign(static_cast<std::size_t>(count), -1);
    // One code vector per group field, one entry per table case; the group fields must be bound
    // first.
    codes_.assign(groupFields_.size(),
                  std::vector<int>(static_cast<std::size_t>(table_.Length()), kDefaultIndex));
}

void KvAggregationBase::ComputeAggregations(bool binned, int bins) {
    // Clearing first means the subclass builds its categories from nothing.
    groups_.clear();
    if (binned) {
        // At least one bin is used, so a zero or negative count still gives one.
        BuildBins(std::max(bins, 1));
    } else {
        BuildIndex();
    }
    ComputeStatistics();
    makeIdentityOrder();
}

void KvAggregationBase::ComputeStatistics() {
    // Example: 2 group fields and 3 weight fields give 6 columns; with no weights, one per group
    // field.
    statistics_ =
        static_cast<int>(groupFields_.size()) * std::max(static_cast<int>(weightFields_.size()), 1);
    for (int k = 0; k < Categories(); ++k) {
        KvAGroup& group = groups_[static_cast<std::size_t>(k)];
        // Reset keeps each group's label set by the index or binning step.
        group.Reset(statistics_);
        group.SetIndex(k);
        group.SetAggOp(aggOp_);
    }
    computeStatistics();
    for (KvAGroup& group : groups_) {
        // Totals are taken only after every pass has been added, so they cover all columns.
        group.MakeCounts();
    }
}

std::vector<KvAGroup> KvAggregationBase::freshGroups() const {
    // Private groups need matching column counts to merge; they carry no labels, only sums.
    std::vector<KvAGroup> groups(groups_.size());
    for (KvAGroup& group : groups) {
        group.NumStatistics(statistics_);
    }
    return groups;
}

void KvAggregationBase::computeStatistics() {
    const int n = table_.Length();
    const int weights = static_cast<int>(weightFields_.size());
    KvAggShare base;
    base.high = table_.HighSpan().data();
    for (std::size_t g = 0; g < groupFields_.size(); ++g) {
        base.codes = codes_[g].data();
        for (int w = 0; w < std::max(weights, 1); ++w) {
            KvAggShare share = base;
            share.values =
                weights > 0 ? weightFields_[static_cast<std::size_t>(w)]->FSpan().data() : nullptr;
            // Column layout: weights·g + w, so with 3 weights group field 1 and weight 2 fill
            // column 5.
            share.column = weights > 0 ? weights * static_cast<int>(g) + w : static_cast<int>(g);
            // The integer and floating sums are per case, not per statistic column.
            if (g == 0 && w == 0) {
                share.integers = averageField_ ? averageField_->ISpan().data() : nullptr;
                share.floats = stdDevField_ ? stdDevField_->FSpan().data() : nullptr;
            }
            const int threads = threader_.Enable(n);
            // Example: n = 10 with 3 workers gives chunk 2: workers take [0,2), [2,4), [4,6), the
            // calling thread [6,10). With no workers the calling thread takes all.
            const int chunk = Chunk(n, threads);
            std::vector<std::vector<KvAGroup>> privateGroups;
            std::vector<KvAggFunctor> functors;
            privateGroups.reserve(static_cast<std::size_t>(threads));
            functors.reserve(static_cast<std::size_t>(threads));
            for (int k = 0; k < threads; ++k) {
                privateGroups.push_back(freshGroups());
                KvAggShare part = share;
                part.from = k * chunk;
                part.to = (k + 1) * chunk;
                part.groups = privateGroups.back().data();
                functors.emplace_back(part);
            }
            for (int k = 0; k < threads; ++k) {
                threader_.SetFunctor(k, &functors[static_cast<std::size_t>(k)]);
            }
            KvAggShare own = share;
            own.from = threads * chunk;
            own.to = n;
            own.groups = groups_.data();
            std::exception_ptr failure;
            // The calling thread's failure is held until Finish returns, so the threader is
            // finished before the locals the workers point into go out of scope.
            try {
                addCases(own);
            } catch (...) {
                failure = std::current_exception();
            }
            threader_.Finish();
            if (failure) {
                std::rethrow_exception(failure);
            }
            // Merging happens on the calling thread after Finish, so the shared groups get the
            // workers' sums only once every share is done.
            for (const std::vector<KvAGroup>& groups : privateGroups) {
                for (std::size_t k = 0; k < groups.size(); ++k) {
                    groups_[k] += groups[k];
                }
            }
        }
    }
}

void KvAggregationBase::makeIdentityOrder() {
    order_.resize(groups_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // With the identity order every category's position is its own index.
    position_ = order_;
}

void KvAggregationBase::ThisOrder(int primary, int secondary, bool descending) {
    // Returns a negative, zero or positive result like a three-way comparison.
    auto compare = [this](int ordering, int a, int b) {
        const KvAGroup& ga = groups_[static_cast<std::size_t>(a)];
        const KvAGroup& gb = groups_[static_cast<std::size_t>(b)];
        switch (ordering) {
        case kByName:
            return ga.Label().compare(gb.Label());
        case kBySize:
            // Reversed so that a larger total over all cases sorts first.
            return (gb.Total(false) > ga.Total(false)) - (gb.Total(false) < ga.Total(false));
        default: {
            // A category without a case of its own (a bin) keeps its place after the others.
            const auto first = [this](int k) {
                const int c = firstCases_.empty() ? -1 : firstCases_[static_cast<std::size_t>(k)];
                return c < 0 ? INT_MAX : c;
            };
            const int fa = first(a);
            const int fb = first(b);
            // Any ordering other than name or size sorts by first case, ties broken by category
            // index, so bins with no first case keep index order at the end.
            return fa != fb ? (fa > fb) - (fa < fb) : (a > b) - (a < b);
        }
        }
    };
    std::vector<int> order(groups_.size());
    std::iota(order.begin(), order.end(), 0);
    // The secondary ordering is consulted only when the primary reports equal.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int first = compare(primary, a, b);
        return first != 0 ? first < 0 : compare(secondary, a, b) < 0;
    });
    // The validating overload sets the order and rebuilds the positions.
    ThisOrder(order, descending);
}

void KvAggregationBase::ThisOrder(const std::vector<int>& order, bool descending) {
    const int n = Categories();
    std::vector<int> position(static_cast<std::size_t>(n), -1);
    // The order is sound only if it has exactly one entry per category, each in range and none
    // repeated.
    bool sound = static_cast<int>(order.size()) == n;
    for (std::size_t p = 0; sound && p < order.size(); ++p) {
        const int category = order[p];
        sound = category >= 0 && category < n && position[static_cast<std::size_t>(category)] < 0;
        if (sound) {
            position[static_cast<std::size_t>(category)] = static_cast<int>(p);
        }
    }
    if (!sound) {
        throw KvError::FromResource(
            8700, "?A display order must list each of the %1% categories exactly once", "AgOr",
            {std::int64_t{n}});
    }
    order_ = order;
    // Example: order {2, 0, 1} descending becomes {1, 0, 2}, whose positions are {1, 0, 2}.
    if (descending) {
        std::reverse(order_.begin(), order_.end());
    }
    // Positions are filled from the final order, after any reversal, so both vectors agree.
    for (std::size_t p = 0; p < order_.size(); ++p) {
        position[static_cast<std::size_t>(order_[p])] = static_cast<int>(p);
    }
    position_ = std::move(position);
}
