// Agglomerative clustering of items by their profiles (m values each), giving the display
// order of a Tessera axis. Each pass merges the two remaining groups whose distance
//     D(a, b) = sum_j (p_a[j] + 0.5 - (p_a[j] + p_b[j]) * t_a / (t_a + t_b))^2
// (t the total of a profile, a before b in the list of groups) is the largest: the first such
// pair in the scan order a < b, and the first two groups when no distance exceeds zero. The
// merged profile is the sum of the two and takes a's place; b leaves the list. The order is
// the leaves of the final tree from left to right.
//
// Plain recomputes every total and every distance in every pass (O(n^3 m)); Order keeps the
// distances and the largest one of each row between passes and makes the same merges in the
// same order, bit for bit, in O(n^2 m) time and n^2 / 2 distances of memory (beyond 2^28
// of them, some 23,000 items, it throws std::length_error). Both poll `cancel` (null: never
// cancelled) and call `progress` (may be empty) once at the start of each pass, on the calling
// thread.
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <vector>

class KvClusterOrder {
public:
    // The positions, in the list of groups of that pass, of the two groups merged.
    struct Merge {
        int first = 0;
        int second = 0;
        friend bool operator==(const Merge&, const Merge&) = default;
    };
    struct Outcome {
        // False when the work saw `cancel` set; the order is then empty.
        bool finished = false;
        std::vector<int> order;
        std::vector<Merge> merges;
    };
    // Pass numbers start at 1; `items` is the number of items clustered.
    using Progress = std::function<void(int pass, int items)>;

    // `profiles` holds items * dimensions values, one profile after the other; a size that
    // does not match throws std::invalid_argument.
    static Outcome Plain(int items, int dimensions, std::span<const double> profiles,
                         const std::atomic<int>* cancel, const Progress& progress);
    static Outcome Order(int items, int dimensions, std::span<const double> profiles,
                         const std::atomic<int>* cancel, const Progress& progress);

    // D(a, b) of profiles a and b of `dimensions` values with totals ta and tb.
    static double PairDistance(const double* a, const double* b, double ta, double tb,
                               int dimensions) noexcept;
};
