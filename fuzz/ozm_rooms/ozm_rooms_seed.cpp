// Writes a small seed corpus of room layouts and visibility texts into the
// folder given as the only argument (both readers take either kind).
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        "#MAXLAYOUT ASCII\r\nbeginlayout\r\n   roomcount 2\r\n      r0 0 0 0\r\n      r1 10.0 0 0\r\n"
        "   trackcount 1\r\n      track01 1 2 3\r\ndonelayout\r\n",
        "roomcount TRUE\nr2 -5 5 1e3\ntrackcount FALSE\n",
        "r0 2\n  r1\n  r2\nr1 1\n  r0\nr2 1\n  r0\n",
        "ghost 3\n  r0\nr3 -1\nr0 9\n  r1\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
