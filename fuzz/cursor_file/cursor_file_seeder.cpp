// Writes a few cursor files into the corpus folder given as argument.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CurWriter.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string small = qeltest::WriteCur({{8, 8, 1, 2, 16}});
    const std::string pair = qeltest::WriteCur({{4, 4, 0, 0, 2}, {8, 8, 3, 3, 0}});
    const std::vector<std::string> seeds = {
        small,
        pair,
        qeltest::WriteAni({small, pair}),
        qeltest::AniList("RIFF", "ACON",
                         qeltest::AniChunk("junk", "abc") +
                             qeltest::AniList("LIST", "fram", qeltest::AniChunk("icon", small))),
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(dir + "/seed" + std::to_string(i), std::ios::binary);
        out << seeds[i];
    }
    return 0;
}
