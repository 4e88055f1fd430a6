// The back end's own textures (light attenuation, specular look-up,
// normalisation cube map), normal maps and the square mip chain built
// without hardware help.
#include <cmath>
#include <cstring>
#include <vector>

#include "GLRender.h"
#include "GLRenderTables.h"
#include "GLTextureUpload.h"
#include "OzmGLData.h"
#include "OzmGLTexture.h"
#include "OzmGlobals.h"
#include "OzmImage.h"
#include "OzmNormalMap.h"

#include <GL/gl.h>
#include <GL/glext.h>

unsigned GLRender::cm_tidAttenuationTexture = 0;
// 0 means not built yet; MakeLookUpTexture does its work only while this is 0.
unsigned GLRender::lookup = 0;

namespace {

const int kAttenuationSide = 64;
const int kLookUpSide = 256;

void Anisotropy(unsigned target) {
    if (g_OzmGlData.TexParameterf != nullptr)
        g_OzmGlData.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(GLRender::cm_nAnisotropy));
}

// Takes four bytes a texel in blue, green, red, alpha order, and writes to whichever 2D texture is
// bound.
void NormalLevel(int level, int w, int h, const unsigned char* bgra) {
    if (g_OzmGlData.TexImage2D != nullptr)
        g_OzmGlData.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    Anisotropy(GL_TEXTURE_2D);
}

}  // namespace

// Stretches the image to a square of its longer side, then halves it down to 1 x 1, uploading each
// step to the bound 2D texture. A 64 x 32 image becomes 64 x 64 and gives seven levels, 0 to 6.
// Unusable sizes return before anything is uploaded.
void OzmBuild2DMipMaps(int w, int h, int bpp, unsigned char* data, bool update) {
    if (data == nullptr || w < 1 || h < 1 || bpp < 1 || bpp > 4)
        return;
    const int n = w > h ? w : h;
    // The square is tested rather than w x h because the square is what gets allocated: 1024 x 1
    // grows to 1024 x 1024.
    if (ImageByteSize(n, n, bpp) == 0)
        return;
    unsigned char* level;
    if (w != h) {
        level = ImageScale(data, w, h, bpp, n, n);
        if (level == nullptr)
            return;
    } else {
        const size_t bytes = ImageByteSize(n, n, bpp);
        // Work on a copy, since the loop below deletes each level once it is halved and data stays
        // the caller's.
        level = new unsigned char[bytes];
        std::memcpy(level, data, bytes);
    }
    GLUnpackTightly();
    const GLPixelTransfer t = GLPlainTransfer(bpp);
    GLUploadLevel(GL_TEXTURE_2D, 0, t, n, n, level, update);
    int side = n;
    for (int index = 1; side >= 2; ++index) {
        // The old level is the source of the next, so it can be freed only after the halving.
        unsigned char* next = GLHalveSquare(level, side, bpp);
        delete[] level;
        level = next;
        side /= 2;
        GLUploadLevel(GL_TEXTURE_2D, index, t, side, side, level, update);
    }
    delete[] level;
}

// Loads a normal map with its full mip chain into the bound 2D texture, either copied as it stands
// or computed from heights. The source must be at least w x h. The unnamed int has no effect.
void GLRender::ConvertHeightFieldAndLoadNormalMapTexture(unsigned char* data, int w, int h, int sourceW, int sourceH,
                                                         float scale, int, bool isNormalMap) {
    if (data == nullptr || w < 1 || h < 1 || sourceW < w || sourceH < h || ImageByteSize(w, h, 4) == 0)
        return;
    unsigned char* level;
    if (isNormalMap) {
        // The source holds w x h texels of four bytes.
        const size_t bytes = ImageByteSize(w, h, 4);
        level = new unsigned char[bytes];
        std::memcpy(level, data, bytes);
    } else {
        level = convertHeightFieldToNormalMap(data, w, h, sourceW, sourceH, scale);
        if (level == nullptr)
            return;
    }
    GLUnpackTightly();
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    NormalLevel(0, w, h, level);
    // Each side halves on its own and stops at 1, so 8 x 2 goes on to 4 x 1, 2 x 1 and 1 x 1. The
    // minifying filter set above reads mip levels, so the chain has to reach 1 x 1.
    for (int index = 1; w > 1 || h > 1; ++index) {
        const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        // Nothing here frees the buffer passed in: ownership goes with the call, and only the
        // returned level is held afterwards.
        level = reinterpret_cast<unsigned char*>(downSampleNormalMap(reinterpret_cast<Normal*>(level), w, h, nw, nh));
        if (level == nullptr)
            return;
        w = nw;
        h = nh;
        NormalLevel(index, w, h, level);
    }
    delete[] level;
}

