// Writes the seed corpus of fuzz_debug_prerequisites into the folder given
// as the argument: power and feat tables with chains, a chain that comes
// back to itself and rows out of range, in the text and binary forms.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "TwoDAWriter.h"

namespace {

// Power 3 needs 2, which needs 1 and 0; power 4 and 5 need each other.
qeltest::TwoDATable Powers() {
    return qeltest::NumberedTable({"Label", "Name", "UserType", "Prerequisites"},
                                  {{"a", "10", "1", "****"},
                                   {"b", "11", "1", "****"},
                                   {"c", "12", "1", "_0_1"},
                                   {"d", "13", "1", "2"},
                                   {"e", "14", "1", "5"},
                                   {"f", "15", "2", "4_99_x"}});
}

// Feat 3 needs 2 and 1, 2 needs 0; feats 4 and 5 need each other.
qeltest::TwoDATable Feats() {
    return qeltest::NumberedTable({"Name", "PrereqFeat1", "PrereqFeat2"}, {{"100", "****", "****"},
                                                                           {"101", "****", "****"},
                                                                           {"102", "0", "****"},
                                                                           {"103", "2", "1"},
                                                                           {"104", "5", "****"},
                                                                           {"105", "4", "65535"}});
}

std::string Seed(uint8_t power, uint8_t feat, const std::string& powers, const std::string& feats) {
    return std::string{char(power), char(feat)} + powers + "\n===\n" + feats;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::string powers = qeltest::WriteTwoDAText(Powers());
    const std::string feats = qeltest::WriteTwoDAText(Feats());
    const std::string powersBinary = qeltest::WriteTwoDABinary(Powers());
    const std::string featsBinary = qeltest::WriteTwoDABinary(Feats());
    const std::vector<std::string> seeds = {
        Seed(3, 3, powers, feats),
        Seed(4, 5, powers, feats),
        Seed(5, 4, powersBinary, featsBinary),
        Seed(200, 255, powers, featsBinary),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
