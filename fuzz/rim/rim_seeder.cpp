// Writes a seed corpus of resource images into the folder given as the only
// argument.
#include <string>
#include <vector>

#include "RimWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        qeltest::WriteRimFile({{"a", 2002, "alpha"}, {"B", 3, "beta"}}),
        qeltest::WriteRimFile({{"a", 2002, "first"}, {"a", 2002, "second"}, {"c", 3, "c", 0}}, 20),
        qeltest::WriteRimFile({{"sixteencharacter", 3007, std::string(300, 'x')}}),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
