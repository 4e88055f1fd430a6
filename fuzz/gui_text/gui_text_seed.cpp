// Writes a small seed corpus of GUI texts with their fonts into the folder
// given as the only argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

// Mirrors the order in which the fuzzer takes its input apart. Sizes go low byte first: 300 is
// 0x012C and becomes 0x2C, 0x01.
std::string Seed(int width, int height, int alignment, const std::string& text, const std::string& font) {
    std::string seed;
    seed += static_cast<char>(width & 0xFF);
    seed += static_cast<char>(width >> 8);
    seed += static_cast<char>(height & 0xFF);
    seed += static_cast<char>(height >> 8);
    seed += static_cast<char>(alignment);
    seed += text;
    // The fuzzer splits at the first zero byte, so a text containing one would lose its tail to
    // the font.
    seed += '\0';
    seed += font;
    return seed;
}

// Lays the characters out in 16 columns, with rows going down from 1.0. Character 17 is in column
// 1 of row 1: upper left 0.0625, 0.9375 and lower right 0.125, 0.875.
std::string Font(int chars) {
    std::string text = "numchars " + std::to_string(chars) +
                       "\nfontheight 0.16\ntexturewidth 2.56\nspacingR 0.01\nspacingB 0.02\nupperleftcoords " +
                       std::to_string(chars) + "\n";
    for (int c = 0; c < chars; ++c)
        text += std::to_string((c % 16) / 16.0) + " " + std::to_string(1.0 - (c / 16) / 16.0) + " 0\n";
    text += "lowerrightcoords " + std::to_string(chars) + "\n";
    for (int c = 0; c < chars; ++c)
        text += std::to_string((c % 16 + 1) / 16.0) + " " + std::to_string(1.0 - (c / 16 + 1) / 16.0) + " 0\n";
    return text;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // The last two fonts stop at 64 and 2 characters, so their texts use codes, such as 0xC8 and
    // 'a', that have no coordinates.
    const std::vector<std::string> seeds = {
        Seed(200, 100, 9, "Hello there, well-met traveller\n\nfarewell", Font(256)),
        Seed(40, 30, 36, "overlongwordwithoutanybreak a-b 1-2", Font(256)),
        Seed(300, 50, 18, "\x10 press \x11 to go\xC8\xFF", Font(64)),
        Seed(1, 1, 33, "a\n\n\n", Font(2)),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
