#include "COzmTexture.h"

COzmTexture* OzmTextureGetReference(const char*, const char*) {
    return nullptr;
}

void OzmTextureRelease(COzmTexture*) {}
