// The GL render system's start and stop as the renderer device drives
// them. The render system's state, the soft shadows and the frame-buffer
// effects come with the back end's own code; until then these set up and
// free nothing.
#include "GLRender.h"

bool GLRender::cm_bVSync = true;

void GLRender::InitRenderSystem() {}

void GLRender::Shutdown(int) {}

void GLRender::InitializeImageSpaceSoftShadows() {}

void GLRender::InitializeFrameBufferModifications() {}
