// Opening files through the case-insensitive fallback: every name is spelled
// in another case than on disk, so each open misses and is resolved from the
// cached folder listings.
#include "PVXFiles.h"
#include "PVXPathCase.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 200;
constexpr int kOpens = 10000;

void BM_CaseFallbackOpens(benchmark::State& state) {
    qeltest::TempDir root;
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        std::string n = std::to_string(i);
        root.WriteFile("override/texture_" + n + ".tga", "x");
        names.push_back(".\\OVERRIDE\\TEXTURE_" + n + ".TGA");
    }
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)) || chdir(root.Path().c_str()) != 0) {
        state.SkipWithError("no working folder");
        return;
    }
    PVXPathCase::Clear();
    for (auto _ : state) {
        for (int i = 0; i < kOpens; ++i) {
            FILE* f = PVX_fopen(names[static_cast<size_t>(i % kFiles)].c_str(), "rb");
            if (!f) {
                state.SkipWithError("open failed");
                break;
            }
            std::fclose(f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kOpens);
    if (chdir(cwd) != 0)
        state.SkipWithError("could not restore the working folder");
}
BENCHMARK(BM_CaseFallbackOpens)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
