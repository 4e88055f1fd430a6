/*
 * Times text fetches from a talk table, alone and against plain string copies. Each benchmark
 * writes a generated table into a temporary folder, makes that folder the working directory so
 * that the table can be opened by its short name, and fetches 10,000 entries in a scattered but
 * repeatable order. The working directory belongs to the whole process, so it is saved first and
 * restored at the end for the benchmarks that follow.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../PairTimer.h"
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
        // Every third entry also has a sound name and a length: entry 3 gets "vo_3" and 1.25,
        // entry 4 an empty name and 0.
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
        // No return here: after SkipWithError the timed loop does not run, and control still
        // reaches the chdir that restores the folder.
        state.SkipWithError("talk table did not open");
    }
    STR_RES result;
    for (auto _ : state) {
        uint32_t ref = 17;
        for (int i = 0; i < 10000; ++i) {
            table.Fetch(ref, result, CTlkTable::GENDER_MALE);
            // 7919 is prime and does not divide 50000, so the walk repeats no entry within 10,000
            // fetches. It goes 17, 7936 and so on up to 47531, then wraps to 5450.
            ref = (ref + 7919) % 50000;
        }
        benchmark::DoNotOptimize(result.szText.CStr());
    }
    if (chdir(cwd) != 0) {
        state.SkipWithError("could not return");
    }
}
BENCHMARK(BM_TlkFetch10k)->Unit(benchmark::kMillisecond);

// 10,000 fetches over a table of range(0) entries (read once before timing)
// against copying the same texts out of a vector of strings into a
// CQelString, the least a fetch must do.
void BM_PairFetchVsStringCopy(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    qeltest::TempDir dir;
    qeltest::TlkFile file;
    std::vector<std::string> texts;
    for (int i = 0; i < entries; ++i) {
        texts.push_back("Line " + std::to_string(i) + " of the talk table, of a usual length.");
        file.entries.emplace_back(texts.back(), i % 3 == 0 ? "vo_" + std::to_string(i) : "",
                                  i % 3 == 0 ? 1.25f : 0.0f);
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
    for (int i = 0; i < entries; ++i) {
        table.Fetch(static_cast<uint32_t>(i), result, CTlkTable::GENDER_MALE);
    }
    qelbench::PairTimer timer;
    for (auto _ : state) {
        // Both sides run in every iteration and start at ref 17, so they visit the same entries.
        // With 5000 entries each is visited twice; with 200000 only one in twenty is.
        double ours = timer.Ours([&] {
            uint32_t ref = 17;
            for (int i = 0; i < 10000; ++i) {
                table.Fetch(ref, result, CTlkTable::GENDER_MALE);
                ref = (ref + 7919) % static_cast<uint32_t>(entries);
            }
            benchmark::DoNotOptimize(result.szText.CStr());
        });
        timer.Baseline([&] {
            CQelString text;
            uint32_t ref = 17;
            for (int i = 0; i < 10000; ++i) {
                text = CQelString(texts[ref].data(), static_cast<int>(texts[ref].size()));
                ref = (ref + 7919) % static_cast<uint32_t>(entries);
            }
            benchmark::DoNotOptimize(text.CStr());
        });
        // UseManualTime makes this the iteration's reported time, in seconds, so the baseline's
        // share stays out of it.
        state.SetIterationTime(ours);
    }
    timer.Report(state);
    if (chdir(cwd) != 0) {
        state.SkipWithError("could not return");
    }
}
BENCHMARK(BM_PairFetchVsStringCopy)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
