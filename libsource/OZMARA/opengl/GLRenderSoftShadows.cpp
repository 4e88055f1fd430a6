// Image-space soft shadows: the lit frame is saved and the colour buffer
// cleared; the scene draws the darkening of its shadowed pixels; the
// shadow image is then shrunk to 512 x 512, blurred, and laid over the
// restored frame. On the text-shader path the targets are p-buffers.
#include "GLRender.h"
#include "GLRenderEffects.h"
#include "OzmEffectPath.h"
#include "OzmGLEffects.h"
#include "OzmGLExt.h"
#include "OzmSwitches.h"

#include <GL/gl.h>
#include <GL/glext.h>

float softshadowdarkeningfactor = 0.4f;

bool GLRender::cm_bSetUpImageSpaceShadows = true;
unsigned GLRender::s_ShadowKnockDownFBO = 0;
unsigned GLRender::s_ShadowBlurFBO = 0;
unsigned GLRender::cm_nSoftShadowRenderTexture = 0;
unsigned GLRender::cm_nSoftShadowTargetRenderTexture = 0;
HPBUFFERARB GLRender::cm_hSoftShadowPBuffer = nullptr;
HDC GLRender::cm_hSoftShadowHDC = nullptr;
HGLRC GLRender::cm_hSoftShadowHGLRC = nullptr;
HPBUFFERARB GLRender::cm_hSoftShadowTargetPBuffer = nullptr;
HDC GLRender::cm_hSoftShadowTargetHDC = nullptr;
HGLRC GLRender::cm_hSoftShadowTargetHGLRC = nullptr;

namespace {

const int kShadowSide = 512;

// Set-up was turned off for a surface without alpha; a later context may
// have it.
bool sOffForAlpha = false;

// The shadow image is carried in destination alpha: a drawing surface
// without alpha bits would darken the whole frame.
bool SurfaceHasAlpha() {
    if (g_OzmGlEffects.GetIntegerv == nullptr)
        return true;
    int bits = 0;
    g_OzmGlEffects.GetIntegerv(GL_ALPHA_BITS, &bits);
    return bits > 0;
}

bool TargetsReady(bool ati) {
    return ati ? GLRender::cm_hSoftShadowPBuffer != nullptr && GLRender::cm_hSoftShadowTargetPBuffer != nullptr
               : GLRender::s_ShadowKnockDownFBO != 0 && GLRender::s_ShadowBlurFBO != 0;
}

// texture over the whole window (read at frame-copy coordinates when
// frame, else unit ones), as a plain copy.
void DrawOverWindow(unsigned target, unsigned texture, bool frame, bool ati) {
    const float w = static_cast<float>(OzmEffectDraw::Width());
    const float h = static_cast<float>(OzmEffectDraw::Height());
    OzmEffectDraw::Bind(0, target, texture);
    OzmEffectDraw::Disable(GL_LIGHTING);
    OzmEffectDraw::PushOrtho(w, h);
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::DepthMask(false);
    const OzmQuadCoords coords = frame ? OzmEffectPath::FrameCoords(0, ati) : OzmQuadCoords::Unit(0);
    OzmEffectDraw::Quad(0.0f, 0.0f, w, h, &coords, 1);
    OzmEffectDraw::PopOrtho();
    OzmEffectDraw::Unbind(0, target);
}

void SetUp(bool ati) {
    if (!TargetsReady(ati))
        return;
    OzmEffectPath::CopyFrame(GLRender::cm_nBufferRegionTexture, ati);
    OzmEffectDraw::ClearToZero();
}

void Finish(bool ati) {
    if (!TargetsReady(ati))
        return;
    const int w = OzmEffectDraw::Width(), h = OzmEffectDraw::Height();
    const unsigned frameTarget = OzmEffectPath::FrameTarget(ati);
    OzmEffectDraw::Begin();
    OzmEffectDraw::Disable(GL_DEPTH_TEST);
    OzmEffectDraw::Disable(GL_STENCIL_TEST);
    OzmEffectDraw::Disable(GL_FRAGMENT_PROGRAM_ARB);
    OzmEffectDraw::Enable(GL_BLEND);
    // The knock-down and the restore are copies, whatever blending the
    // shadow drawing left.
    OzmEffectDraw::BlendFunc(GL_ONE, GL_ZERO);
    // The shadow image, shrunk into the knock-down target.
    OzmEffectPath::CopyFrame(GLRender::cm_nTargetTexture, ati);
    if (ati)
        OzmEffectDraw::ClearToZero();
    OzmEffectPath::UseTarget(GLRender::s_ShadowKnockDownFBO, GLRender::cm_hSoftShadowHDC, ati);
    OzmEffectDraw::Viewport(0, 0, kShadowSide, kShadowSide);
    DrawOverWindow(frameTarget, GLRender::cm_nTargetTexture.name, true, ati);
    OzmEffectPath::UseWindow(ati);
    // The lit frame back in the window.
    OzmEffectDraw::Viewport(0, 0, w, h);
    DrawOverWindow(frameTarget, GLRender::cm_nBufferRegionTexture.name, true, ati);
    // The blur into the second target.
    OzmEffectDraw::PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT);
    OzmEffectPath::UseTarget(GLRender::s_ShadowBlurFBO, GLRender::cm_hSoftShadowTargetHDC, ati);
    OzmEffectDraw::PushOrtho(static_cast<float>(kShadowSide), static_cast<float>(kShadowSide));
    OzmEffectDraw::Viewport(0, 0, kShadowSide, kShadowSide);
    OzmEffectDraw::Enable(GL_BLEND);
    OzmEffectDraw::BlendFunc(GL_ONE, GL_ZERO);
    if (ati)
        GLRender::BloomFilterATI(GLRender::cm_nSoftShadowRenderTexture, true, kShadowSide, kShadowSide,
                                 static_cast<float>(kShadowSide), GLRender::cm_hSoftShadowPBuffer);
    else
        GLRender::BloomFilterARB(GLRender::cm_nSoftShadowRenderTexture, true, kShadowSide, kShadowSide,
                                 static_cast<float>(kShadowSide));
    OzmEffectPath::Select(2, 0, 0, 0, 0, ati);
    OzmEffectDraw::PopOrtho();
    OzmEffectPath::UseWindow(ati);
    // The blurred shadow darkens the restored frame.
    OzmEffectDraw::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OzmEffectDraw::Viewport(0, 0, w, h);
    OzmEffectDraw::PushOrtho(static_cast<float>(w), static_cast<float>(h));
    OzmEffectPath::BindTargetTexture(0, GLRender::cm_nSoftShadowTargetRenderTexture,
                                     GLRender::cm_hSoftShadowTargetPBuffer, ati);
    const OzmQuadCoords unit = OzmQuadCoords::Unit(0);
    OzmEffectDraw::Quad(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), &unit, 1);
    OzmEffectDraw::Unbind(0, GL_TEXTURE_2D);
    OzmEffectDraw::PopAttrib();
    OzmEffectDraw::PopOrtho();
    OzmEffectDraw::Enable(GL_DEPTH_TEST);
    OzmEffectDraw::Disable(GL_STENCIL_TEST);
    OzmEffectDraw::DepthMask(true);
    OzmEffectDraw::StencilMask(255);
    OzmEffectDraw::Disable(GL_FRAGMENT_PROGRAM_ARB);
    OzmEffectDraw::End();
}

}  // namespace

