// Texture upload: the texture cache binds a GL name per tile and hands the
// record here, which turns its image into GL levels. Every size the record
// gives is checked against what it holds before a byte is read; a record
// that fails is refused and draws as the null texture.
#include <memory>

#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "GLRender.h"
#include "GLTextureUpload.h"
#include "OzmGLData.h"
#include "OzmGLExt.h"
#include "OzmImage.h"
#include "OzmNormalMap.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

struct Freed {
    void operator()(unsigned char* p) const { delete[] p; }
};
using Buffer = std::unique_ptr<unsigned char[], Freed>;

// Wrap modes from the clamp bits and filters from the filter flag, on a 2D
// texture (repeat or clamp) or a cube map (edge clamps on S, T and R).
void SetParameters(COzmTexture* texture, unsigned target, bool cube) {
    const int filter = texture->GetFilter() ? 1 : 0;
    const int mag = GL_NEAREST + filter;
    const int min = texture->GetMipMap() ? GL_NEAREST_MIPMAP_NEAREST + 3 * filter : mag;
    if (cube) {
        GLTexParameter(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLTexParameter(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLTexParameter(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    } else {
        const int clamp = texture->GetClamp();
        GLTexParameter(target, GL_TEXTURE_WRAP_S, clamp & 1 ? GL_CLAMP : GL_REPEAT);
        GLTexParameter(target, GL_TEXTURE_WRAP_T, clamp & 2 ? GL_CLAMP : GL_REPEAT);
    }
    GLTexParameter(target, GL_TEXTURE_MAG_FILTER, mag);
    GLTexParameter(target, GL_TEXTURE_MIN_FILTER, min);
}

void Compressed(unsigned target, int level, const GLImageShape& s, int w, int h, uint64_t size, const void* data) {
    if (g_OzmGlData.CompressedTexImage2DARB != nullptr)
        g_OzmGlData.CompressedTexImage2DARB(target, level, s.format, w, h, 0, static_cast<int>(size), data);
}

// The halved S3TC levels after level 0 (w x h, level0 bytes), read one after
// another from data while they lie inside held bytes. A chain cut short by
// the image ends at its last level, so the texture stays complete.
void CompressedChain(unsigned target, const GLImageShape& s, int w, int h, const unsigned char* data,
                     uint64_t level0, uint64_t held) {
    uint64_t offset = level0;
    int level = 1;
    while (((w | h) >> 1) != 0) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        const uint64_t size = GLS3TCLevelSize(w, h, s.bpp);
        if (offset + size > held) {
            GLTexParameter(target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL,
                           level - 1);
            return;
        }
        Compressed(target, level, s, w, h, size, data + offset);
        offset += size;
        ++level;
    }
}

// Bytes a compressed image holds: its first level and the stored levels
// after it (all six faces of a cube), as the cache counts them.
uint64_t CompressedHeld(const GLImageShape& s) {
    const int chain = OzmTextureCompressedChainSize(s.compressedSize, s.width, s.height, s.bpp, s.mipCount);
    return chain > s.compressedSize ? static_cast<uint64_t>(chain) : static_cast<uint64_t>(s.compressedSize);
}

// Levels a chain from w x h down to 1 x 1 has.
int FullChainLevels(int w, int h) {
    int levels = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++levels;
    }
    return levels;
}

// Tile t of a tiled image as a copy, or null when the image is one tile.
Buffer TileCopy(const GLImageShape& s, int tile, int faceHeight, unsigned char* face) {
    if (s.tiles <= 1)
        return nullptr;
    const int th = faceHeight / s.numY;
    return Buffer(ImageGetSubImage(face, s.width, faceHeight, s.bpp, (tile % s.numX) * s.tileW, (tile / s.numX) * th,
                                   s.tileW, th));
}

// A bump map is built from its texels: an image of compressed blocks has
// none, and is refused whether or not bump maps are drawn.
void UploadBumpMap(COzmTexture* texture, unsigned char* heights, int w, int h, int bpp, bool compressed) {
    if (compressed) {
        GLRefuseTexture(texture);
        return;
    }
    if (!OzmBumpMapAvailable())
        return;
    // A normal map is read as texels of four bytes; an image of fewer holds
    // less than that read would take.
    if (texture->IsNormalMap() && bpp != 4) {
        GLRefuseTexture(texture);
        return;
    }
    BuildTextureNormalMap(heights, texture->GetBumpMapScaling(), w, h, bpp, 0, texture->IsNormalMap());
}

}  // namespace

