// Writes a few upload records: a header of sizes, then the texel pattern.
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

// kind, width, height, bpp, numX, numY, depth, mips, compressed size (2),
// format, flags (1 mip, 2 filter, 4 update, 8-24 bump kind, 32 llvmpipe's
// extensions), tile, clamp.
std::string Record(std::vector<int> header, const std::string& pattern) {
    std::string bytes;
    for (int b : header)
        bytes.push_back(static_cast<char>(b));
    return bytes + pattern;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        Record({0, 4, 4, 4, 2, 2, 0, 0, 0, 0, 0, 3, 3, 1}, "tile"),
        Record({0, 4, 4, 2, 1, 1, 0, 0, 0, 0, 0, 1 | 2, 0, 0}, "nibbles"),
        Record({0, 8, 8, 3, 1, 1, 0, 4, 32, 0, 7, 1 | 32, 0, 0}, "dxt1"),
        Record({1, 8, 16, 4, 1, 2, 0, 1, 64, 0, 8, 1, 1, 0}, "dxt5 tiles"),
        Record({1, 4, 4, 3, 1, 1, 0, 3, 0, 0, 0, 1, 0, 0}, "processed"),
        Record({2, 2, 12, 4, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "cube"),
        Record({3, 4, 24, 4, 1, 1, 0, 3, 0, 0, 0, 1, 0, 0}, "processed cube"),
        Record({0, 9, 9, 1, 1, 1, 0, 0, 0, 0, 0, 8 | 32, 0, 0}, "heights"),
        Record({0, 4, 4, 4, 1, 1, 0, 0, 0, 0, 0, 16 | 32, 0, 0}, "normals"),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