void GLRender::InitializeImageSpaceSoftShadows() {
    if (sOffForAlpha) {
        cm_bSetUpImageSpaceShadows = true;
        sOffForAlpha = false;
    }
    if (!OzmATISoftShadowsAvailable() || !cm_bSetUpImageSpaceShadows || enablesoftshadows == 0)
        return;
    // Without destination alpha the scene keeps its plain shadows.
    if (!SurfaceHasAlpha()) {
        cm_bSetUpImageSpaceShadows = false;
        sOffForAlpha = true;
        return;
    }
    const bool ati = !OzmaraUseARBShaders();
    if (ati)
        OzmEffectPath::UpdatePow2Sizes();
    if (cm_nTargetTexture.name == 0)
        OzmEffectPath::CopyFrame(cm_nTargetTexture, ati);
    if (cm_nBufferRegionTexture.name == 0)
        OzmEffectPath::CopyFrame(cm_nBufferRegionTexture, ati);
    if (ati) {
        cm_hSoftShadowPBuffer =
            OzmEffectPath::MakePBuffer(kShadowSide, cm_hSoftShadowHDC, cm_nSoftShadowRenderTexture);
        cm_hSoftShadowHGLRC = m_hGLRC;
        cm_hSoftShadowTargetPBuffer =
            OzmEffectPath::MakePBuffer(kShadowSide, cm_hSoftShadowTargetHDC, cm_nSoftShadowTargetRenderTexture);
        cm_hSoftShadowTargetHGLRC = m_hGLRC;
        OzmEffectPath::UseWindow(true);
        return;
    }
    const unsigned framebuffer = OzmEffectDraw::BoundFramebuffer();
    const unsigned renderbuffer = OzmEffectDraw::BoundRenderbuffer();
    OzmEffectDraw::MakeTarget(s_ShadowKnockDownFBO, cm_nSoftShadowRenderTexture, kShadowSide);
    OzmEffectDraw::MakeTarget(s_ShadowBlurFBO, cm_nSoftShadowTargetRenderTexture, kShadowSide);
    OzmEffectDraw::RestoreBindings(framebuffer, renderbuffer);
    OzmEffectDraw::LoadProgram(GL_FRAGMENT_PROGRAM_ARB, cm_nSoftShadowShaderARB, kOzmSoftShadowProgram);
    OzmEffectDraw::BindProgram(GL_FRAGMENT_PROGRAM_ARB, 0);
}

void GLRender::SetUpSoftShadows() {
    SetUp(!OzmaraUseARBShaders());
}

void GLRender::FinishSoftShadows() {
    Finish(!OzmaraUseARBShaders());
}

void GLRender::SetUpSoftShadowsATI() {
    SetUp(!OzmaraUseARBShaders());
}

void GLRender::FinishSoftShadowsATI() {
    Finish(!OzmaraUseARBShaders());
}