void GLRender::CreateTexture(COzmTexture* texture, bool update, int tile) {
    GLImageShape s;
    // Tiles of a 3D image would be read at the whole image's depth.
    if (!GLReadImageShape(texture, tile, s) || (s.tiles > 1 && s.depth > 0)) {
        GLRefuseTexture(texture);
        return;
    }
    GLUnpackTightly();
    int w = s.tileW, h = s.tileH;
    Buffer copy;
    if (s.compressedSize == 0) {
        copy = TileCopy(s, tile, s.height, s.image);
        if (s.tiles > 1 && copy == nullptr) {
            GLRefuseTexture(texture);
            return;
        }
    }
    unsigned char* data = copy != nullptr ? copy.get() : s.image;
    if (texture->IsBumpMap()) {
        UploadBumpMap(texture, data, w, h, s.bpp, s.compressedSize != 0);
        return;
    }
    if (s.compressedSize == 0) {
        const GLPixelTransfer t = GLPlainTransfer(s.bpp);
        if (texture->GetMipMap()) {
            if (OzmSGIMipmapAvailable()) {
                GLTexParameter(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 1);
                GLUploadLevel(GL_TEXTURE_2D, 0, t, w, h, data, false);
            } else if (s.bpp == 2 || update) {
                OzmBuild2DMipMaps(w, h, s.bpp, data, update);
            } else if (g_OzmGlData.Build2DMipmaps != nullptr) {
                g_OzmGlData.Build2DMipmaps(GL_TEXTURE_2D, t.components, w, h, t.format, t.type, data);
            }
        } else if (s.depth == 0) {
            GLUploadLevel(GL_TEXTURE_2D, 0, t, w, h, data, update);
        } else if (update) {
            if (g_OzmGlData.TexSubImage3D != nullptr)
                g_OzmGlData.TexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, w, h, s.depth, t.format, t.type, data);
        } else if (g_OzmGlData.TexImage3D != nullptr) {
            g_OzmGlData.TexImage3D(GL_TEXTURE_3D, 0, t.components, w, h, s.depth, 0, t.format, t.type, data);
        }
    } else {
        // Level 0 is the whole image; its stored size must be the one its
        // dimensions give.
        const uint64_t level0 = GLS3TCLevelSize(s.width, s.height, s.bpp);
        if (level0 != static_cast<uint64_t>(s.compressedSize)) {
            GLRefuseTexture(texture);
            return;
        }
        Compressed(GL_TEXTURE_2D, 0, s, s.width, s.height, level0, s.image);
        if (texture->GetMipMap())
            CompressedChain(GL_TEXTURE_2D, s, s.width, s.height, s.image, level0, CompressedHeld(s));
    }
    SetParameters(texture, s.depth > 0 && s.compressedSize == 0 && !texture->GetMipMap() ? GL_TEXTURE_3D
                                                                                          : GL_TEXTURE_2D,
                  false);
}

void GLRender::CreateProcessedTexture(COzmTexture* texture, bool update, int tile) {
    GLImageShape s;
    if (!GLReadImageShape(texture, tile, s)) {
        GLRefuseTexture(texture);
        return;
    }
    GLUnpackTightly();
    const int w = s.tileW, h = s.tileH;
    // A tile's whole S3TC chain, as the tiles are laid out one after another.
    uint64_t tileChain = 0;
    for (int side = w;; side /= 2) {
        tileChain += GLS3TCLevelSize(side, side, s.bpp);
        if (side <= 1)
            break;
    }
    unsigned char* data = s.image + (s.tiles > 1 ? tileChain * static_cast<uint64_t>(tile) : 0);
    const bool bump = texture->IsBumpMap();
    if (bump && s.bpp == 1) {
        if (s.tiles > 1 && tileChain * (tile + 1) > static_cast<uint64_t>(s.width) * s.height) {
            GLRefuseTexture(texture);
            return;
        }
        UploadBumpMap(texture, data, w, h, 1, false);
        return;
    }
    const bool mip = texture->GetMipMap();
    if (s.compressedSize == 0) {
        const GLPixelTransfer t = GLPlainTransfer(s.bpp);
        // A stored chain longer than the one down to 1 x 1 describes no image.
        if (mip && s.mipCount > FullChainLevels(w, h)) {
            GLRefuseTexture(texture);
            return;
        }
        if (!mip) {
            if (s.tiles > 1 && tileChain * tile + static_cast<uint64_t>(w) * h * s.bpp >
                                   static_cast<uint64_t>(s.width) * s.height * s.bpp) {
                GLRefuseTexture(texture);
                return;
            }
            GLUploadLevel(GL_TEXTURE_2D, 0, t, w, h, data, update);
        } else {
            const unsigned char* level = s.image;
            int lw = w, lh = h;
            for (int i = 0; i < (s.mipCount > 1 ? s.mipCount : 1); ++i) {
                GLUploadLevel(GL_TEXTURE_2D, i, t, lw, lh, level, update);
                level += static_cast<size_t>(lw) * lh * s.bpp;
                lw = lw > 1 ? lw / 2 : 1;
                lh = lh > 1 ? lh / 2 : 1;
            }
        }
    } else {
        const uint64_t level0 = GLS3TCLevelSize(w, h, s.bpp);
        const uint64_t held = s.tiles > 1 ? tileChain : CompressedHeld(s);
        if (level0 != static_cast<uint64_t>(s.compressedSize) || level0 > held) {
            GLRefuseTexture(texture);
            return;
        }
        Compressed(GL_TEXTURE_2D, 0, s, w, h, level0, data);
        if (mip)
            CompressedChain(GL_TEXTURE_2D, s, w, h, data, level0, held);
    }
    if (!bump)
        SetParameters(texture, GL_TEXTURE_2D, false);
}

