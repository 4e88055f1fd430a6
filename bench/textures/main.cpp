// Image scaling and texture building.
// - A 1024 x 1024 RGBA image scaled to 256 x 256; baseline: one copy of the
//   source bytes.
// - 500 small textures created, built and uploaded (GL names from a counter)
//   by one per-frame step, then released; baseline: 500 image copies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "COzmTexture.h"
#include "OzmGL.h"
#include "OzmImage.h"
#include "OzmImageRead.h"

namespace {

// Filled on the first call and shared afterwards. Byte i holds i * 7 modulo 256, so byte 37 is 259
// - 256 = 3.
std::vector<unsigned char>& Source() {
    static std::vector<unsigned char> image = [] {
        std::vector<unsigned char> bytes(1024 * 1024 * 4);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 7);
        return bytes;
    }();
    return image;
}

void BM_ImageScale1024To256(benchmark::State& state) {
    for (auto _ : state) {
        unsigned char* out = ImageScale(Source().data(), 1024, 1024, 4, 256, 256);
        benchmark::DoNotOptimize(out);
        // ImageScale hands over a new array each time, and the caller must free it with delete[].
        delete[] out;
    }
}
BENCHMARK(BM_ImageScale1024To256)->Unit(benchmark::kMillisecond);

void BM_CopySource(benchmark::State& state) {
    std::vector<unsigned char> copy(Source().size());
    for (auto _ : state) {
        std::memcpy(copy.data(), Source().data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopySource)->Unit(benchmark::kMillisecond);

// Starts at 1 because GL reserves texture name 0. It is not reset between iterations, so names are
// not handed out twice.
unsigned gNextName = 1;

// Ignores the name and gives a fresh 1024-byte array (16 * 16 * 4) that passes to the caller, as
// the delete[] in BM_Copy500Images shows.
unsigned char* SmallImage(char*, int* width, int* height, int* bytesPerPixel) {
    *width = *height = 16;
    *bytesPerPixel = 4;
    unsigned char* image = new unsigned char[16 * 16 * 4];
    std::memset(image, 200, 16 * 16 * 4);
    return image;
}
// Like No16bit, returns null and leaves the outputs untouched, so SmallImage is the only one of
// the three callbacks that supplies pixels.
unsigned char* NoProcessed(char*, int*, int*, char*, int*, int*, int*, float*, char*) {
    return nullptr;
}
unsigned char* No16bit(char*, int*, int*, float*, int*) {
    return nullptr;
}

void BM_Build500Textures(benchmark::State& state) {
    // The callbacks and the GL table are process-wide. They must be in place before the first
    // texture is requested, and both are put back after the loop so that later benchmarks don't
    // inherit them.
    OzmGetRaster = SmallImage;
    OzmGetProcessedRaster = NoProcessed;
    OzmGet16bitImage = No16bit;
    g_OzmGl.GenTextures = [](int count, unsigned* names) {
        for (int i = 0; i < count; ++i)
            names[i] = gNextName++;
    };
    std::vector<COzmTexture*> handles(500);
    char name[32];
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            std::snprintf(name, sizeof name, "tex%d", i);
            handles[static_cast<size_t>(i)] = OzmTextureGetReference(name, nullptr);
        }
        OzmTextureMakeCurrent();
        // Releasing is part of each round but not of its time. The next round uses the same names,
        // tex0 to tex499, and would otherwise ask for textures that are still held.
        state.PauseTiming();
        for (COzmTexture* handle : handles)
            OzmTextureRelease(handle);
        state.ResumeTiming();
    }
    OzmResetRasterCallbacks();
    g_OzmGl = OzmGlApi{};
}
BENCHMARK(BM_Build500Textures)->Unit(benchmark::kMillisecond);

// The least work the build above implies: allocating, filling and freeing 500 images of 1024
// bytes, without any texture handling.
void BM_Copy500Images(benchmark::State& state) {
    int w = 0, h = 0, bpp = 0;
    char name[] = "x";
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            unsigned char* image = SmallImage(name, &w, &h, &bpp);
            benchmark::DoNotOptimize(image);
            delete[] image;
        }
    }
}
BENCHMARK(BM_Copy500Images)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
