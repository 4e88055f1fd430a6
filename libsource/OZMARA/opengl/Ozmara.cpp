/*
 * Hands out one shared COzmInternalGL by reference count: each NewCOzmara needs its own
 * DestroyCOzmara, and the last one deletes the object.
 */
#include "COzmInternalGL.h"
#include "COzmTexture.h"
#include "OzmBackEnd.h"
#include "WinBase_Mac.h"

float memoryfree = 0.0f;

COzmara* NewCOzmara() {
    if (COzmInternal::OzmaraInstance == nullptr) {
        COzmInternal::OzmaraInstance = new COzmInternalGL();
        COzmInternal::m_nColorDepth = 0;
    }
    ++COzmInternal::OzmaraCount;
    return COzmInternal::OzmaraInstance;
}

void DestroyCOzmara() {
    // Extra calls after the last release do nothing.
    if (COzmInternal::OzmaraInstance == nullptr)
        return;
    if (--COzmInternal::OzmaraCount > 0)
        return;
    delete COzmInternal::OzmaraInstance;
    COzmInternal::OzmaraInstance = nullptr;
    COzmInternal::OzmaraCount = 0;
}

int OzmMakeCurrent() {
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    // Bytes to kilobytes: 1048576 bytes free gives 1024.
    memoryfree = static_cast<float>(status.dwAvailPhys) * (1.0f / 1024.0f);
    return OzmTextureMakeCurrent();
}
