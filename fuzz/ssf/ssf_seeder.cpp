// Writes a small seed corpus of sound sets into the folder given as the
// only argument.
#include <string>
#include <vector>

#include "CResSSF.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    uint32_t full[CResSSF::kNumEntries];
    uint32_t sparse[CResSSF::kNumEntries];
    for (int i = 0; i < CResSSF::kNumEntries; ++i) {
        full[i] = 1000u + static_cast<uint32_t>(i);
        sparse[i] = i % 3 == 0 ? 42u : CResSSF::kNoEntry;
    }
    std::vector<std::string> seeds;
    for (const auto* entries : {&full, &sparse}) {
        const std::vector<uint8_t> bytes = CResSSF::Write(*entries);
        seeds.emplace_back(bytes.begin(), bytes.end());
    }
    seeds.push_back(seeds[0].substr(0, 40));
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
