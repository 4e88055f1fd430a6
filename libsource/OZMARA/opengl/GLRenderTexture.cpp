#include "GLRender.h"

// The texture upload and generated textures come with the back end's
// texture issue; until then an upload leaves the bound texture empty.
int GLRender::cm_nAnisotropy = 1;
unsigned GLRender::cm_uiCurrentStage = 0;
unsigned GLRender::cm_nGLCurrentTID[6] = {};

void GLRender::CreateTexture(COzmTexture*, bool, int) {}
void GLRender::CreateProcessedTexture(COzmTexture*, bool, int) {}
void GLRender::CreateCubeTexture(COzmTexture*, bool, int) {}
void GLRender::CreateProcessedCubeTexture(COzmTexture*, bool, int) {}
void GLRender::MakeNormalizationCubeMap(int) {}
