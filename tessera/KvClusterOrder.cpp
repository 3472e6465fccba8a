#include "tessera/KvClusterOrder.h"

#include "host/threads/KvThreader.h"
#include "tessera/ClusterNode.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace {

using Merge = KvClusterOrder::Merge;
using Outcome = KvClusterOrder::Outcome;

bool Cancelled(const std::atomic<int>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0;
}

void Report(const KvClusterOrder::Progress& progress, int pass, int items) {
    if (progress) {
        progress(pass, items);
    }
}

void CheckInput(int items, int dimensions, std::span<const double> profiles) {
    if (items < 0 || dimensions < 0) {
        throw std::invalid_argument("clustering needs non-negative item and dimension counts");
    }
    if (profiles.size() != static_cast<std::size_t>(items) * static_cast<std::size_t>(dimensions)) {
        throw std::invalid_argument("clustering needs items * dimensions profile values");
    }
}

// Zero or one item: nothing to merge.
Outcome Trivial(int items) {
    Outcome outcome;
    outcome.finished = true;
    if (items == 1) {
        outcome.order.push_back(0);
    }
    return outcome;
}

double Total(const double* profile, int dimensions) {
    double total = 0.0;
    for (int j = 0; j < dimensions; ++j) {
        total += profile[j];
    }
    return total;
}

int Join(std::vector<ClusterNode>& tree, int left, int right) {
    tree.push_back(ClusterNode{-1, left, right});
    return static_cast<int>(tree.size()) - 1;
}

std::vector<ClusterNode> Leaves(int items) {
    std::vector<ClusterNode> tree(static_cast<std::size_t>(items));
    for (int i = 0; i < items; ++i) {
        tree[static_cast<std::size_t>(i)].leaf = i;
    }
    return tree;
}

// In order, without recursion: merging the farthest groups first tends to build a chain as
// deep as there are items.
std::vector<int> LeafOrder(const std::vector<ClusterNode>& tree, int root) {
    std::vector<int> order;
    std::vector<int> pending;
    int node = root;
    while (node >= 0 || !pending.empty()) {
        for (; node >= 0; node = tree[static_cast<std::size_t>(node)].left) {
            pending.push_back(node);
        }
        node = pending.back();
        pending.pop_back();
        const ClusterNode& here = tree[static_cast<std::size_t>(node)];
        if (here.leaf >= 0) {
            order.push_back(here.leaf);
        }
        node = here.right;
    }
    return order;
}

// Two pair distances in the two lanes of one register. Each lane runs the operations of
// PairDistance in the same order, so its value is the same to the last bit; the sum over a
// profile stays sequential within each lane.
using Lanes = double __attribute__((vector_size(2 * sizeof(double))));

struct PairSides {
    const double* a[4];
    const double* b[4];
    double ta[4];
    double tb[4];
};

// Four distances at a time: the divisions of independent pairs overlap, which a single
// pair's chain of sums cannot do.
void FourDistances(const PairSides& s, int dimensions, double* out) {
    const Lanes ta01 = {s.ta[0], s.ta[1]};
    const Lanes ta23 = {s.ta[2], s.ta[3]};
    const Lanes sum01 = {s.ta[0] + s.tb[0], s.ta[1] + s.tb[1]};
    const Lanes sum23 = {s.ta[2] + s.tb[2], s.ta[3] + s.tb[3]};
    Lanes d01 = {0.0, 0.0};
    Lanes d23 = {0.0, 0.0};
    for (int j = 0; j < dimensions; ++j) {
        const Lanes a01 = {s.a[0][j], s.a[1][j]};
        const Lanes b01 = {s.b[0][j], s.b[1][j]};
        const Lanes a23 = {s.a[2][j], s.a[3][j]};
        const Lanes b23 = {s.b[2][j], s.b[3][j]};
        const Lanes t01 = a01 + 0.5 - (a01 + b01) * ta01 / sum01;
        const Lanes t23 = a23 + 0.5 - (a23 + b23) * ta23 / sum23;
        d01 += t01 * t01;
        d23 += t23 * t23;
    }
    out[0] = d01[0];
    out[1] = d01[1];
    out[2] = d23[0];
    out[3] = d23[1];
}

// The pair distances of the fast clustering, kept between passes, with the largest distance
// of each row (the pairs (x, y) with y after x) and where it is. Groups are known by the
// index of the item they started from, which keeps their relative order as groups leave.
class KeptDistances {
public:
    // Kept distances beyond this many would take more than 2 GiB.
    static constexpr std::size_t kMostPairs = std::size_t{1} << 28;

