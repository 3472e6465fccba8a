// The clustering of a Tessera axis: the plain algorithm, which recomputes every distance in
// every pass, beside the fast one, which keeps them, for 500, 1000 and 2000 items of 50
// random values each. Plain runs once per size (about a minute at 2000 items); the fast one
// is timed as the best and the median of several runs. The last column says whether both
// gave the same order.
//
// bench-clustering [--skip-plain-2000]
#include "tessera/KvClusterOrder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kDimensions = 50;
constexpr int kFastRuns = 5;

std::vector<double> RandomProfiles(int items, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    std::vector<double> profiles(static_cast<std::size_t>(items) * kDimensions);
    for (double& v : profiles) {
        v = value(random);
    }
    return profiles;
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const bool skipPlain2000 = argc > 1 && std::strcmp(argv[1], "--skip-plain-2000") == 0;
    std::printf("%6s %6s %12s %12s %12s %10s\n", "items", "values", "plain s", "fast best s",
                "fast median", "same order");
    for (const int items : {500, 1000, 2000}) {
        const std::vector<double> profiles = RandomProfiles(items, static_cast<unsigned>(items));
        KvClusterOrder::Outcome fast;
        std::vector<double> times;
        for (int run = 0; run < kFastRuns; ++run) {
            times.push_back(Seconds(
                [&] { fast = KvClusterOrder::Order(items, kDimensions, profiles, nullptr, {}); }));
        }
        std::sort(times.begin(), times.end());
        if (skipPlain2000 && items == 2000) {
            std::printf("%6d %6d %12s %12.4f %12.4f %10s\n", items, kDimensions, "skipped",
                        times.front(), times[times.size() / 2], "-");
            continue;
        }
        KvClusterOrder::Outcome plain;
        const double plainSeconds = Seconds(
            [&] { plain = KvClusterOrder::Plain(items, kDimensions, profiles, nullptr, {}); });
        const bool same = plain.order == fast.order && plain.merges == fast.merges;
        std::printf("%6d %6d %12.3f %12.4f %12.4f %10s\n", items, kDimensions, plainSeconds,
                    times.front(), times[times.size() / 2], same ? "yes" : "NO");
    }
    return 0;
}
