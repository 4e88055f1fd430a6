// Texture upload of records whose sizes come from texture files (image
// sizes, bytes per texel, tiles, mip counts, compressed sizes, parameter
// text). The record holds as many bytes as the texture cache keeps for
// such an image; a GL table that reads every byte each upload would hand
// to the GL stands in for the driver, so a read past the image shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../common/FuzzResource.h"
#include "COzmTextureBasic.h"
#include "GLRender.h"
#include "OzmGL.h"
#include "OzmGLData.h"
#include "OzmGLExt.h"
#include "OzmNormalMap.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Bytes one source texel takes. The packed type is tested first because it holds a whole texel in
// two bytes whatever the format: GL_RGBA gives 2 with it and 4 otherwise.
size_t Texel(unsigned format, unsigned type) {
    if (type == GL_UNSIGNED_SHORT_4_4_4_4)
        return 2;
    switch (format) {
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    default:
        return 1;
    }
}

// Must run after the table is cleared, since it fills only the upload entries. Each entry widens
// the width to size_t before multiplying, so the product is not computed in int.
void InstallReadingTable() {
    OzmGlDataApi& d = g_OzmGlData;
    d.TexImage2D = [](unsigned, int, int, int w, int h, int, unsigned f, unsigned t, const void* p) {
        qelfuzz::ReadEvery(p, static_cast<size_t>(w) * h * Texel(f, t));
    };
    d.TexSubImage2D = [](unsigned, int, int, int, int w, int h, unsigned f, unsigned t, const void* p) {
        qelfuzz::ReadEvery(p, static_cast<size_t>(w) * h * Texel(f, t));
    };
    d.TexImage3D = [](unsigned, int, int, int w, int h, int depth, int, unsigned f, unsigned t,
                      const void* p) {
        qelfuzz::ReadEvery(p, static_cast<size_t>(w) * h * depth * Texel(f, t));
    };
    d.TexSubImage3D = [](unsigned, int, int, int, int, int w, int h, int depth, unsigned f, unsigned t,
                         const void* p) {
        qelfuzz::ReadEvery(p, static_cast<size_t>(w) * h * depth * Texel(f, t));
    };
    // Compressed blocks have no size per texel, so the size argument alone gives the length.
    d.CompressedTexImage2DARB = [](unsigned, int, unsigned, int, int, int, int size, const void* p) {
        qelfuzz::ReadEvery(p, static_cast<size_t>(size));
    };
    d.Build2DMipmaps = [](unsigned, int, int w, int h, unsigned f, unsigned t, const void* p) {
        qelfuzz::ReadEvery(p, static_cast<size_t>(w) * h * Texel(f, t));
        return 0;
    };
}

