// Writes a few key-map inputs into the corpus folder given as the only
// argument: the client language byte, then the settings file and the
// "keymap" table, separated by "\n===\n".
#include "SeedCorpus.h"

namespace {

const std::string kSeparator = "\n===\n";

std::string Seed(char language, const std::string& settings, const std::string& table) {
    return std::string{language} + settings + kSeparator + table;
}

const std::string kTable =
    "2DA V2.0\n\n   Disabled EventType Language0 Language1 ICPC ICPCGUI Repeatable RepeatWait RepeatRate "
    "Scale "
    "ScaleMag ScaleExp\n"
    "Action205 0 0 30 **** 1 0 1 500 20 0 **** ****\n"
    "Action268 0 1 24 25 1 0 0 **** **** 0 **** ****\n"
    "Action280A 0 0 73 73 1 0 0 **** **** 1 1.0 1.0\n"
    "Action280B 0 0 69 69 1 0 0 **** **** 1 1.0 1.0\n"
    "Action281A 1 0 51 51 1 0 0 **** **** 1 1.0 1.0\n"
    "Action281B 0 0 54 54 1 0 0 **** **** 1 1.0 1.0\n";

const std::vector<std::string> kSeeds = {
    Seed(0, "", kTable),
    Seed(1, "[Keymapping]\nAction205=300\nAction280A=\nAction268=-4\n", kTable),
    Seed(7, "[Keymapping]\nAction280A=69\nAction280B=69\nAction999=1\n[Game Options]\nx=1\n",
         "2DA V2.0\n\n Language0\nAction200 99999999999\nAction201 -1\n"),
};

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(kSeeds, ".bin"));
}