    static std::size_t Pairs(int items) {
        return static_cast<std::size_t>(items) * static_cast<std::size_t>(items - 1) / 2;
    }

    KeptDistances(int items, int dimensions, std::span<const double> profiles)
        : n_(items), m_(dimensions), profiles_(profiles.begin(), profiles.end()),
          totals_(static_cast<std::size_t>(items)), distances_(Pairs(items)),
          rowValue_(static_cast<std::size_t>(items)), rowColumn_(static_cast<std::size_t>(items)),
          alive_(static_cast<std::size_t>(items)), node_(static_cast<std::size_t>(items)),
          tree_(Leaves(items)) {
        std::iota(alive_.begin(), alive_.end(), 0);
        std::iota(node_.begin(), node_.end(), 0);
        for (int i = 0; i < n_; ++i) {
            totals_[Index(i)] = Total(Profile(i), m_);
        }
    }

    // Every pair's distance, split over threads, then each row's largest; false when
    // cancelled on the way.
    bool Fill(const std::atomic<int>* cancel) {
        KvThreader::Split(static_cast<int>(distances_.size()), [&](int from, int to) {
            FillRange(static_cast<std::size_t>(from), static_cast<std::size_t>(to), cancel);
        });
        if (Cancelled(cancel)) {
            return false;
        }
        for (int q = 0; q < Groups(); ++q) {
            RescanRow(q);
        }
        return true;
    }

    int Groups() const { return static_cast<int>(alive_.size()); }

    // The scan of Plain over the row maxima: the first row whose largest distance exceeds
    // everything before it (and zero) holds the first pair with the largest distance.
    Merge Farthest() const {
        double best = 0.0;
        int bestRow = -1;
        for (int q = 0; q + 1 < Groups(); ++q) {
            if (rowValue_[Index(alive_[Index(q)])] > best) {
                best = rowValue_[Index(alive_[Index(q)])];
                bestRow = q;
            }
        }
        if (bestRow < 0) {
            return Merge{0, 1};
        }
        return Merge{bestRow, PositionOf(rowColumn_[Index(alive_[Index(bestRow)])])};
    }

    void MergePair(Merge pair) {
        const int a = alive_[Index(pair.first)];
        const int b = alive_[Index(pair.second)];
        double* pa = Profile(a);
        const double* pb = Profile(b);
        for (int j = 0; j < m_; ++j) {
            pa[j] += pb[j];
        }
        totals_[Index(a)] = Total(pa, m_);
        node_[Index(a)] = Join(tree_, node_[Index(a)], node_[Index(b)]);
        alive_.erase(alive_.begin() + pair.second);
        UpdateDistancesOf(pair.first);
        UpdateRowsBefore(pair.first, b);
        // Rows between the two lost only their pair with b.
        for (int q = pair.first + 1; q < Groups() && alive_[Index(q)] < b; ++q) {
            if (rowColumn_[Index(alive_[Index(q)])] == b) {
                RescanRow(q);
            }
        }
    }

    int Root() const { return node_[Index(alive_.front())]; }
    const std::vector<ClusterNode>& Tree() const { return tree_; }

private:
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    // Row a of the triangle holds the pairs (a, b), b > a, one after the other.
    std::size_t RowStart(int a) const {
        const std::size_t row = Index(a);
        return row * (2 * Index(n_) - row - 1) / 2;
    }
    std::size_t At(int a, int b) const { return RowStart(a) + Index(b - a - 1); }
    double* Profile(int i) { return profiles_.data() + Index(i) * Index(m_); }
    const double* Profile(int i) const { return profiles_.data() + Index(i) * Index(m_); }

    int PositionOf(int group) const {
        return static_cast<int>(std::lower_bound(alive_.begin(), alive_.end(), group) -
                                alive_.begin());
    }

    // Distances of `count` pairs: pairAt(k) names the two groups (first before second),
    // store(k, distance) keeps the answer.
    template <typename PairAt, typename Store>
    void Distances(int count, PairAt pairAt, Store store) const {
        int k = 0;
        PairSides sides{};
        double four[4];
        for (; k + 4 <= count; k += 4) {
            for (int lane = 0; lane < 4; ++lane) {
                const auto [a, b] = pairAt(k + lane);
                sides.a[lane] = Profile(a);
                sides.b[lane] = Profile(b);
                sides.ta[lane] = totals_[Index(a)];
                sides.tb[lane] = totals_[Index(b)];
            }
            FourDistances(sides, m_, four);
            for (int lane = 0; lane < 4; ++lane) {
                store(k + lane, four[lane]);
            }
        }
        for (; k < count; ++k) {
            const auto [a, b] = pairAt(k);
            store(k, KvClusterOrder::PairDistance(Profile(a), Profile(b), totals_[Index(a)],
                                                  totals_[Index(b)], m_));
        }
    }