// Sums uncompressed levels, halving each side but never below one. A count of zero or less still
// gives the base level. For 4 by 4 at 3 bytes and three levels: 48 + 12 + 3 = 63.
uint64_t PlainChain(int w, int h, int bpp, int count) {
    uint64_t total = 0;
    for (int level = 0; level < std::max(count, 1); ++level) {
        total += static_cast<uint64_t>(w) * h * bpp;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return total;
}

// Sums the block-compressed levels of a square tile down to side one, rounding each side up to
// whole blocks of 4 texels. Side 8 with bpp 3 gives 32 + 8 + 8 + 8 = 56.
uint64_t TileChain(int side, int bpp) {
    uint64_t total = 0;
    for (;; side /= 2) {
        total += ((static_cast<uint64_t>(side) + 3) / 4) * ((static_cast<uint64_t>(side) + 3) / 4) * (bpp == 4 ? 16 : 8);
        if (side <= 1)
            break;
    }
    return total;
}

// Bytes the cache holds for an image of these sizes.
uint64_t Held(const COzmTextureBasic& t) {
    // Negative sizes count as zero here, which makes the plain size zero, while a depth of zero
    // still counts as one layer.
    const int w = std::max(t.m_nWidth, 0), h = std::max(t.m_nHeight, 0), bpp = std::max(t.m_nBPP, 0);
    uint64_t held = static_cast<uint64_t>(w) * h * bpp * std::max(t.m_nDepth, 1);
    if (t.m_nCompressedSize > 0) {
        // The compressed size replaces the plain one instead of being compared with it, as the
        // plain size would be larger and hide a read past the blocks.
        held = std::max<uint64_t>(t.m_nCompressedSize,
                                  OzmTextureCompressedChainSize(t.m_nCompressedSize, w, h, bpp, t.m_nMipCount));
        // The tests keep the divisors positive and leave out tiles less than one texel wide. Each
        // tile has its own chain: width 8 in 2 by 2 tiles with bpp 3 gives 4 * (8 + 8 + 8) = 96.
        if (t.m_nNumX > 0 && t.m_nNumY > 0 && w / t.m_nNumX > 0)
            held = std::max(held, TileChain(w / t.m_nNumX, bpp) * t.m_nNumX * t.m_nNumY);
    } else if (t.m_bProcessed) {
        // The six faces are stacked in one image, so each has a sixth of the height and its own
        // chain: 4 by 24 at 4 bytes with three levels gives 6 * (64 + 16 + 4) = 504.
        const int faces = t.m_bCube ? 6 : 1;
        held = std::max(held, PlainChain(w, h / faces, bpp, t.m_nMipCount) * faces);
    }
    return held;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 14)
        return 0;
    g_OzmGl = OzmGlApi{};
    g_OzmGlData = OzmGlDataApi{};
    InstallReadingTable();
    // As detection installs it in the running game.
    g_pOzmNormalMapUploader = GLRender::ConvertHeightFieldAndLoadNormalMapTexture;
    GLRender::existingextensions = data[11] & 0x20 ? 0x7B7EC177u : 0;
    OzmResetCapabilityQueries();
    COzmTextureBasic t("fuzzupload", "fuzzupload");
    const int kind = data[0] & 3;
    t.m_nWidth = data[1];
    t.m_nHeight = data[2];
    t.m_nBPP = data[3] & 7;
    // The signed casts let tile counts, mip count, compressed size and tile index go negative: a
    // byte of 0xFF gives -1.
    t.m_nNumX = static_cast<int8_t>(data[4]);
    t.m_nNumY = static_cast<int8_t>(data[5]);
    t.m_nDepth = data[6] & 7;
    t.m_nMipCount = static_cast<int8_t>(data[7]);
    t.m_nCompressedSize = static_cast<int16_t>(data[8] | data[9] << 8);
    t.m_eFormat = static_cast<Ozmara::OzmaraTextureFormats>(data[10] % 9);
    t.m_bMipMap = data[11] & 1;
    t.m_bFilter = data[11] & 2;
    t.m_nBumpMapKind = data[11] >> 3 & 3;
    // Kinds 1 and 3 are processed, 2 and 3 are cubes. Held reads both flags, so they are set
    // before it runs, and they agree with the call chosen in the switch.
    t.m_bProcessed = kind == 1 || kind == 3;
    t.m_bCube = kind >= 2;
    t.m_nClamp = data[13] & 3;
    const int tile = static_cast<int8_t>(data[12]);
    const bool update = data[11] & 4;
    const uint64_t held = Held(t);
    // Inputs with nothing to hold or more than 4 MiB are dropped before the allocation.
    if (held == 0 || held > (4u << 20))
        return 0;
    // The array is exactly held bytes long, so the first byte past the image is already outside
    // it.
    t.m_pImage = new unsigned char[held];
    const uint8_t* pattern = data + 14;
    const size_t patternSize = size - 14;
    // The bytes after the header repeat until the image is full. Without them the index itself is
    // used, which also avoids a remainder by zero.
    for (uint64_t i = 0; i < held; ++i)
        t.m_pImage[i] = patternSize != 0 ? pattern[i % patternSize] : static_cast<unsigned char>(i);
    switch (kind) {
    case 0:
        GLRender::CreateTexture(&t, update, tile);
        break;
    case 1:
        GLRender::CreateProcessedTexture(&t, update, tile);
        break;
    case 2:
        GLRender::CreateCubeTexture(&t, update, tile);
        break;
    default:
        GLRender::CreateProcessedCubeTexture(&t, update, tile);
        break;
    }
    // The reading entries are gone before t is destroyed on return.
    g_OzmGlData = OzmGlDataApi{};
    return 0;
}
