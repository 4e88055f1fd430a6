#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "../PairTimer.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResLookupCache.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "KeyFileWriter.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "AllocationCounter.h"

namespace {

const unsigned short kTga = 3;
const int kDirectories = 5;
const int kFilesPerDirectory = 200;
const int kKeys = 100000;

// Five directory sources and a key file of 100,000 keys in a private game
// data folder, set up once for every benchmark.
struct World {
    qeltest::IsolatedEnvironment env;
    CQelBase base;
    CQelResMan man;
    std::vector<CResRef> keyNames;
    std::vector<CResRef> dirNames;

    World() {
        if (chdir(env.Root().Path().c_str()) != 0) {
            std::abort();
        }
        g_pQelBase = &base;
        base.LoadAliases(CQelString("qvMirel2.ini"));
        g_pQelResMan = &man;
        qeltest::KeyFileContents key;
        key.archives = {{"data\\a.qif", 0, 1}};
        for (int i = 0; i < kKeys; ++i) {
            key.keys.push_back({"key_" + std::to_string(i), kTga, qeltest::KeyId(0, 0)});
            keyNames.emplace_back(("key_" + std::to_string(i)).c_str());
        }
        env.Root().WriteFile("mainkey.key", qeltest::WriteKeyFile(key));
        env.Root().WriteFile("data/a.qif", qeltest::WriteQiffFile({{"bytes", kTga}}));
        man.AddFixedKeyTableFile(CQelString("HD0:MAINKEY"));
        for (int d = 0; d < kDirectories; ++d) {
            std::string alias = "DIR" + std::to_string(d);
            base.m_pcAliasList->Add(CQelString(alias.c_str()),
                                    CQelString((".\\dir" + std::to_string(d)).c_str()));
            for (int f = 0; f < kFilesPerDirectory; ++f) {
                std::string name = "d" + std::to_string(d) + "_" + std::to_string(f);
                env.Root().WriteFile("dir" + std::to_string(d) + "/" + name + ".tga", "x");
                dirNames.emplace_back(name.c_str());
            }
            PVXPathCase::Clear();
            man.AddResourceDirectory(CQelString((alias + ":").c_str()));
        }
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

// Mostly key-file hits (every directory is probed first), some directory
// hits and some misses.
void BM_Lookup1M(benchmark::State& state) {
    World& w = TheWorld();
    const CResRef missing("missing");
    for (auto _ : state) {
        long found = 0;
        for (int i = 0; i < 1000000; ++i) {
            CQelKeyTable* table = nullptr;
            CKeyTableEntry* entry = nullptr;
            const CResRef& name = (i % 10 == 0)   ? w.dirNames[i % w.dirNames.size()]
                                  : (i % 10 == 1) ? missing
                                                  : w.keyNames[(static_cast<size_t>(i) * 7919) % kKeys];
            found += w.man.GetKeyEntry(name, kTga, &table, &entry);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_Lookup1M)->Unit(benchmark::kMillisecond);

// The same mix over a working set of range(0) key-file names, against a
// std::unordered_map<std::string, int> holding every name of the sources,
// asked for the same names in the same order.
void BM_PairLookupVsUnorderedMap(benchmark::State& state) {
    World& w = TheWorld();
    const int working = static_cast<int>(state.range(0));
    const int lookups = 1000000;
    std::unordered_map<std::string, int> map;
    for (const CResRef& name : w.keyNames) {
        map.emplace(name.GetResRefStr(), 1);
    }
    for (const CResRef& name : w.dirNames) {
        map.emplace(name.GetResRefStr(), 2);
    }
    std::vector<const CResRef*> names;
    std::vector<std::string> texts;
    const CResRef missing("missing");
    for (int i = 0; i < lookups; ++i) {
        const CResRef& name = (i % 10 == 0)   ? w.dirNames[i % w.dirNames.size()]
                              : (i % 10 == 1) ? missing
                                              : w.keyNames[(static_cast<size_t>(i) * 7919) % working];
        names.push_back(&name);
        texts.emplace_back(name.GetResRefStr());
    }
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] {
            long found = 0;
            for (const CResRef* name : names) {
                CQelKeyTable* table = nullptr;
                CKeyTableEntry* entry = nullptr;
                found += w.man.GetKeyEntry(*name, kTga, &table, &entry);
            }
            benchmark::DoNotOptimize(found);
        });
        timer.Baseline([&] {
            long found = 0;
            for (const std::string& text : texts) {
                found += map.find(text) != map.end();
            }
            benchmark::DoNotOptimize(found);
        });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
}
BENCHMARK(BM_PairLookupVsUnorderedMap)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Demand and release of a loaded resource: no allocation on the way.
void BM_DemandLoaded(benchmark::State& state) {
    World& w = TheWorld();
    CRes res;
    w.man.SetResObject(w.dirNames[0], kTga, &res);
    if (res.Demand() == nullptr) {
        state.SkipWithError("resource did not load");
        return;
    }
    res.Release();
    long before = static_cast<long>(qeltest::AllocationCount());
    for (auto _ : state) {
        benchmark::DoNotOptimize(res.Demand());
        res.Release();
    }
    long allocations = static_cast<long>(qeltest::AllocationCount()) - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) {
        state.SkipWithError("demanding a loaded resource allocated");
    }
    w.man.ReleaseResObject(&res);
}
BENCHMARK(BM_DemandLoaded);

// A lookup cache grown by 100,000 answers, asked once after each change of
// the sources (a new stamp, as when a folder is mounted or let go): the
// first lookup finds the cache emptied. Baseline: a lookup with no change
// (stored once, then answered). Ratio near 1 means emptying the cache costs nothing near
// its size.
void BM_PairLookupCacheAfterChangeVsNone(benchmark::State& state) {
    World& w = TheWorld();
    CQelResLookupCache cache;
    CQelResLookupCache::Stamp stamp = 1;
    cache.Validate(stamp);
    for (const CResRef& name : w.keyNames) {
        cache.Store(cache.Find(name, kTga), name, kTga, nullptr, nullptr);
    }
    const CResRef& asked = w.dirNames[0];
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] {
            ++stamp;
            cache.Validate(stamp);
            CQelResLookupCache::Slot* slot = cache.Find(asked, kTga);
            benchmark::DoNotOptimize(cache.IsUsed(slot));
            cache.Store(slot, asked, kTga, nullptr, nullptr);
        });
        timer.Baseline([&] {
            cache.Validate(stamp);
            CQelResLookupCache::Slot* slot = cache.Find(w.dirNames[1], kTga);
            if (!cache.IsUsed(slot)) {
                cache.Store(slot, w.dirNames[1], kTga, nullptr, nullptr);
            }
        });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
}
BENCHMARK(BM_PairLookupCacheAfterChangeVsNone)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
