/*
 * Times formatting into one reused CQelString, with short and 3000-character text, and building
 * sorted lists of 100 and 1000 strings. The names are generated ahead of the timed loop, while
 * each list is made and destroyed inside it.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CQelString.h"
#include "CQelStringList.h"

namespace {

void BM_FormatShort(benchmark::State& state) {
    CQelString s;
    int i = 0;
    for (auto _ : state) {
        // The mask keeps the number within 0 to 1023, so the text is 13 characters each time, such
        // as area_0005.are.
        s.Format("%s_%04d.%s", "area", i++ & 1023, "are");
        benchmark::DoNotOptimize(s.m_pText);
    }
}
BENCHMARK(BM_FormatShort);

void BM_FormatLong(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), 'x');
    CQelString s;
    for (auto _ : state) {
        s.Format("%s%d", text.c_str(), 1);
        benchmark::DoNotOptimize(s.m_pText);
    }
}
BENCHMARK(BM_FormatLong)->Arg(3000);

// Builds a sorted list of N distinct resource-like names.
void BM_AddSorted(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // A fixed seed gives the same names in the same order on each run, which keeps results
    // comparable.
    std::mt19937 random(7);
    std::vector<std::string> names;
    char name[17];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof(name), "res_%08x", static_cast<unsigned>(random()));
        names.push_back(name);
    }
    for (auto _ : state) {
        CQelStringList list(0, 0, 0);
        for (const std::string& text : names) {
            list.AddSorted(new CQelString(text.c_str()));
        }
        benchmark::DoNotOptimize(list.m_ppStrings);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddSorted)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
