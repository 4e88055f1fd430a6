#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "CTlkTable.h"
#include "TempDir.h"
#include "TlkWriter.h"

namespace {

// 10,000 fetches spread over a 50,000-entry talk table; every fetch reads
// the entry and its text from the open file.
void BM_TlkFetch10k(benchmark::State& state) {
    qeltest::TempDir dir;
    qeltest::TlkFile file;
    for (int i = 0; i < 50000; ++i) {
        file.entries.emplace_back("Line " + std::to_string(i) + " of the talk table, of a usual length.",
                                  i % 3 == 0 ? "vo_" + std::to_string(i) : "", i % 3 == 0 ? 1.25f : 0.0f);
    }
    dir.WriteFile("bench.tlk", qeltest::WriteTlk(file));
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr || chdir(dir.Path().c_str()) != 0) {
        state.SkipWithError("no folder");
        return;
    }
    CTlkTable table;
    if (!table.AddFile(CQelString("HD0:bench"), 0)) {
        state.SkipWithError("talk table did not open");
    }
    STR_RES result;
    for (auto _ : state) {
        uint32_t ref = 17;
        for (int i = 0; i < 10000; ++i) {
            table.Fetch(ref, result, CTlkTable::GENDER_MALE);
            ref = (ref + 7919) % 50000;
        }
        benchmark::DoNotOptimize(result.szText.CStr());
    }
    if (chdir(cwd) != 0) {
        state.SkipWithError("could not return");
    }
}
BENCHMARK(BM_TlkFetch10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
