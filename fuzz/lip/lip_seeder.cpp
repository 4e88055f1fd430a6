// Writes a small seed corpus of lip-sync resources into the folder given as
// the only argument.
#include <filesystem>
#include <fstream>
#include <string>

#include "LipLytWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::string seeds[] = {
        qeltest::WriteLip(0.0f, {}),
        qeltest::WriteLip(2.5f, {{0.0f, 1}, {0.5f, 7}, {2.0f, 15}}),
        qeltest::WriteLip(1.0f, {{0.1f, 3}}, 9),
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
