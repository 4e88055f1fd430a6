// Writes a few defaults files into the corpus folder given as argument.
#include "../common/FuzzSeeds.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 1;
    const char* seeds[] = {
        "[Defaults]\nDontMoveCursor=true\nMacShowFPS=0\nATIMagic=0x20\n",
        "; comment\n[Other]\nA=1\n[defaults]\r\n  EnableEMBM = no \r\n",
        "[Defaults]\nKey=value=with=equals\n=novalue\n",
    };
    return qelfuzz::WriteSeeds(argv[1], seeds);
}
