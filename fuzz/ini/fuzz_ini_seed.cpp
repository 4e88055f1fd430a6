// Writes a few ini files into the corpus folder given as the only argument.
#include "SeedCorpus.h"

namespace {

const std::vector<std::string> kSeeds = {
    "; aliases\n[Alias]\nOVERRIDE=mods\\over\nMODULES=.\\modules\nLIPS=\n",
    "[Game Options]\r\nDifficulty=2\r\n[Sound Options]\rVolume=80\r\n\n[Alias]\nSAVES=x",
    "top=1\n[Alias\nHD0 = .\\\n[]\n=\n[Alias]]\nCD0=d:\\\n",
};

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(kSeeds, ".ini"));
}
