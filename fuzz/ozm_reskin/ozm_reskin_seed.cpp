// Writes a small seed corpus: trigger polygons as raw corner floats and
// texture parameter texts.
#include <cstring>
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

std::string Corners(const std::vector<float>& values) {
    std::string bytes(values.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        Corners({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}),
        Corners({0, 0, 0, 3, 0, 0, 3, 1, 0, 1, 1, 0, 1, 3, 0, 0, 3, 0}),
        Corners({0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0}),
        "blending additive\n  blending punchthrough\n",
        "mipmap 0\nblending\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
