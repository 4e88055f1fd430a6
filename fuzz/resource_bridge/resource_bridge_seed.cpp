// Writes one input of each kind of fuzz_resource_bridge into the corpus
// folder given as the argument, with the project's writers: layered textures
// with schemes naming every palette row, one past them and none; a binary
// model; a texture parameter text; a compressed, a 16-bit, a TGA and a
// processed texture; lip keys and a sound set.
#include <cstdint>
#include <string>
#include <vector>

#include "CResSSF.h"
#include "ImageWriter.h"
#include "LipLytWriter.h"
#include "ModelWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Layered(const std::vector<uint8_t>& scheme, const std::string& file) {
    std::string seed{'\0', static_cast<char>(scheme.size())};
    seed.append(scheme.begin(), scheme.end());
    return seed + file;
}

std::string Kind(int kind, const std::string& file) {
    return std::string(1, static_cast<char>(kind)) + file;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // Two bytes a pixel: the colour, then the layer.
    const std::string pixels = std::string("\x10\x00\x20\x01\x30\x02\x40\x03", 8);
    const std::string plain = qeltest::WritePlt(2, 2, 0, pixels);
    const std::string big = qeltest::WritePlt(16, 8, 0, std::string(16 * 8 * 2, '\x01'));
    qeltest::ModelWriter model("fzres");
    qeltest::TgaImage tga;
    tga.width = 2;
    tga.height = 2;
    tga.pixels = std::string(12, '\x7f');
    qeltest::TpcImage tpc;
    tpc.width = 4;
    tpc.height = 4;
    tpc.encoding = 4;
    tpc.data = std::string(64, '\x20');
    tpc.txi = "mipmap 0\n";
    uint32_t entries[CResSSF::kNumEntries];
    for (int i = 0; i < CResSSF::kNumEntries; ++i) {
        entries[i] = i % 3 == 0 ? CResSSF::kNoEntry : static_cast<uint32_t>(100 + i);
    }
    const std::vector<uint8_t> sounds = CResSSF::Write(entries);
    const std::vector<std::string> seeds = {
        Layered({0, 1, 2, 3}, plain),
        Layered({3, 2}, plain),
        Layered({0, 1, 2, 4}, plain),
        Layered({}, plain),
        Layered({1, 1, 1, 1, 1, 1, 1, 1}, big),
        Kind(1, model.ModelFile()),
        Kind(2, "mipmap 0\nfilter 1\nbumpmaptexture fzbump\n"),
        Kind(3, qeltest::WriteDds(4, 4, 4, 8, 1.0f, std::string(8, '\x55'))),
        Kind(4, qeltest::Write4pc(2, 2, 1.0f, 0, std::string(8, '\x33'))),
        Kind(5, qeltest::WriteTga(tga)),
        Kind(6, qeltest::WriteTpc(tpc)),
        Kind(7, qeltest::WriteLip(1.5f, {{0.0f, 1}, {0.5f, 4}, {1.0f, 0}})),
        Kind(7, std::string(sounds.begin(), sounds.end())),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
