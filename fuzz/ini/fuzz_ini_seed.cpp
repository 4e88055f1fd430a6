// Writes a few ini files into the corpus folder given as the only argument.
#include <sys/stat.h>

#include <cstdio>
#include <string>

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
    mkdir(argv[1], 0755);
    int index = 0;
    for (const char* seed : kSeeds) {
        std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++) + ".ini";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            return 1;
        }
        std::fputs(seed, f);
        std::fclose(f);
    }
    return 0;
}
