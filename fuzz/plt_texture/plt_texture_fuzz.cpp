// A layered texture (PLT) from the game data into the texture cache. Input:
// a scheme count (a byte), that many scheme entries (a byte each), then the
// PLT file, which the override folder of a resource manager serves. The
// renderer's resource callbacks are the game's (the interface's bridge to
// the resource manager); the texture cache takes the texture as a layered
// one with the scheme, reads the file through the bridge, decodes it with a
// four-row palette and uploads it into a recording GL table.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzScratch.h"
#include "COzmTexture.h"
#include "COzmaraInterface.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "GLDataRecorder.h"

namespace {

const char kFolder[] = "fuzz_plt_texture";
const int kPaletteRows = 4;

void SetUp() {
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("PLTFUZZ", qelfuzz::ScratchFolder(kFolder).c_str());
    g_pQelResMan = new CQelResMan();
    g_pQelResMan->AddResourceDirectory("PLTFUZZ:");
    COzmaraInterface::InstallCallbacks();
    // Rows of 256 colours: row r gives colour c the bytes (c, r * 64, 255 - c, 255).
    static std::vector<unsigned char> palette(static_cast<size_t>(kPaletteRows) * 1024);
    for (int r = 0; r < kPaletteRows; ++r) {
        for (int c = 0; c < 256; ++c) {
            unsigned char* p = &palette[static_cast<size_t>(r) * 1024 + static_cast<size_t>(c) * 4];
            p[0] = static_cast<unsigned char>(c);
            p[1] = static_cast<unsigned char>(r * 64);
            p[2] = static_cast<unsigned char>(255 - c);
            p[3] = 255;
        }
    }
    // The cache owns the palette it is given and frees it.
    paletteimage = new unsigned char[palette.size()];
    std::copy(palette.begin(), palette.end(), paletteimage);
    paletteheight = kPaletteRows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) {
        return 0;
    }
    static const bool ready = (SetUp(), true);
    (void)ready;
    const int count = data[0] % 9;
    if (size < 1u + static_cast<size_t>(count)) {
        return 0;
    }
    // Entries past the palette's rows (a byte's worth) are refused by the decoder.
    int scheme[8] = {};
    for (int i = 0; i < count; ++i) {
        scheme[i] = static_cast<int8_t>(data[1 + i]);
    }
    const uint8_t* file = data + 1 + count;
    const size_t fileSize = size - 1 - static_cast<size_t>(count);
    if (!qelfuzz::WriteBytes(qelfuzz::ScratchFolder(kFolder) / "fzlayer.plt", file, fileSize)) {
        std::abort();
    }
    g_pQelResMan->UpdateResourceDirectory("PLTFUZZ:");
    gltest::Install();
    COzmTexture* handle = OzmTextureGetReference("fzlayer", nullptr);
    OzmTextureSetLayered(handle, nullptr, scheme, count);
    OzmTextureMakeCurrent();
    OzmTextureRelease(handle);
    gltest::Uninstall();
    gltest::Rec() = gltest::Recording{};
    return 0;
}
