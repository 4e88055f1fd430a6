// Writes a small seed corpus of TGA images into the folder given as the only
// argument.
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "SeedCorpus.h"

namespace {

// The id and colour map fields keep their defaults unless the caller sets them. Pixels are not
// checked against the sizes, so run-length packets can be passed as they are.
qeltest::TgaImage Image(uint8_t type, uint16_t width, uint16_t height, uint8_t depth,
                        const std::string& pixels) {
    qeltest::TgaImage image;
    image.type = type;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.pixels = pixels;
    return image;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // Type 1 pixels are indices into a colour map, so this image also needs a map length and entry
    // size.
    qeltest::TgaImage mapped = Image(1, 2, 2, 8, "\x01\x02\x03\x04");
    mapped.id = "seed";
    mapped.mapLength = 4;
    mapped.mapBits = 24;
    // Types 9 and 10 are run-length coded: \x82 repeats one pixel three times and \x00 introduces
    // a single one, filling width 4. The explicit lengths keep zero bytes inside the strings.
    const std::vector<std::string> seeds = {
        qeltest::WriteTga(Image(2, 2, 1, 24, "\x01\x02\x03\x04\x05\x06")),
        qeltest::WriteTga(Image(2, 1, 1, 32, "\x01\x02\x03\x04")),
        qeltest::WriteTga(Image(3, 2, 2, 8, "abcd")),
        qeltest::WriteTga(mapped),
        qeltest::WriteTga(Image(10, 4, 1, 24, std::string("\x82\x0a\x14\x1e\x00\x01\x02\x03", 8))),
        qeltest::WriteTga(Image(10, 2, 1, 32, std::string("\x01\x01\x02\x03\x04\x05\x06\x07\x08", 9))),
        qeltest::WriteTga(Image(9, 5, 1, 8, std::string("\x83\x07\x00\x09", 4))),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
