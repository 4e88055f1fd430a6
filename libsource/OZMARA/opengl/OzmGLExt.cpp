#include "OzmGLExt.h"

void OzmInitExtensions() {}

bool OzmVertexProgramsAvailable() {
    return false;
}