    // The pairs [from, to) of the triangle, row by row; stops early when cancelled.
    void FillRange(std::size_t from, std::size_t to, const std::atomic<int>* cancel) {
        if (from >= to) {
            return;
        }
        int a = 0;
        while (RowStart(a + 1) <= from) {
            ++a;
        }
        for (std::size_t t = from; t < to && !Cancelled(cancel); ++a) {
            const std::size_t rowEnd = std::min(RowStart(a + 1), to);
            const int firstB = a + 1 + static_cast<int>(t - RowStart(a));
            double* out = distances_.data() + t;
            Distances(
                static_cast<int>(rowEnd - t),
                [a, firstB](int k) {
                    return std::pair{a, firstB + k};
                },
                [out](int k, double d) { out[k] = d; });
            t = rowEnd;
        }
    }

    // The merged group at `position` has a new profile: its distances to every group before
    // and after it, and its own row's largest.
    void UpdateDistancesOf(int position) {
        const int a = alive_[Index(position)];
        Distances(
            position,
            [&](int k) {
                return std::pair{alive_[Index(k)], a};
            },
            [&](int k, double d) { distances_[At(alive_[Index(k)], a)] = d; });
        const int after = position + 1;
        Distances(
            Groups() - after,
            [&](int k) {
                return std::pair{a, alive_[Index(after + k)]};
            },
            [&](int k, double d) { distances_[At(a, alive_[Index(after + k)])] = d; });
        RescanRow(position);
    }

    // Rows before the merged group a saw its distance change and lost the pair with the
    // removed group b; a row rescans only when its largest was at one of them and the new
    // distance to a does not settle it.
    void UpdateRowsBefore(int position, int removed) {
        const int a = alive_[Index(position)];
        for (int q = 0; q < position; ++q) {
            const std::size_t x = Index(alive_[Index(q)]);
            const double d = distances_[At(alive_[Index(q)], a)];
            if (d > rowValue_[x]) {
                rowValue_[x] = d;
                rowColumn_[x] = a;
            } else if (rowColumn_[x] == a || rowColumn_[x] == removed) {
                RescanRow(q);
            } else if (d == rowValue_[x] && a < rowColumn_[x]) {
                rowColumn_[x] = a;
            }
        }
    }

    // The row's largest distance and the first group after it that has it; a row whose
    // distances are all NaN (or that has none) keeps -inf, which never wins. The largest is
    // found first with four independent maxima, which do not wait for each other as a
    // single running maximum would, and then where it first occurs.
    void RescanRow(int position) {
        const int x = alive_[Index(position)];
        const double* row = distances_.data() + RowStart(x);
        const int* after = alive_.data() + position + 1;
        const int count = Groups() - position - 1;
        const auto at = [&](int r) { return row[Index(after[r] - x - 1)]; };
        constexpr double kNone = -std::numeric_limits<double>::infinity();
        double most[4] = {kNone, kNone, kNone, kNone};
        int r = 0;
        for (; r + 4 <= count; r += 4) {
            for (int lane = 0; lane < 4; ++lane) {
                const double d = at(r + lane);
                most[lane] = d > most[lane] ? d : most[lane];
            }
        }
        for (; r < count; ++r) {
            const double d = at(r);
            most[0] = d > most[0] ? d : most[0];
        }
        const double value = std::max(std::max(most[0], most[1]), std::max(most[2], most[3]));
        int column = -1;
        if (value > kNone) {
            int first = 0;
            while (at(first) != value) {
                ++first;
            }
            column = after[first];
        }
        rowValue_[Index(x)] = value;
        rowColumn_[Index(x)] = column;
    }

    int n_;
    int m_;
    std::vector<double> profiles_;
    std::vector<double> totals_;
    std::vector<double> distances_;
    std::vector<double> rowValue_;
    std::vector<int> rowColumn_;
    std::vector<int> alive_;
    std::vector<int> node_;
    std::vector<ClusterNode> tree_;
};

