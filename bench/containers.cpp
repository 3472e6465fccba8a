// KvMap and KvAutoVector against the standard containers on the same work:
//   bench-containers --benchmark_filter=Map     insert then look up 1e6 keys
//   bench-containers --benchmark_filter=Append  append 1e6 doubles
#include "containers/KvAutoVector.h"
#include "containers/KvMap.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Both the number of keys a map receives and the number of doubles appended; SetItemsProcessed
// counts per iteration by it.
constexpr int kKeys = 1000000;

// The keys 0 to kKeys - 1, each once; the shuffle's fixed seed gives every run and both maps the
// same random order.
std::vector<int> keys(bool sorted) {
    std::vector<int> k(kKeys);
    std::iota(k.begin(), k.end(), 0);
    if (!sorted) {
        std::shuffle(k.begin(), k.end(), std::mt19937(42));
    }
    return k;
}

template <typename Map>
void insertAndLookUp(benchmark::State& state) {
    // The registered Arg: 0 shuffles the keys, any other value leaves them sorted.
    const auto k = keys(state.range(0) != 0);
    for (auto _ : state) {
        // A fresh map each iteration, so the time includes every insertion into an empty map and
        // its destruction.
        Map map;
        for (int key : k) {
            map[key] = key;
        }
        long long sum = 0;
        for (int key : k) {
            // Every key is present by now, so operator[] only looks up here and inserts nothing.
            sum += map[key];
        }
        // Using the sum keeps the compiler from dropping the lookups whose results would otherwise
        // go unused.
        benchmark::DoNotOptimize(sum);
    }
    // One item per key, though each key is both inserted and looked up.
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void kvMap(benchmark::State& state) {
    insertAndLookUp<KvMap<int, int>>(state);
}
void stdMap(benchmark::State& state) {
    insertAndLookUp<std::map<int, int>>(state);
}

void kvAutoVectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        // Neither container reserves space, so each growth is inside the timed loop.
        KvAutoVector<double> v;
        for (int i = 0; i < kKeys; ++i) {
            v.Append(i);
        }
        benchmark::DoNotOptimize(v.count);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void stdVectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> v;
        for (int i = 0; i < kKeys; ++i) {
            v.push_back(i);
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

} // namespace

// Argument 0: random keys; 1: sorted keys.
BENCHMARK(kvMap)->Name("Map/KvMap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(stdMap)->Name("Map/std::map")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(kvAutoVectorAppend)->Name("Append/KvAutoVector")->Unit(benchmark::kMillisecond);
BENCHMARK(stdVectorAppend)->Name("Append/std::vector")->Unit(benchmark::kMillisecond);

// Supplies main, which reads --benchmark_filter and the other options of the benchmark library.
BENCHMARK_MAIN();
