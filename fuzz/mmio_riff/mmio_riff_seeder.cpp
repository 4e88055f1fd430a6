// Writes a few small wave files into the corpus folder given as argument.
#include "SeedCorpus.h"
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Lowest byte first, as RIFF stores its sizes: 4 becomes 04 00 00 00.
std::string DWord(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return s;
}

std::string Riff(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::string body = "WAVE";
    for (const auto& c : chunks) {
        body += c.first + DWord(static_cast<uint32_t>(c.second.size())) + c.second;
        // Chunks start on even offsets. The pad byte is not counted in the chunk's own size, so
        // "xyz" is stored with size 3 but takes 12 bytes with its header.
        if (c.second.size() & 1) {
            body += '\0';
        }
    }
    // The outer size does count pads, plus "WAVE": 4 + 24 + 16 = 44 for the first seed.
    return "RIFF" + DWord(static_cast<uint32_t>(body.size())) + body;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // The explicit length keeps the zero bytes; without it the string would end after one byte.
    const std::string fmt =
        std::string("\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00", 16);
    const std::vector<std::string> seeds = {
        Riff({{"fmt ", fmt}, {"data", std::string(8, '\x10')}}),
        Riff({{"LIST", "INFOabc"}, {"fmt ", fmt}, {"data", "xyz"}}),
        Riff({{"fmt ", fmt}, {"fact", DWord(4)}, {"data", std::string(4, '\0')}}),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".wav"));
}
