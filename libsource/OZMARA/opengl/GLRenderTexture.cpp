#include "GLRender.h"

// The texture upload and generated textures come with the back end's
// texture issue; until then an upload leaves the bound texture empty.

void GLRender::CreateTexture(COzmTexture*, bool, int) {}
void GLRender::CreateProcessedTexture(COzmTexture*, bool, int) {}
void GLRender::CreateCubeTexture(COzmTexture*, bool, int) {}
void GLRender::CreateProcessedCubeTexture(COzmTexture*, bool, int) {}
void GLRender::MakeNormalizationCubeMap(int) {}
