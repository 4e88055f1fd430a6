// Writes a few ini files into the corpus folder given as the only argument.
#include "../common/FuzzSeeds.h"

namespace {

const char* const kSeeds[] = {
    "; aliases\n[Alias]\nOVERRIDE=mods\\over\nMODULES=.\\modules\nLIPS=\n",
    "[Game Options]\r\nDifficulty=2\r\n[Sound Options]\rVolume=80\r\n\n[Alias]\nSAVES=x",
    "top=1\n[Alias\nHD0 = .\\\n[]\n=\n[Alias]]\nCD0=d:\\\n",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 1;
    }
    return qelfuzz::WriteSeeds(argv[1], kSeeds, ".ini");
}
