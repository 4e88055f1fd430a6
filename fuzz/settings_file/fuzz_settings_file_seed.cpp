// Writes a few settings files into the corpus folder given as the only argument.
#include "SeedCorpus.h"

namespace {

const std::vector<std::string> kSeeds = {
    "[Game Options]\nDifficulty Level=3\n",
    "[Game Options]\nUse Small Fonts=2\nMouse Sensitivity=250\nKeyboard Camera DPS=12.5\nEnableCheats=1\n"
    "[Graphics Options]\nShadows=\nAllowSoftShadows=1\nTexture Quality=9\nV-Sync=0\n"
    "[Sound Options]\nMusic Volume=300\n[Movies Shown]\nMovie 0=255\nMovie10=-1\n",
    "[Autopause Options]\r\nParty Killed=0\r\nEnemy Sighted=7\r\n[Game Options]\r\n"
    "Difficulty Level=99999999999999999999\r\nKeyboard Camera Acceleration=nan\r\nAppearanceType=-1\r\n",
};

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(kSeeds, ".ini"));
}