// Fills the bound cube map so that a look-up with a vector of any length returns its unit vector,
// packed into RGB bytes.
void GLRender::MakeNormalizationCubeMap(int size) {
    if (size < 1 || ImageByteSize(size, size, 3) == 0)
        return;
    GLTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLUnpackTightly();
    std::vector<unsigned char> face(static_cast<size_t>(size) * size * 3);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < size; ++j) {
            for (int l = 0; l < size; ++l) {
                // Sample at texel centres, mapped to -1..1: with size 4, l = 0 gives -0.75 and l =
                // 3 gives 0.75.
                const float s = (l + 0.5f) / size * 2.0f - 1.0f;
                const float t = (j + 0.5f) / size * 2.0f - 1.0f;
                // One direction per face in the order +X, -X, +Y, -Y, +Z, -Z, which must match
                // table entries 2 to 7 used for the upload.
                const Vector directions[6] = {Vector(1, -t, -s), Vector(-1, -t, s), Vector(s, 1, t),
                                              Vector(s, -1, -t), Vector(s, -t, 1), Vector(-s, -t, -1)};
                const Vector d = normalize(directions[i]);
                unsigned char* texel = &face[(static_cast<size_t>(j) * size + l) * 3];
                // Packs -1..1 into a byte: -1 becomes 1, 0 becomes 128 and 1 becomes 255. A shader
                // or combiner has to undo the same scale and bias.
                texel[0] = static_cast<unsigned char>(static_cast<int>(d.x * 127.0f + 128.0f));
                texel[1] = static_cast<unsigned char>(static_cast<int>(d.y * 127.0f + 128.0f));
                texel[2] = static_cast<unsigned char>(static_cast<int>(d.z * 127.0f + 128.0f));
            }
        }
        if (g_OzmGlData.Build2DMipmaps != nullptr)
            g_OzmGlData.Build2DMipmaps(texParamTargetTranslationTable[2 + i], 3, size, size, GL_RGB, GL_UNSIGNED_BYTE,
                                       face.data());
    }
}

// Builds a round falloff, brightest at texel (32, 32), and leaves it bound on the current stage.
void GLRender::InitAttenuationTexture() {
    std::vector<unsigned char> image(kAttenuationSide * kAttenuationSide * 4);
    for (int i = 0; i < kAttenuationSide; ++i) {
        for (int j = 0; j < kAttenuationSide; ++j) {
            unsigned char* texel = &image[(static_cast<size_t>(i) * kAttenuationSide + j) * 4];
            // The outermost texels are forced to black. With the edge clamp below, coordinates
            // outside the texture then read 0; the formula alone would leave 3 at the middle of
            // the left edge, a faint glow without end.
            const bool border = i == 0 || j == 0 || i == kAttenuationSide - 1 || j == kAttenuationSide - 1;
            int value = 0;
            if (!border) {
                // Distance is in eighths of a texel step from the centre: 8 texels away is 1.0,
                // giving 255 / 5.5, stored as 46.
                const float dx = (j - 32) * 0.125f, dy = (i - 32) * 0.125f;
                value = static_cast<int>(255.0f / (1.0f + 4.5f * (dx * dx + dy * dy)));
            }
            texel[0] = texel[1] = texel[2] = static_cast<unsigned char>(value);
            texel[3] = 255;
        }
    }
    cm_tidAttenuationTexture = 0;
    OzmGlGenTextures(1, &cm_tidAttenuationTexture);
    OzmGlBindTexture(enableTranslationTable[OZM_TEXTURE_2D], cm_tidAttenuationTexture);
    // The bind above does not touch the stage cache, so the new name is recorded here to keep the
    // two in step.
    SetCurrentStageTID(cm_uiCurrentStage, cm_tidAttenuationTexture);
    Anisotropy(GL_TEXTURE_2D);
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLUnpackTightly();
    if (g_OzmGlData.TexImage2D != nullptr)
        g_OzmGlData.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAttenuationSide, kAttenuationSide, 0, GL_RGBA,
                               GL_UNSIGNED_BYTE, image.data());
    Anisotropy(GL_TEXTURE_2D);
}

// Builds a table once: luminance repeats the column coordinate and alpha is the row coordinate
// raised to power. While lookup is set, a later call with another power changes nothing.
void GLRender::MakeLookUpTexture(float power) {
    if (lookup != 0)
        return;
    std::vector<unsigned char> image(kLookUpSide * kLookUpSide * 2);
    for (int i = 0; i < kLookUpSide; ++i) {
        // The cast below truncates, so scaling by 255.99 keeps rounding from dropping a value one
        // step while 1.0 still fits at 255. With power 2, row 128 gives about 64.5, stored as 64.
        const float alpha = std::pow(i / 255.0f, power) * 255.99f;
        for (int j = 0; j < kLookUpSide; ++j) {
            unsigned char* texel = &image[(static_cast<size_t>(i) * kLookUpSide + j) * 2];
            texel[0] = static_cast<unsigned char>(static_cast<int>(j / 255.0f * 255.99f));
            texel[1] = static_cast<unsigned char>(static_cast<int>(alpha));
        }
    }
    OzmGlGenTextures(1, &lookup);
    OzmGlBindTexture(GL_TEXTURE_2D, lookup);
    SetCurrentStageTID(cm_uiCurrentStage, 0);
    GLUnpackTightly();
    if (g_OzmGlData.Build2DMipmaps != nullptr)
        g_OzmGlData.Build2DMipmaps(GL_TEXTURE_2D, GL_LUMINANCE_ALPHA, kLookUpSide, kLookUpSide, GL_LUMINANCE_ALPHA,
                                   GL_UNSIGNED_BYTE, image.data());
    // Clamping matters at the top end: with repeat, filtering near coordinate 1 would blend the
    // brightest texels with the darkest from the opposite edge.
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}
