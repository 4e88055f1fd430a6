// Writes seed inputs for the effect command fuzz target: each byte string
// picks commands by index and gives their argument bytes.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    std::vector<std::string> seeds = {
        std::string("\x01\x05\x00\x00\x00\x03\x00\x00\x00\x00", 10),
        std::string("\x02\x07\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00", 18),
        std::string(64, '\x11'),
        std::string(64, '\xff'),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".calls"));
}