// The pass of Plain over every pair, stopping after a row when cancelled.
Merge FarthestPair(const std::vector<std::vector<double>>& groups,
                   const std::vector<double>& totals, int dimensions,
                   const std::atomic<int>* cancel) {
    Merge best{0, 1};
    double bestDistance = 0.0;
    const int k = static_cast<int>(groups.size());
    for (int a = 0; a < k; ++a) {
        const std::size_t ia = static_cast<std::size_t>(a);
        for (int b = a + 1; b < k; ++b) {
            const std::size_t ib = static_cast<std::size_t>(b);
            const double d = KvClusterOrder::PairDistance(groups[ia].data(), groups[ib].data(),
                                                          totals[ia], totals[ib], dimensions);
            if (d > bestDistance) {
                bestDistance = d;
                best = Merge{a, b};
            }
        }
        if (Cancelled(cancel)) {
            break;
        }
    }
    return best;
}

} // namespace

double KvClusterOrder::PairDistance(const double* a, const double* b, double ta, double tb,
                                    int dimensions) noexcept {
    double d = 0.0;
    for (int j = 0; j < dimensions; ++j) {
        const double t = a[j] + 0.5 - (a[j] + b[j]) * ta / (ta + tb);
        d += t * t;
    }
    return d;
}

KvClusterOrder::Outcome KvClusterOrder::Plain(int items, int dimensions,
                                              std::span<const double> profiles,
                                              const std::atomic<int>* cancel,
                                              const Progress& progress) {
    CheckInput(items, dimensions, profiles);
    if (Cancelled(cancel)) {
        return Outcome{};
    }
    if (items < 2) {
        return Trivial(items);
    }
    const std::size_t m = static_cast<std::size_t>(dimensions);
    std::vector<std::vector<double>> groups;
    for (std::size_t i = 0; i < static_cast<std::size_t>(items); ++i) {
        groups.emplace_back(profiles.begin() + static_cast<std::ptrdiff_t>(i * m),
                            profiles.begin() + static_cast<std::ptrdiff_t>((i + 1) * m));
    }
    std::vector<ClusterNode> tree = Leaves(items);
    std::vector<int> nodes(groups.size());
    std::iota(nodes.begin(), nodes.end(), 0);
    std::vector<double> totals;
    Outcome outcome;
    for (int pass = 1; groups.size() >= 2; ++pass) {
        Report(progress, pass, items);
        totals.clear();
        for (const std::vector<double>& group : groups) {
            totals.push_back(Total(group.data(), dimensions));
        }
        const Merge pair = FarthestPair(groups, totals, dimensions, cancel);
        if (Cancelled(cancel)) {
            return outcome;
        }
        const std::size_t a = static_cast<std::size_t>(pair.first);
        const std::size_t b = static_cast<std::size_t>(pair.second);
        for (std::size_t j = 0; j < m; ++j) {
            groups[a][j] += groups[b][j];
        }
        nodes[a] = Join(tree, nodes[a], nodes[b]);
        groups.erase(groups.begin() + pair.second);
        nodes.erase(nodes.begin() + pair.second);
        outcome.merges.push_back(pair);
        if (Cancelled(cancel)) {
            return outcome;
        }
    }
    outcome.finished = true;
    outcome.order = LeafOrder(tree, nodes.front());
    return outcome;
}

KvClusterOrder::Outcome KvClusterOrder::Order(int items, int dimensions,
                                              std::span<const double> profiles,
                                              const std::atomic<int>* cancel,
                                              const Progress& progress) {
    CheckInput(items, dimensions, profiles);
    if (Cancelled(cancel)) {
        return Outcome{};
    }
    if (items < 2) {
        return Trivial(items);
    }
    if (KeptDistances::Pairs(items) > KeptDistances::kMostPairs) {
        throw std::length_error("too many items to keep the distances of every pair");
    }
    KeptDistances kept(items, dimensions, profiles);
    if (!kept.Fill(cancel)) {
        return Outcome{};
    }
    Outcome outcome;
    for (int pass = 1; kept.Groups() >= 2; ++pass) {
        Report(progress, pass, items);
        const Merge pair = kept.Farthest();
        if (Cancelled(cancel)) {
            return outcome;
        }
        kept.MergePair(pair);
        outcome.merges.push_back(pair);
        if (Cancelled(cancel)) {
            return outcome;
        }
    }
    outcome.finished = true;
    outcome.order = LeafOrder(kept.Tree(), kept.Root());
    return outcome;
}
