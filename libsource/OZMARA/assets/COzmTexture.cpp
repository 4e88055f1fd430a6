#include "COzmTexture.h"

COzmTexture* OzmTextureGetReference(const char*, const char*) {
    return nullptr;
}

void OzmTextureRelease(COzmTexture*) {}

int OzmTextureMakeCurrent() {
    return 1;
}

void OzmTextureRefreshAll() {}

void OzmTextureClearAll() {}

float g_fDynamicMemoryRatio = 0.0f;
int maxtexmem = 0;

void OzmTextureResetAll() {}

void OzmTextureSetDynamicMemoryRatio(float ratio) {
    g_fDynamicMemoryRatio = ratio;
}

int OzmTextureSetMem(int bytes) {
    maxtexmem = bytes;
    return 1;
}
