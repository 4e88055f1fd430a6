/*
 * Times alias handling in CQelBase in two ways. One benchmark turns prefixed names into paths
 * 100,000 at a time. The other fills a temporary folder with empty files, then in each iteration
 * lists it through GetDirectoryList and again with readdir, handing both timings to one PairTimer.
 * Aliases are loaded before either timed loop starts, and the folder is removed at the end.
 */
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../PairTimer.h"
#include "CQelAliasList.h"
#include "CQelArrayList.h"
#include "CQelBase.h"

namespace {

struct Name {
    const char* text;
    unsigned short type;
};

// The length must stay 8: BM_Resolve100k copies eight texts and picks entries with i & 7. As
// 100,000 is a multiple of 8, each entry gets 12,500 look-ups.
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

// A folder of saves as the load screen lists them (sorted by name), against
// reading the same folder's names with readdir: the ratio stays flat from a
// few names to thousands when the listing does linear work.
void BM_FolderListingVsReaddir(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/bench_listingXXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (int i = 0; i < count; ++i) {
        // 7919 shares no factor with the power-of-two counts, so every number below count comes up
        // once, out of order: with 64 files, 0, 47, 30 and so on. The clean-up loop relies on that
        // full set.
        std::string name = std::string(folder) + "/save" + std::to_string((i * 7919) % count) + ".mod";
        if (FILE* f = std::fopen(name.c_str(), "w"))
            std::fclose(f);
    }
    CQelBase base;
    base.LoadAliases(CQelString("no-such-alias-file.ini"));
    const CQelString alias = (std::string("FULLPATH:") + folder).c_str();
    qelbench::PairTimer timer;
    for (auto _ : state) {
        const double ours = timer.Ours([&] {
            CQelArrayList<CQelString> list;
            base.GetDirectoryList(&list, alias, 2011, 0, 1);
            benchmark::DoNotOptimize(list.m_nCount);
        });
        timer.Baseline([&] {
            std::vector<std::string> names;
            if (DIR* dir = opendir(folder)) {
                while (dirent* entry = readdir(dir))
                    names.emplace_back(entry->d_name);
                closedir(dir);
            }
            benchmark::DoNotOptimize(names.size());
        });
        // UseManualTime takes its time from here, so the readdir pass does not count towards it.
        state.SetIterationTime(ours);
    }
    timer.Report(state);
    for (int i = 0; i < count; ++i)
        std::remove((std::string(folder) + "/save" + std::to_string(i) + ".mod").c_str());
    // rmdir only removes an empty folder, so the files go first.
    rmdir(folder);
}
BENCHMARK(BM_FolderListingVsReaddir)->Arg(64)->Arg(1024)->Arg(8192)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
