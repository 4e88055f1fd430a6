// Writes a small seed corpus of talk-table files into the folder given as
// the only argument.
#include <filesystem>
#include <fstream>
#include <string>

#include "TlkWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    qeltest::TlkFile current;
    current.entries = {{"Hello <CUSTOM0> and <<you>>"},
                       {"voice", "vo_line", 2.5f},
                       {"hidden", "", 0.0f, 0x8001},
                       {"far", "", 0.0f, 1, 1u << 20},
                       {"{comment}<open"}};
    qeltest::TlkFile old = current;
    old.version = "V2.0";
    const std::string seeds[] = {qeltest::WriteTlk(current), qeltest::WriteTlk(old)};
    int n = 0;
    for (const std::string& seed : seeds) {
        std::ofstream out(folder / ("seed" + std::to_string(n++)), std::ios::binary);
        out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
        if (!out) {
            return 1;
        }
    }
    return 0;
}
