// 100,000 code-page 1252 to UTF-32 conversions per iteration.
#include <benchmark/benchmark.h>

#include "MacUtils.h"

namespace {

// One iteration makes this many calls in both benchmarks, so the reported milliseconds compare
// directly.
constexpr int kConversions = 100000;
// 24 characters and a terminator, well inside the 64 slots of out. 0xE9 maps to the equal code
// U+00E9 but 0x80 to U+20AC, so merely widening the bytes would not do.
const char kText[] = "Caf\xe9 de la Gu\xe9rison \x80 12";

void BM_MultiByteToWideChar100k(benchmark::State& state) {
    wchar_t out[64];
    for (auto _ : state) {
        for (int i = 0; i < kConversions; ++i) {
            benchmark::DoNotOptimize(MultiByteToWideChar(1252, 0, kText, -1, out, 64));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MultiByteToWideChar100k)->Unit(benchmark::kMillisecond);

void BM_StrCopyFixed100k(benchmark::State& state) {
    wchar_t out[64];
    // Built once outside the loop, so the timing covers the copies alone.
    const PVX::StrConv conv = PVX::MakeStrConv(PVX::kStrEncCP1252, PVX::kStrEncUTF32LE);
    for (auto _ : state) {
        for (int i = 0; i < kConversions; ++i) {
            PVX::StrCopy(out, 64, kText, conv);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StrCopyFixed100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
