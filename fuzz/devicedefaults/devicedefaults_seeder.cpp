// Writes the seed corpus of the GPU quality table reader into argv[1].
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        "; quality levels\n[vendor=10DE]\n0A29=2\n0a29=3\n[vendor=1002]\n6798=1\n",
        "A29=7\n[vendor=0x10de]\n0x0A29 = 4\r\n;0B00=1\n0B00\n",
        "[vendor=",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
