#include "OzmScene.h"

#include "OzmGL.h"

void (*OzmRenderCallback)() = nullptr;

void OzmDisableHeadLight() {
    OzmGlDisable(kOzmGlLight0);
}
