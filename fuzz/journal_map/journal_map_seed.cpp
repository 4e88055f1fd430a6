// Seeds for the journal and map fuzz program: a few update sequences and fog
// grids.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::string addAndSort = std::string("\x08", 1) +                                        // steps
                                   std::string("\x00\x01\x04\x05\x00\x00\x00\x00\x02\x01\x00\x80", 12) +  // add
                                   std::string("\x00\x02\x05\x03\x00\x00\x00\x00\x01\x03\x00\x80", 12) +  // add done
                                   std::string("\x03\x01\x00\x00\x00", 5) +                     // sort by name
                                   std::string("\x01\x01", 2) +                                 // remove
                                   std::string("\x08\x01\x00\x05\x00\x00\x00\x00", 8) +         // world add
                                   std::string("\x09\x01", 2) +                                 // world delete
                                   std::string("\x0A\x02\x00\x00\x00\x00\x00", 7) +
                                   std::string("\x0B\x02", 2);
    const std::string fog = std::string("\x00\x0A\x05", 3) + std::string(12, '\x55');
    const std::vector<qeltest::NamedSeed> seeds = {
        {"journal_updates.bin", addAndSort},
        {"map_fog.bin", fog},
        {"map_fog_short.bin", std::string("\x00\x40\x40\xFF\xFF\xFF\xFF", 7)},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
