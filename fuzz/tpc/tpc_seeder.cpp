// Writes a small seed corpus of TPC textures into the folder given as the
// only argument.
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "SeedCorpus.h"

namespace {

// dataSize is only the size stated in the image, while dataBytes sets how much data it carries, so
// the two can differ.
std::string Texture(uint32_t dataSize, uint16_t width, uint16_t height, uint8_t encoding, uint8_t mips,
                    size_t dataBytes) {
    qeltest::TpcImage image;
    image.dataSize = dataSize;
    image.attrib = 1.0f;
    image.width = width;
    image.height = height;
    image.encoding = encoding;
    image.mipCount = mips;
    image.data = std::string(dataBytes, '\x33');
    image.txi = "mipmap 0\n";
    return qeltest::WriteTpc(image);
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // The data covers whole mip chains: 64 + 16 + 4 = 84, 16 + 4 = 20, and 64 + 16 + 16 = 96 in
    // blocks. The last holds six faces at two levels of 8 bytes each.
    const std::vector<std::string> seeds = {
        Texture(0, 4, 4, 4, 3, 84),
        Texture(0, 8, 2, 1, 2, 20),
        Texture(64, 8, 8, 4, 3, 96),
        Texture(8, 4, 24, 2, 2, 6 * 8 + 6 * 8),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
