// Writes a small seed corpus for the pad report fuzzer into the folder given
// as the only argument: selector byte, then a report or a calibration cache.
#include "SeedCorpus.h"
#include <string>
#include <vector>

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        std::string("\x00\x00\x14\x10\x00\xff\x00\x20\x4e\xe0\xb1\x00\x00\xff\x7f\x00\x00\x00\x00\x00\x00",
                    21),
        std::string("\x00\x01\x03\x06", 4),
        std::string("\x00\x20\x00\x00\x00\x04\x10\xff\x03\x00\x00\x01\x00\x02\x00\x03\x00\x04\x00", 19),
        std::string("\x01PVXPadCalibration 1\n17825792 15 -20000 30000\n17825792 17 -32768 32512\n"),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
