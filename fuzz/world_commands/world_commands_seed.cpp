// Writes seed inputs for the world command fuzz target: each byte string
// picks commands by index and gives their argument bytes.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    std::vector<std::string> seeds = {
        std::string("\x00\x01\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x80\xbf\x00", 14),
        std::string("\x05\x00\x20\x00\x00\x00\x01\x00\x00\x00\x00\x00\x41\x02\x07\x03", 16),
        std::string("\x2a\x07\x00\x00\x00\x00\x61\x62\x63\x00\x00\x00\x00\x00\x00\x00", 16),
        std::string(64, '\x11'),
        std::string(64, '\xfd'),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".calls"));
}
