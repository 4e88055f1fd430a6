// Writes a few cursor files into the corpus folder given as argument.
#include <string>
#include <vector>

#include "../common/FuzzSeeds.h"
#include "CurWriter.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 1;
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
    return qelfuzz::WriteSeeds(argv[1], seeds);
}
