// Game-data files through the renderer's bridge to the resource manager
// (the interface's callbacks, as the game installs them) into the renderer:
// the file is served from the folder of a resource manager and asked for by
// the renderer. Input: a kind (a byte, mod 8), then
//   0  a scheme count (a byte, mod 9), that many scheme entries (a byte
//      each) and a layered texture (PLT), which the texture cache takes as
//      a layered texture with the scheme, reads through the bridge, decodes
//      with a four-row palette and uploads into a recording GL table;
//   1  a model, served as the binary model and its vertex file, and read
//      back as model text;
//   2  a texture parameter text;
//   3  a compressed texture (DDS), 4 a 16-bit texture, 5 a TGA image and
//   6  a processed texture (TPC), each built by the texture cache (the
//      compressed one also taken from the bridge directly);
//   7  the same bytes served as lip keys and as a sound set.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/FuzzScratch.h"
#include "../common/FuzzResource.h"
#include "COzmTexture.h"
#include "COzmaraInterface.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResLIP.h"
#include "CResSSF.h"
#include "CResRef.h"
#include "GLDataRecorder.h"
#include "OzmImageRead.h"
#include "OzmResource.h"

namespace {

const char kFolder[] = "fuzz_resource_bridge";
const int kPaletteRows = 4;
const char* const kExtensions[] = {"plt", "mdl", "mdx", "txi", "dds", "4pc", "tga", "tpc"};

void SetUp() {
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("BRIDGEFUZZ", qelfuzz::ScratchFolder(kFolder).c_str());
    g_pQelResMan = new CQelResMan();
    g_pQelResMan->AddResourceDirectory("BRIDGEFUZZ:");
    COzmaraInterface::InstallCallbacks();
    // Rows of 256 colours: row r gives colour c the bytes (c, r * 64, 255 - c, 255).
    // The cache owns the palette it is given and frees it.
    paletteimage = new unsigned char[static_cast<size_t>(kPaletteRows) * 1024];
    for (int r = 0; r < kPaletteRows; ++r) {
        for (int c = 0; c < 256; ++c) {
            unsigned char* p = &paletteimage[static_cast<size_t>(r) * 1024 + static_cast<size_t>(c) * 4];
            p[0] = static_cast<unsigned char>(c);
            p[1] = static_cast<unsigned char>(r * 64);
            p[2] = static_cast<unsigned char>(255 - c);
            p[3] = 255;
        }
    }
    paletteheight = kPaletteRows;
}

// Only the given files are in the folder.
void Place(const std::vector<const char*>& extensions, const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = qelfuzz::ScratchFolder(kFolder);
    std::error_code ignored;
    for (const char* extension : kExtensions) {
        std::filesystem::remove(folder / (std::string("fzres.") + extension), ignored);
    }
    for (const char* extension : extensions) {
        if (!qelfuzz::WriteBytes(folder / (std::string("fzres.") + extension), data, size)) {
            std::abort();
        }
    }
    g_pQelResMan->UpdateResourceDirectory("BRIDGEFUZZ:");
}

void BuildTexture(const int* scheme, int count, bool layered) {
    gltest::Install();
    COzmTexture* handle = OzmTextureGetReference("fzres", nullptr);
    if (layered) {
        OzmTextureSetLayered(handle, nullptr, const_cast<int*>(scheme), count);
    }
    OzmTextureMakeCurrent();
    OzmTextureRelease(handle);
    gltest::Uninstall();
    gltest::Rec() = gltest::Recording{};
}

void Resource(const char* extension) {
    char name[] = "fzres";
    int size = 0;
    void* data = OzmGetResource(name, const_cast<char*>(extension), &size);
    if (data != nullptr) {
        qelfuzz::ReadEvery(data, size < 0 ? static_cast<size_t>(~size) : static_cast<size_t>(size));
        OzmReleaseResource(data, size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) {
        return 0;
    }
    static const bool ready = (SetUp(), true);
    (void)ready;
    const uint8_t* body = data + 1;
    size_t bodySize = size - 1;
    switch (data[0] % 8) {
        case 0: {
            const int count = bodySize > 0 ? body[0] % 9 : 0;
            if (bodySize < 1u + static_cast<size_t>(count)) {
                return 0;
            }
            // Entries past the palette's rows are refused by the decoder.
            int scheme[8] = {};
            for (int i = 0; i < count; ++i) {
                scheme[i] = static_cast<int8_t>(body[1 + i]);
            }
            Place({"plt"}, body + 1 + count, bodySize - 1 - static_cast<size_t>(count));
            BuildTexture(scheme, count, true);
            break;
        }
        case 1: {
            Place({"mdl", "mdx"}, body, bodySize);
            Resource(".mdl");
            Resource(".mdx");
            std::string text;
            COzmaraInterface::ReadModelText(CResRef("fzres"), text);
            break;
        }
        case 2:
            Place({"txi"}, body, bodySize);
            Resource(".txi");
            break;
        case 7: {
            std::string bytes(reinterpret_cast<const char*>(body), bodySize);
            CResLIP* lip = qelfuzz::ServeResource<CResLIP>(bytes);
            qelfuzz::ReadEvery(lip->GetLIPDataPtr(), lip->GetLIPSize());
            qelfuzz::FreeResource(lip);
            CResSSF* sounds = qelfuzz::ServeResource<CResSSF>(bytes);
            qelfuzz::FreeResource(sounds);
            uint32_t strref = 0;
            for (int entry = 0; entry <= CResSSF::kNumEntries + 1; ++entry) {
                CResSSF::GetEntry(bytes.data(), bytes.size(), entry, strref);
            }
            break;
        }
        default: {
            const char* kinds[] = {"dds", "4pc", "tga", "tpc"};
            Place({kinds[data[0] % 8 - 3]}, body, bodySize);
            BuildTexture(nullptr, 0, false);
            if (data[0] % 8 == 3) {
                // Without a GL context the cache asks for no compressed
                // image; the bridge hands one out all the same.
                char name[] = "fzres";
                int w = 0, h = 0, bpp = 0, first = 0;
                float alpha = 0.0f;
                if (unsigned char* image = OzmGetS3TCImage(name, &w, &h, &bpp, &first, &alpha)) {
                    qelfuzz::ReadEvery(image, static_cast<size_t>(first > 0 ? first : 0));
                    OzmReleaseRaster(image, w, h, bpp, first != 0 ? first : 1, 0, 0, false);
                }
            }
            break;
        }
    }
    return 0;
}
