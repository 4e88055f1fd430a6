// The gamma-correction pass the frame loop runs before every buffer swap:
// every colour channel of the finished frame raised to the exponent, read
// from a ramp of the 256 channel values (made again when the exponent
// changes), as a display's gamma ramp does. The frame is read from the
// off-window target it was drawn into, or else from a copy of the window's
// pixels. The frame and the ramp take two
// texture stages and the fragment program; where the context lacks either,
// or refuses the frame's copy, the frame is shown as drawn.
#include "GLRender.h"
#include "GLRenderEffects.h"
#include "OzmEffectDraw.h"
#include "OzmFrameTarget.h"
#include "OzmGLExt.h"
#include "OzmGlobals.h"

#include <cmath>

#include <GL/gl.h>
#include <GL/glext.h>

#include "OzmGLEffects.h"
#include "OzmGLScene.h"

namespace {

unsigned sGammaRamp = 0;
float sGammaRampExponent = 0.0f;
bool sGammaProgramLoaded = false;

// Channel value i of 255 raised to the exponent, rounded to a byte.
void GammaRampFill(float exponent, unsigned char texels[256 * 4]) {
    for (int i = 0; i < 256; ++i) {
        const double value = 255.0 * std::pow(static_cast<double>(i) / 255.0, static_cast<double>(exponent));
        const long byte = std::lround(value);
        const unsigned char v = static_cast<unsigned char>(byte < 0 ? 0 : (byte > 255 ? 255 : byte));
        texels[4 * i] = texels[4 * i + 1] = texels[4 * i + 2] = v;
        texels[4 * i + 3] = 255;
    }
}

// Nearest texels on the bound texture of target: the frame is read at
// texel centres and the ramp by whole channel values.
void GammaNearestTexels(unsigned target) {
    if (g_OzmGlEffects.TexParameteri == nullptr)
        return;
    g_OzmGlEffects.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g_OzmGlEffects.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

}  // namespace

void GLRender::RenderGammaCorrection() {
    if (gMac_GammaShaderNeedsInit) {
        // A new context: the previous program and ramp went with the old one.
        gammaPS = 0;
        sGammaRamp = 0;
        sGammaProgramLoaded =
            OzmEffectDraw::LoadProgram(GL_FRAGMENT_PROGRAM_ARB, gammaPS, kOzmGammaProgram) != 0;
        OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, 0);
        gMac_GammaShaderNeedsInit = 0;
    }
    if (g_fGammaExponent == 1.0f || !sGammaProgramLoaded || !OzmMultiTextureAvailable())
        return;
    if (sGammaRamp == 0 || sGammaRampExponent != g_fGammaExponent) {
        OzmEffectDraw::DeleteTexture(sGammaRamp);
        unsigned char texels[256 * 4];
        GammaRampFill(g_fGammaExponent, texels);
        sGammaRamp = OzmEffectDraw::MakeRamp(texels);
        sGammaRampExponent = g_fGammaExponent;
    }
    const int w = OzmEffectDraw::Width(), h = OzmEffectDraw::Height();
    OzmEffectDraw::Begin();
    // A frame drawn off the window is read where it was drawn; one drawn
    // into the window is copied out of it first.
    unsigned frame = OzmFrameTarget::FrameTexture(w, h);
    if (frame == 0) {
        if (!OzmEffectDraw::CopyFrame(cm_nBufferRegionTexture, GL_TEXTURE_RECTANGLE_ARB, w, h)) {
            OzmEffectDraw::End();
            return;
        }
        frame = cm_nBufferRegionTexture.name;
    }
    OzmEffectDraw::Bind(0, GL_TEXTURE_RECTANGLE_ARB, frame);
    GammaNearestTexels(GL_TEXTURE_RECTANGLE_ARB);
    OzmEffectDraw::Bind(1, GL_TEXTURE_1D, sGammaRamp);
    GammaNearestTexels(GL_TEXTURE_1D);
    OzmEffectDraw::Enable(GL_FRAGMENT_PROGRAM_ARB);
    OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, gammaPS);
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::Disable(GL_LIGHTING);
    // The program writes alpha 1, so blending and the alpha test would
    // leave every pixel as the program wrote it: both are off for the
    // quad, and the window's pixels are not read back for it.
    // Where their state cannot be read they stay as they are.
    const bool known = g_OzmGlScene.IsEnabled != nullptr;
    const bool blend = known && OzmGlIsEnabled(GL_BLEND);
    const bool alphaTest = known && OzmGlIsEnabled(GL_ALPHA_TEST);
    if (blend)
        OzmEffectDraw::Disable(GL_BLEND);
    if (alphaTest)
        OzmEffectDraw::Disable(GL_ALPHA_TEST);
    OzmEffectDraw::PushOrtho(static_cast<float>(w), static_cast<float>(h));
    OzmEffectDraw::Viewport(0, 0, w, h);
    const OzmQuadCoords coords = OzmQuadCoords::Scaled(0, static_cast<float>(w), static_cast<float>(h));
    OzmEffectDraw::Quad(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), &coords, 1);
    OzmEffectDraw::Disable(GL_FRAGMENT_PROGRAM_ARB);
    OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, 0);
    OzmEffectDraw::PopOrtho();
    OzmEffectDraw::Unbind(1, GL_TEXTURE_1D);
    OzmEffectDraw::Unbind(0, GL_TEXTURE_RECTANGLE_ARB);
    if (blend)
        OzmEffectDraw::Enable(GL_BLEND);
    if (alphaTest)
        OzmEffectDraw::Enable(GL_ALPHA_TEST);
    OzmEffectDraw::Enable(GL_DEPTH_TEST);
    OzmEffectDraw::Enable(GL_TEXTURE_2D);
    OzmEffectDraw::Enable(GL_LIGHTING);
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OzmEffectDraw::End();
}