namespace {

// Image face i of a plain cube map goes to GL face kCubeFace[i] after
// kCubeTurns[i] quarter turns.
const int kCubeFace[6] = {1, 0, 2, 3, 4, 5};
const int kCubeTurns[6] = {3, 1, 0, 2, 2, 0};

}  // namespace

void GLRender::CreateCubeTexture(COzmTexture* texture, bool update, int tile) {
    GLImageShape s;
    if (!GLReadImageShape(texture, tile, s) || s.height % 6 != 0 || s.compressedSize != 0) {
        GLRefuseTexture(texture);
        return;
    }
    const int faceHeight = s.height / 6;
    const int side = s.tileW;
    // Faces (or their tiles) must be square to turn and to be cube faces.
    if (faceHeight / s.numY != side || faceHeight % s.numY != 0) {
        GLRefuseTexture(texture);
        return;
    }
    GLUnpackTightly();
    const GLPixelTransfer t = GLCubeTransfer(s.bpp);
    const size_t faceBytes = static_cast<size_t>(s.width) * faceHeight * s.bpp;
    for (int i = 0; i < 6; ++i) {
        unsigned char* face = s.image + faceBytes * i;
        Buffer copy = TileCopy(s, tile, faceHeight, face);
        unsigned char* data = copy != nullptr ? copy.get() : face;
        unsigned char* turned = ImageQuarterRotated(data, side, side, s.bpp, kCubeTurns[i]);
        Buffer ownTurned(turned != data ? turned : nullptr);
        if (turned == nullptr)
            continue;
        const unsigned target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + kCubeFace[i];
        if (texture->GetMipMap()) {
            if (g_OzmGlData.Build2DMipmaps != nullptr)
                g_OzmGlData.Build2DMipmaps(target, t.components, side, side, t.format, t.type, turned);
        } else {
            GLUploadLevel(target, 0, t, side, side, turned, update);
        }
    }
    SetParameters(texture, GL_TEXTURE_CUBE_MAP, true);
}

void GLRender::CreateProcessedCubeTexture(COzmTexture* texture, bool update, int tile) {
    GLImageShape s;
    const bool bad = !GLReadImageShape(texture, tile, s) || s.height % 6 != 0 || s.height / 6 != s.width ||
                     (s.compressedSize == 0 && s.bpp < 3);
    if (bad) {
        GLRefuseTexture(texture);
        return;
    }
    GLUnpackTightly();
    const int side = s.width;
    const bool mip = texture->GetMipMap();
    if (s.compressedSize == 0) {
        if (s.mipCount > FullChainLevels(side, side)) {
            GLRefuseTexture(texture);
            return;
        }
        const GLPixelTransfer t = GLPlainTransfer(s.bpp);
        const uint64_t faceBytes = OzmTextureUncompressedChainSize(side, side, s.bpp, s.mipCount);
        for (int i = 0; i < 6; ++i) {
            const unsigned char* level = s.image + faceBytes * i;
            int n = side;
            for (int l = 0; l < (mip && s.mipCount > 1 ? s.mipCount : 1); ++l) {
                GLUploadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, l, t, n, n, level, update);
                level += static_cast<size_t>(n) * n * s.bpp;
                n = n > 1 ? n / 2 : 1;
            }
        }
    } else {
        const uint64_t level0 = GLS3TCLevelSize(side, side, s.bpp);
        const uint64_t faceHeld = CompressedHeld(s) / 6;
        if (level0 != static_cast<uint64_t>(s.compressedSize) || level0 > faceHeld) {
            GLRefuseTexture(texture);
            return;
        }
        for (int i = 0; i < 6; ++i) {
            const unsigned char* face = s.image + faceHeld * i;
            Compressed(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, s, side, side, level0, face);
            if (mip)
                CompressedChain(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, s, side, side, face, level0, faceHeld);
        }
    }
    SetParameters(texture, GL_TEXTURE_CUBE_MAP, true);
}
