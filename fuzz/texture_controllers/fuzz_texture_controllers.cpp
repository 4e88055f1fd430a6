// Procedural texture controllers driven by texture parameter text and by
// texture sizes as a texture file gives them: the text is read line by line
// from a resource stream into a texture that carries the controller kind
// the record names, then the controller is set up and updated for some
// frames. Every upload reads the whole image handed to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "NewController.h"
#include "OzmGLData.h"
#include "OzmResource.h"
#include "TextureControllers.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

std::string gText;
volatile unsigned gSum = 0;

void* Serve(char*, char* extension, int* size) {
    if (std::string(extension) != ".txi")
        return nullptr;
    *size = static_cast<int>(gText.size());
    return gText.data();
}

void Release(void*, int) {}

// Reads every byte of the texels an upload hands over.
void ReadUpload(unsigned, int, int, int, int width, int height, unsigned format, unsigned type,
                const void* data) {
    const size_t texel = type == GL_UNSIGNED_SHORT_4_4_4_4 ? 2
                         : format == GL_RGBA               ? 4
                         : format == GL_RGB                ? 3
                         : format == GL_LUMINANCE_ALPHA    ? 2
                                                           : 1;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * texel;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    unsigned sum = 0;
    for (size_t i = 0; p != nullptr && i < bytes; ++i)
        sum += p[i];
    gSum = gSum + sum;
}

const char* const kKinds[] = {"water", "wave", "perlin",         "pelloc", "random",
                              "cycle", "life", "ringtexdistort", "dirty"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 1 << 14)
        return 0;
    const int kind = data[0] % 9;
    const int width = data[1] % 129;
    const int height = data[2] % 129;
    const int bpp = data[3] % 5;
    gText.assign(reinterpret_cast<const char*>(data + 8), size - 8);
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    const OzmGlDataApi saved = g_OzmGlData;
    g_OzmGlData.TexSubImage2D = ReadUpload;
    const float savedStep = DeltaT;
    {
        COzmTextureBasic texture("fuzzed", "fuzzed");
        texture.m_nWidth = width;
        texture.m_nHeight = height;
        texture.m_nBPP = bpp;
        texture.m_nNumX = data[4] % 5;
        texture.m_nNumY = data[5] % 5;
        texture.m_bMipMap = false;
        std::vector<unsigned char> image(static_cast<size_t>(width) * height * bpp + 1, 127);
        texture.m_pImage = image.data();
        bool threeD = false;
        texture.m_pController = NewTextureController(kKinds[kind], &texture, &threeD);
        if (OpenResource* stream = OzmResGet("fuzzed", ".txi", nullptr, true)) {
            for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine())
                texture.ParseField(line);
            OzmResFree(stream, 0);
        }
        if (TextureController* controller = texture.m_pController) {
            controller->Init();
            DeltaT = static_cast<float>(data[7]) / 100.0f;
            for (int frame = 0; frame < data[6] % 16; ++frame) {
                ++texcurrentframe;
                controller->Control();
            }
        }
        texture.m_pImage = nullptr;
    }
    DeltaT = savedStep;
    g_OzmGlData = saved;
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    return 0;
}
