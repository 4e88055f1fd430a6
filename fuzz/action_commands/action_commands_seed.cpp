// Writes seed inputs for the action command fuzz target: each byte string
// picks commands by index and gives their argument bytes.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    std::vector<std::string> seeds = {
        std::string("\x00\x05\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x80\xbf\x00", 14),
        std::string("\x04\x01\x03\x01\x00\x00\x00\x00\x07\x02\x01\x00\x00\x00\x01", 15),
        std::string(64, '\x21'),
        std::string(64, '\xfe'),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".calls"));
}
