// Writes layered textures into the corpus folder given as the argument with
// the project's PLT writer: plain and run-length coded pixels, schemes that
// name every palette row, one past them and none.
#include <cstdint>
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Seed(const std::vector<uint8_t>& scheme, const std::string& file) {
    std::string seed(1, static_cast<char>(scheme.size()));
    seed.append(scheme.begin(), scheme.end());
    return seed + file;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // Two bytes a pixel: the colour, then the layer.
    const std::string pixels = std::string("\x10\x00\x20\x01\x30\x02\x40\x03", 8);
    const std::string plain = qeltest::WritePlt(2, 2, 0, pixels);
    const std::string big = qeltest::WritePlt(16, 8, 0, std::string(16 * 8 * 2, '\x01'));
    const std::vector<std::string> seeds = {
        Seed({0, 1, 2, 3}, plain),
        Seed({3, 2}, plain),
        Seed({0, 1, 2, 4}, plain),
        Seed({}, plain),
        Seed({1, 1, 1, 1, 1, 1, 1, 1}, big),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
