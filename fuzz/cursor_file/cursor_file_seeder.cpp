// Writes a few cursor files into the corpus folder given as argument.
#include <string>
#include <vector>

#include "CurWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    // The same image is used three times below: as a seed by itself, inside the animated cursor,
    // and as the one icon of a RIFF list that follows a 3-byte junk chunk, an odd length that RIFF
    // pads.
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
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
