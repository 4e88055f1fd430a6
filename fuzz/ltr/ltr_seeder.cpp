// Writes a small seed corpus of letter tables into the folder given as the
// only argument.
#include <filesystem>
#include <fstream>
#include <string>

#include "LtrWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::string seeds[] = {
        qeltest::WriteLtr(qeltest::MakeEvenLtr(4)),
        qeltest::WriteLtr(qeltest::MakeSingleLetterLtr(3, 1)),
        qeltest::WriteLtr(qeltest::MakeEvenLtr(2), 1),
    };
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
