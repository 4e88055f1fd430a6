// Texture parameter text as the texture cache and materials read it: the
// text is served as a texture's "txi" resource, read by a new texture
// (texture, font and controller keywords, coordinate lists from the
// stream), re-applied from the kept copy, and read by a material.
#include <cstddef>
#include <cstdint>
#include <string>

#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "Material.h"
#include "OzmImageRead.h"
#include "OzmResource.h"

namespace {

std::string gText;

void* Serve(char*, char* extension, int* size) {
    if (std::string(extension) != ".txi")
        return nullptr;
    *size = static_cast<int>(gText.size());
    return gText.data();
}

void Release(void*, int) {}

unsigned char* NoImage(char*, int*, int*, int*) {
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    gText.assign(reinterpret_cast<const char*>(data), size);
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    OzmGetRaster = NoImage;
    COzmTexture* handle = OzmTextureGetReference("fuzzed", nullptr);
    COzmTextureBasic* basic = handle->GetReferencedTexture()->AsCOzmTextureBasic();
    if (basic != nullptr)
        basic->Init(basic->m_sFileName);
    COzmFontInfo* info = handle->GetFontInfo();
    volatile int sink = info != nullptr ? info->upperleftcoords.count + info->lowerrightcoords.count : 0;
    (void)sink;
    {
        Material material;
        char name[] = "fuzzed";
        material.InitializeTextures(name, nullptr, nullptr, nullptr);
        material.SetBlendingMode(0);
        material.HasEnvMap();
        material.BumpMapIsSpecular();
    }
    OzmTextureRelease(handle);
    RefreshTextures.Reset();
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    OzmResetRasterCallbacks();
    return 0;
}
