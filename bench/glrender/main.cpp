// Capability queries after detection (cached answers) against the same
// answer worked out from the extension word each time, and one detection
// over llvmpipe's list.
#include <benchmark/benchmark.h>

#include "GLRender.h"
#include "LlvmpipeExtensions.h"
#include "OzmGLExt.h"

namespace {

GLExtensionLists sLists{kLlvmpipeExtensions, kOzmWGLExtensions, "llvmpipe"};

void Detect() {
    GLRender::Shutdown(1);
    GLRender::existingextensions = 0;
    OzmResetCapabilityQueries();
    GLRender::SetExtensionLists(&sLists);
    OzmInitExtensions();
}

void BM_CachedBumpyShinyQuery(benchmark::State& state) {
    Detect();
    for (auto _ : state)
        benchmark::DoNotOptimize(OzmBumpyShinyAvailable());
}
BENCHMARK(BM_CachedBumpyShinyQuery);

// Baseline: the same rule from the word on every call.
void BM_UncachedBumpyShinyRule(benchmark::State& state) {
    Detect();
    const unsigned mask =
        ARB_MULTITEXTURE_BIT | EXT_BGRA_BIT | EXT_TEXTURE_CUBE_MAP_BIT | ATI_FRAGMENT_SHADER_BIT |
        GL_ARB_VERTEX_PROGRAM_BIT;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GLRender::existingextensions);
        benchmark::DoNotOptimize((GLRender::existingextensions & mask) == mask);
    }
}
BENCHMARK(BM_UncachedBumpyShinyRule);

void BM_DetectLlvmpipeList(benchmark::State& state) {
    for (auto _ : state)
        Detect();
}
BENCHMARK(BM_DetectLlvmpipeList);

}  // namespace

BENCHMARK_MAIN();
