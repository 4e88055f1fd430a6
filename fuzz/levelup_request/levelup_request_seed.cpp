// Writes level-up requests the fuzz program's creatures accept: a player
// fighter's fourth level with a rank and a feat, a player Psi user's sixth
// level that learns a power and gives one up, and a companion's first level
// in its second class.
#include <cstdint>
#include <string>

#include "LevelUpFuzzRules.h"
#include "SeedCorpus.h"

namespace {

std::string Dword(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string Word(uint16_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

std::string Bytes(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // Level 3 fighter: class 0, Strength, one rank of skill 0, 7 points
    // kept, feat 8.
    const std::string fighter =
        Bytes({2, 0, 0}) + Dword(1) + Bytes({1}) + Word(7) + Bytes({1}) + Word(8) + Bytes({0, 0});
    // Level 5 Psi user: class 3, one rank of skill 2, 5 points kept, feat
    // 12, power 3 learned and power 1 given up.
    const std::string psi = Bytes({levelupfuzz::kPsiClass | 4, 3}) + Dword(4) + Bytes({1}) + Word(5) +
                            Bytes({1}) + Word(12) + Bytes({1}) + Dword(3) + Bytes({1}) + Dword(1);
    // A level-6 companion fighter with a first scout level: class 1 at
    // total level 7, Dexterity raised.
    const std::string companion = Bytes({levelupfuzz::kCompanion | levelupfuzz::kSecondClass | 5, 1, 1}) +
                                  Dword(0) + Word(0) + Bytes({0, 0, 0});
    return qeltest::WriteSeedCorpus(argc, argv, {{"fighter", fighter}, {"psi", psi}, {"companion", companion}});
}
