// Writes the seed corpus of the minimap fog fuzzer into the folder named by
// argv[1]: the 88 x 44 grid with half its points explored, at zoom 1 and
// 2, and a grid whose words stop short.
#include <cstdint>
#include <cstring>
#include <string>

#include "SeedCorpus.h"

namespace {

std::string FogSeed(int32_t w, int32_t h, float zoom, float x, float y, int words) {
    std::string out;
    auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const float rotation = 45.0f;
    put(&w, 4);
    put(&h, 4);
    put(&zoom, 4);
    put(&x, 4);
    put(&y, 4);
    put(&rotation, 4);
    for (int i = 0; i < words; ++i) {
        const uint32_t word = 0xAAAA5555u ^ static_cast<uint32_t>(i);
        put(&word, 4);
    }
    return out;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv,
        qeltest::NumberedSeeds({FogSeed(88, 44, 1.0f, 294.0f, 147.0f, 89 * 45 / 32 + 1),
                                FogSeed(88, 44, 2.0f, 10.0f, 280.0f, 89 * 45 / 32 + 1),
                                FogSeed(88, 44, 1.0f, 500.0f, 20.0f, 3), FogSeed(2000000, 1, 0.001f, 0.0f, 0.0f, 2)},
                               ".fog"));
}
