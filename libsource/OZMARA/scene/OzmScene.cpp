/*
 * Keeps GL light 0 in step with a remembered switch, so repeating an enable or a disable makes no
 * further GL call.
 */
#include "OzmScene.h"

#include "COzmInternal.h"
#include "OzmGL.h"

void (*OzmRenderCallback)() = nullptr;

int OzmEnableHeadLight() {
    const int previous = COzmInternal::m_nHeadLightEnabled;
    if (previous != 1)
        OzmGlEnable(kOzmGlLight0);
    COzmInternal::m_nHeadLightEnabled = 1;
    return previous;
}

void OzmDisableHeadLight() {
    if (COzmInternal::m_nHeadLightEnabled != 0)
        OzmGlDisable(kOzmGlLight0);
    COzmInternal::m_nHeadLightEnabled = 0;
}
