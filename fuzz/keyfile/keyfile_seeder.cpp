// Writes a seed corpus of key files and data archives (each behind the
// fuzz target's selector byte) into the folder given as the only argument.
#include <filesystem>
#include <fstream>
#include <string>

#include "KeyFileWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    qeltest::KeyFileContents keys;
    keys.archives = {{"data\\x.qif", 64, 2}, {"data\\missing.qif", 0, 1}};
    keys.keys = {{"one", 3, qeltest::KeyId(0, 0)},
                 {"Two", 2002, qeltest::KeyId(0, 1)},
                 {"three", 3, qeltest::KeyId(1, 0)},
                 {"one", 3, qeltest::KeyId(0, 1)}};
    const std::string seeds[] = {
        std::string(1, '\0') + qeltest::WriteKeyFile(keys),
        std::string(1, '\0') + qeltest::WriteKeyFile({{}, {{"only", 3, 0}}}),
        std::string(1, '\1') + qeltest::WriteQiffFile({{"abc", 3}, {"", 4}, {"0123456789", 2002}}),
        std::string(1, '\1') + qeltest::WriteQiffFile({{"x", 0}}),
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
