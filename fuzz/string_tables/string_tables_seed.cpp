// Seeds for the supplementary string files: a plain English block, a file
// with a byte-order mark, accents, escaped line feeds and CRLF line ends,
// a line longer than the reader's buffer, and a lead byte at the end.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    std::string english;
    for (int i = 0; i < 11; ++i)
        english += "String " + std::to_string(i) + "\n";
    const std::vector<std::string> seeds = {
        english,
        english + english,
        "\xEF\xBB\xBFQualit\xC3\xA9 des textures\r\nUne ligne\\ndeux lignes\r\n",
        std::string(700, 'x') + "\nshort\n",
        std::string("ends in a lead byte \xC3"),
        std::string("nul\0inside\n\xC3\n", 13),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".txt"));
}
