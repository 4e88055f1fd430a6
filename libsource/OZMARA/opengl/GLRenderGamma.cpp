// The gamma-correction pass the frame loop runs before every buffer swap:
// every colour channel of the finished frame raised to the exponent.
#include "GLRender.h"
#include "GLRenderEffects.h"
#include "OzmEffectDraw.h"
#include "OzmGlobals.h"

#include <GL/gl.h>
#include <GL/glext.h>

void GLRender::RenderGammaCorrection() {
    if (gMac_GammaShaderNeedsInit) {
        // A new context: the previous program went with the old one.
        gammaPS = 0;
        OzmEffectDraw::LoadProgram(GL_FRAGMENT_PROGRAM_ARB, gammaPS, kOzmGammaProgram);
        OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, 0);
        gMac_GammaShaderNeedsInit = 0;
    }
    if (g_fGammaExponent == 1.0f)
        return;
    const int w = OzmEffectDraw::Width(), h = OzmEffectDraw::Height();
    OzmEffectDraw::Begin();
    OzmEffectDraw::CopyFrame(cm_nBufferRegionTexture, GL_TEXTURE_RECTANGLE_ARB, w, h);
    OzmEffectDraw::Bind(0, GL_TEXTURE_RECTANGLE_ARB, cm_nBufferRegionTexture.name);
    OzmEffectDraw::Enable(GL_FRAGMENT_PROGRAM_ARB);
    OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, gammaPS);
    OzmEffectDraw::EnvParameter(GL_FRAGMENT_PROGRAM_ARB, 1, g_fGammaExponent, 0.0f, 0.0f, 0.0f);
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::Disable(GL_LIGHTING);
    OzmEffectDraw::PushOrtho(static_cast<float>(w), static_cast<float>(h));
    OzmEffectDraw::Viewport(0, 0, w, h);
    const OzmQuadCoords coords = OzmQuadCoords::Scaled(0, static_cast<float>(w), static_cast<float>(h));
    OzmEffectDraw::Quad(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), &coords, 1);
    OzmEffectDraw::Disable(GL_FRAGMENT_PROGRAM_ARB);
    OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, 0);
    OzmEffectDraw::PopOrtho();
    OzmEffectDraw::Unbind(0, GL_TEXTURE_RECTANGLE_ARB);
    OzmEffectDraw::Enable(GL_DEPTH_TEST);
    OzmEffectDraw::Enable(GL_TEXTURE_2D);
    OzmEffectDraw::Enable(GL_LIGHTING);
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OzmEffectDraw::End();
}
