/*
 * Checks the sizes in a texture record and sends its pixels to OpenGL. GLReadImageShape copies a
 * record's sizes into a GLImageShape and refuses bad ones; the bytes per texel found there can
 * then pick a transfer layout or an S3TC level size, and GLUploadLevel sends one level through the
 * g_OzmGlData table. Table entries are tested before use, so a missing one skips the call.
 * GLRefuseTexture flags a record that cannot be used.
 */
#include "GLTextureUpload.h"

#include <cstring>

#include "COzmTextureBasic.h"
#include "GLRenderTables.h"
#include "OzmGLData.h"
#include "OzmGLTexture.h"
#include "OzmImage.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// No texture has more levels than a side of 2^30 needs.
const int kMaxMipLevels = 31;

}  // namespace

GLPixelTransfer GLPlainTransfer(int bytesPerTexel) {
    switch (bytesPerTexel) {
    case 4:
        return {GL_RGBA, 4, GL_UNSIGNED_BYTE};
    case 3:
        return {GL_RGB, 3, GL_UNSIGNED_BYTE};
    case 2:
        return {GL_RGBA, 4, GL_UNSIGNED_SHORT_4_4_4_4};
    default:
        return {GL_LUMINANCE, 1, GL_UNSIGNED_BYTE};
    }
}

// Differs from GLPlainTransfer only at 2 bytes, where each byte is one channel instead of two
// 4-bit ones.
GLPixelTransfer GLCubeTransfer(int bytesPerTexel) {
    if (bytesPerTexel == 2)
        return {GL_LUMINANCE_ALPHA, 2, GL_UNSIGNED_BYTE};
    return GLPlainTransfer(bytesPerTexel);
}

uint64_t GLS3TCLevelSize(int width, int height, int bytesPerTexel) {
    // Rounds up to whole blocks, so a 1 x 1 level still takes one. For 5 x 5 at 4 bytes, (5 + 3) /
    // 4 = 2 each way, giving 2 * 2 * 16 = 64 bytes. Widening first keeps the + 3 from overflowing
    // an int.
    const uint64_t across = (static_cast<uint64_t>(width) + 3) / 4;
    const uint64_t down = (static_cast<uint64_t>(height) + 3) / 4;
    return across * down * (bytesPerTexel == 4 ? 16u : 8u);
}

void GLUploadLevel(unsigned target, int level, const GLPixelTransfer& t, int width, int height, const void* data,
                   bool update) {
    // An update needs a level specified earlier at this size or larger, since TexSubImage2D cannot
    // create or grow one.
    if (update) {
        if (g_OzmGlData.TexSubImage2D != nullptr)
            g_OzmGlData.TexSubImage2D(target, level, 0, 0, width, height, t.format, t.type, data);
    } else if (g_OzmGlData.TexImage2D != nullptr) {
        g_OzmGlData.TexImage2D(target, level, t.components, width, height, 0, t.format, t.type, data);
    }
}

// GL's default alignment is 4, which would read a 3-texel RGB row as 12 bytes instead of 9.
void GLUnpackTightly() {
    if (g_OzmGlData.PixelStorei != nullptr)
        g_OzmGlData.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void GLTexParameter(unsigned target, unsigned name, int value) {
    OzmGlTexParameteri(target, name, value);
}

// The caller releases the result with delete[]. An odd side loses its last row and column (5 gives
// 2), and side 1 gives an empty buffer.
unsigned char* GLHalveSquare(const unsigned char* level, int side, int bpp) {
    const int half = side / 2;
    unsigned char* out = new unsigned char[static_cast<size_t>(half) * half * bpp];
    const size_t row = static_cast<size_t>(side) * bpp;
    for (int y = 0; y < half; ++y) {
        for (int x = 0; x < half; ++x) {
            const unsigned char* a = level + 2 * y * row + static_cast<size_t>(2 * x) * bpp;
            const unsigned char* b = a + bpp;
            const unsigned char* c = a + row;
            const unsigned char* d = c + bpp;
            unsigned char* to = out + (static_cast<size_t>(y) * half + x) * bpp;
            for (int i = 0; i < bpp; ++i) {
                // Packed channels are summed apart, since a whole-byte sum would carry the low
                // channel into the high one. Low values 15, 15, 15 and 14 give 59 >> 2 = 14.
                if (bpp == 2) {
                    const int low = ((a[i] & 15) + (b[i] & 15) + (c[i] & 15) + (d[i] & 15)) >> 2;
                    const int high = ((a[i] >> 4) + (b[i] >> 4) + (c[i] >> 4) + (d[i] >> 4)) >> 2;
                    to[i] = static_cast<unsigned char>(high << 4 | low);
                } else {
                    to[i] = static_cast<unsigned char>((a[i] + b[i] + c[i] + d[i]) >> 2);
                }
            }
        }
    }
    return out;
}

bool GLReadImageShape(COzmTexture* texture, int tile, GLImageShape& s) {
    if (texture == nullptr)
        return false;
    // The shape is filled before it is checked, so after a false result its fields must not be
    // used.
    s.image = texture->GetImage();
    s.width = texture->GetWidth();
    s.height = texture->GetHeight();
    s.bpp = texture->GetBPP();
    s.depth = texture->GetDepth();
    s.numX = texture->GetNumX();
    s.numY = texture->GetNumY();
    s.mipCount = texture->GetNumMipMaps();
    s.compressedSize = texture->GetCompressedSize() >= 1 ? texture->GetCompressedSize() : 0;
    if (s.image == nullptr || s.width < 1 || s.height < 1 || s.bpp < 1 || s.bpp > 4 || s.depth < 0 ||
        s.numX < 1 || s.numY < 1 || s.mipCount < 0 || s.mipCount > kMaxMipLevels)
        return false;
    // The check above keeps the divisors at 1 or more. The division drops a remainder: 100 texels
    // over 3 tiles gives 33 each.
    s.tileW = s.width / s.numX;
    s.tileH = s.height / s.numY;
    s.tiles = s.numX * s.numY;
    if (s.tileW < 1 || s.tileH < 1 || tile < 0 || tile >= s.tiles)
        return false;
    // Depth 0 and 1 both count as a single slice.
    if (ImageByteSize(s.width, s.height, s.bpp * (s.depth > 1 ? s.depth : 1)) == 0)
        return false;
    s.format = 0;
    if (s.compressedSize != 0) {
        const int format = static_cast<int>(texture->GetCompressionFormat());
        if (format != Ozmara::OZM_FORMAT_DXT1 && format != Ozmara::OZM_FORMAT_DXT5)
            return false;
        s.format = textureFormatTranslationTable[format];
    }
    return true;
}

void GLRefuseTexture(COzmTexture* texture) {
    if (texture == nullptr)
        return;
    // The flag goes on the referenced texture, which may be another record than the one passed in.
    if (COzmTextureBasic* basic = texture->GetReferencedTexture()->AsCOzmTextureBasic())
        basic->m_bInvalid = true;
}
