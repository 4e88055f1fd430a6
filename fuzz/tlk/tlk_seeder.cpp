// Writes a small seed corpus of talk-table files into the folder given as
// the only argument.
#include <string>
#include <vector>

#include "TlkWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::TlkFile current;
    current.entries = {{"Hello <CUSTOM0> and <<you>>"},
                       {"voice", "vo_line", 2.5f},
                       {"hidden", "", 0.0f, 0x8001},
                       {"far", "", 0.0f, 1, 1u << 20},
                       {"{comment}<open"}};
    qeltest::TlkFile old = current;
    old.version = "V2.0";
    const std::vector<std::string> seeds = {qeltest::WriteTlk(current), qeltest::WriteTlk(old)};
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
