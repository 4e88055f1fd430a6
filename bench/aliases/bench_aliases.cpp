#include <benchmark/benchmark.h>

#include "CQelAliasList.h"
#include "CQelBase.h"

namespace {

struct Name {
    const char* text;
    unsigned short type;
};

const Name kNames[] = {
    {"MODULES:danm13", 2011},
    {"OVERRIDE:c_drdfast", 2002},
    {"RIMS:manm26aa", 3002},
    {"SAVES:\\000001 - Game", 0xFFFF},
    {"STREAMVOICE:n_bast_01", 4},
    {"LIPS:global", 3004},
    {"TEXTUREPACKS:swpc_tex_tpa", 9997},
    {"NOALIAS:plain", 10},
};

// One iteration resolves 100,000 names through the standard aliases.
void BM_Resolve100k(benchmark::State& state) {
    CQelBase base;
    base.LoadAliases(CQelString("no-such-alias-file.ini"));
    CQelString names[8];
    for (int i = 0; i < 8; ++i) {
        names[i] = kNames[i].text;
    }
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            CQelString path = base.m_pcAliasList->ResolveFileName(names[i & 7], kNames[i & 7].type);
            benchmark::DoNotOptimize(path.m_pText);
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Resolve100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
