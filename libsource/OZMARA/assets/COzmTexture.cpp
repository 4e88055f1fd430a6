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
