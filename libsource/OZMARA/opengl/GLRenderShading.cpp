// The per-pixel shading entries extension detection chooses between. The
// texture-stage and fragment-program set-ups come with their own code;
// until then the set-ups prepare nothing.
#include "GLRender.h"

void GLRender::EnableCombiners(int, COzmTexture*, COzmTexture*, COzmTexture*, COzmTexture*) {}

void GLRender::EnableFragmentShaders(int, COzmTexture*, COzmTexture*, COzmTexture*, COzmTexture*) {}

void GLRender::SetCombinerConstant0(Vector&, float) {}

void GLRender::SetCombinerConstant1(Vector&, float) {}

void GLRender::SetFragmentShaderConstant0(Vector&, float) {}

void GLRender::SetFragmentShaderConstant1(Vector&, float) {}

void GLRender::InitializeATIFragmentShaders() {}
