// Writes a small seed corpus of lip-sync resources into the folder given as
// the only argument.
#include <string>
#include <vector>

#include "LipLytWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        qeltest::WriteLip(0.0f, {}),
        qeltest::WriteLip(2.5f, {{0.0f, 1}, {0.5f, 7}, {2.0f, 15}}),
        qeltest::WriteLip(1.0f, {{0.1f, 3}}, 9),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
