// Writes a small seed corpus of texture files (a kind byte, then the file)
// into the folder given as the only argument.
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::TgaImage tga;
    tga.width = 2;
    tga.height = 2;
    tga.depth = 32;
    tga.pixels = std::string(16, '\x40');
    qeltest::TpcImage tpc;
    tpc.width = 4;
    tpc.height = 4;
    tpc.encoding = 2;
    tpc.mipCount = 2;
    tpc.data = std::string(4 * 4 * 3 + 2 * 2 * 3, '\x11');
    tpc.txi = "mipmap 0\n";
    std::string rle = "\x83q" "\x01" "ab";
    const std::vector<std::string> seeds = {
        std::string(1, '\0') + qeltest::WriteTga(tga),
        std::string(1, '\1') + qeltest::WriteDds(4, 4, 3, 8, 1.0f, std::string(24, 'd')),
        std::string(1, '\2') + qeltest::Write4pc(2, 2, 1.0f, 2, std::string(8, 'p')),
        std::string(1, '\3') + qeltest::WritePlt(2, 2, 0, std::string(8, '\x01')),
        std::string(1, '\3') + qeltest::WritePlt(3, 1, 1, rle),
        std::string(1, '\4') + qeltest::WriteTpc(tpc),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
