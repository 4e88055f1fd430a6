// A cached GUI text (one search of the cache, a copy and the token
// expansion) against the baseline of fetching the same text from the talk
// table and expanding it on every call.
#include <benchmark/benchmark.h>

#include <string>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVTlkTable.h"
#include "CQelBase.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "TlkWriter.h"
#include "WorkingFolder.h"

namespace {

constexpr int kEntries = 2000;

struct World {
    // Order matters here: the working folder is entered before files are looked up, the talk table
    // is filled before the global pointers expose it, and the cache is warmed last.
    World() {
        cwd.Enter(env.Root().Path());
        PVXPathCase::Clear();
        g_pQelBase = &base;
        base.LoadAliases(CQelString("qvMirel2.ini"));
        qeltest::TlkFile file;
        for (int i = 0; i < kEntries; ++i)
            file.entries.emplace_back("Line " + std::to_string(i) + " for <CUSTOM0> of the party");
        env.Root().WriteFile("dialog.tlk", qeltest::WriteTlk(file));
        // Cleared again because dialog.tlk has only just been written, so AddFile does not rely on
        // what was remembered before it existed.
        PVXPathCase::Clear();
        talk.AddFile(CQelString("HD0:dialog"), 0);
        talk.SetCustomToken(0, CQelString("someone"));
        g_pTlkTable = &talk;
        g_pQVTlkTable = &talk;
        // Asks for each entry once, so the timed calls find their text already cached.
        for (int i = 0; i < kEntries; ++i)
            client.m_pcInternal->GetGUIString(static_cast<unsigned long>(i));
    }
    qeltest::IsolatedEnvironment env;
    qeltest::WorkingFolder cwd;
    CQelBase base;
    CQVTlkTable talk;
    CClientQelApp client;
};

// Built on first use and shared by both benchmarks. It is never deleted, so the global pointers
// set in World stay valid until the process ends.
World& TheWorld() {
    static World* world = new World();
    return *world;
}

void BM_CachedGUIString(benchmark::State& state) {
    World& world = TheWorld();
    unsigned long ref = 0;
    for (auto _ : state) {
        CQelString text = world.client.m_pcInternal->GetGUIString(ref);
        benchmark::DoNotOptimize(text.m_pText);
        // As 7 and 2,000 share no factor, the walk visits every entry before repeating: after 1995
        // comes 2.
        ref = (ref + 7) % kEntries;
    }
}
BENCHMARK(BM_CachedGUIString);

void BM_TalkTableFetchBaseline(benchmark::State& state) {
    World& world = TheWorld();
    uint32_t ref = 0;
    for (auto _ : state) {
        CQelString text = world.talk.GetSimpleString(ref);
        world.talk.ParseStr(text);
        benchmark::DoNotOptimize(text.m_pText);
        ref = (ref + 7) % kEntries;
    }
}
BENCHMARK(BM_TalkTableFetchBaseline);

}  // namespace

BENCHMARK_MAIN();
