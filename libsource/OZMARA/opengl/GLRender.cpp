#include "GLRender.h"

void GLRender::RenderGammaCorrection() {}
