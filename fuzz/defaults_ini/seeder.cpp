// Writes a few defaults files into the corpus folder given as argument.
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2)
        return 1;
    std::filesystem::create_directories(argv[1]);
    const char* seeds[] = {
        "[Defaults]\nDontMoveCursor=true\nMacShowFPS=0\nATIMagic=0x20\n",
        "; comment\n[Other]\nA=1\n[defaults]\r\n  EnableEMBM = no \r\n",
        "[Defaults]\nKey=value=with=equals\n=novalue\n",
    };
    int i = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(i++)) << seed;
    return 0;
}
