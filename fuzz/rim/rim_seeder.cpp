// Writes a seed corpus of resource images into the folder given as the only
// argument.
#include <filesystem>
#include <fstream>
#include <string>

#include "RimWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::string seeds[] = {
        qeltest::WriteRimFile({{"a", 2002, "alpha"}, {"B", 3, "beta"}}),
        qeltest::WriteRimFile({{"a", 2002, "first"}, {"a", 2002, "second"}, {"c", 3, "c", 0}}, 20),
        qeltest::WriteRimFile({{"sixteencharacter", 3007, std::string(300, 'x')}}),
    };
    int n = 0;
    for (const std::string& seed : seeds) {
        std::ofstream(folder / ("seed" + std::to_string(n++)), std::ios::binary) << seed;
    }
    return 0;
}
