#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CClientOptions.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "TempDir.h"

namespace {

// A settings file in an isolated user folder, with the keys other parts of
// the program keep there too.
class SettingsWorld {
public:
    SettingsWorld() : m_base(new CQelBase()) {
        g_pQelBase = m_base.get();
        CQelIni* ini = g_pQelBase->m_pcIni;
        const CQelString file(CClientOptions::kSettingsFile);
        ini->WriteIniEntry(CQelString("0"), file, CQelString("Sound Options"), CQelString("Disable Sound"));
        ini->WriteIniEntry(CQelString("1"), file, CQelString("Graphics Options"), CQelString("FullScreen"));
        ini->WriteIniEntry(CQelString("64"), file, CQelString("Sound Options"), CQelString("Number 2D Voices"));
    }
    ~SettingsWorld() { g_pQelBase = nullptr; }

private:
    qeltest::IsolatedEnvironment m_env;
    std::unique_ptr<CQelBase> m_base;
};

// A whole save: every option in one rewrite of the file.
void BM_SaveOptions(benchmark::State& state) {
    SettingsWorld world;
    CClientOptions options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(options.SaveOptions());
    }
}
BENCHMARK(BM_SaveOptions)->Unit(benchmark::kMillisecond);

// Baseline: the same keys written one at a time, one rewrite each.
void BM_SaveOptionsKeyByKey(benchmark::State& state) {
    SettingsWorld world;
    CClientOptions options;
    options.SaveOptions();
    CQelIni* ini = g_pQelBase->m_pcIni;
    const CQelString file(CClientOptions::kSettingsFile);
    // The number of keys a save writes.
    const int keys = 61;
    for (auto _ : state) {
        for (int i = 0; i < keys; ++i) {
            benchmark::DoNotOptimize(ini->WriteIniEntry(CQelString("1"), file, CQelString("Game Options"),
                                                        CQelString("Difficulty Level")));
        }
    }
}
BENCHMARK(BM_SaveOptionsKeyByKey)->Unit(benchmark::kMillisecond);

void BM_LoadOptions(benchmark::State& state) {
    SettingsWorld world;
    CClientOptions options;
    options.SaveOptions();
    for (auto _ : state) {
        benchmark::DoNotOptimize(options.LoadOptions(0));
    }
}
BENCHMARK(BM_LoadOptions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
