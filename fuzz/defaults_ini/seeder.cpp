// Writes a few defaults files into the corpus folder given as argument.
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        "[Defaults]\nDontMoveCursor=true\nMacShowFPS=0\nATIMagic=0x20\n",
        "; comment\n[Other]\nA=1\n[defaults]\r\n  EnableEMBM = no \r\n",
        "[Defaults]\nKey=value=with=equals\n=novalue\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
