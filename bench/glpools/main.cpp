// 10,000 lock / write / unlock / fetch cycles on a model-sized pool, with
// each pool manager (the buffer-object manager without a context: its
// shadow copy and bookkeeping, no GL), against the same writes into a
// plain array.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "RequestPoolManagerSys.h"
#include "RequestPoolManagerVBO.h"

namespace {

const int kCycles = 10000;
const unsigned kPoolBytes = 4096;
const unsigned kWriteBytes = 64;

template <class Manager>
void BM_LockWriteUnlockFetch(benchmark::State& state) {
    Manager pools;
    const unsigned pool = pools.RequestPoolGeneric(0, kPoolBytes, 2);
    unsigned char vertex[kWriteBytes] = {};
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            const unsigned offset = (static_cast<unsigned>(i) * kWriteBytes) % kPoolBytes;
            void* at = pools.LockPool(pool, offset, kWriteBytes, 1);
            std::memcpy(at, vertex, kWriteBytes);
            pools.UnlockPool(pool);
            benchmark::DoNotOptimize(pools.GetPool(pool));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCycles);
}
BENCHMARK_TEMPLATE(BM_LockWriteUnlockFetch, RequestPoolManagerSys)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LockWriteUnlockFetch, RequestPoolManagerVBO)->Unit(benchmark::kMicrosecond);

// Baseline: the same writes straight into an array.
void BM_PlainWrites(benchmark::State& state) {
    std::vector<unsigned char> block(kPoolBytes);
    unsigned char vertex[kWriteBytes] = {};
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            const unsigned offset = (static_cast<unsigned>(i) * kWriteBytes) % kPoolBytes;
            std::memcpy(block.data() + offset, vertex, kWriteBytes);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCycles);
}
BENCHMARK(BM_PlainWrites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
