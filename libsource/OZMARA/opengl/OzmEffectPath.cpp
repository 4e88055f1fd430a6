/*
 * Carries out each step of a frame-buffer effect in one of two forms, chosen by the ati flag that
 * callers pass to most methods. An effect copies the frame with CopyFrame, draws into its own
 * target between UseTarget and UseWindow, then reads that target through BindTargetTexture. The
 * flag has to stay the same through such a sequence, because the two forms use different texture
 * targets and coordinates. The window's power-of-two sizes are shared through GLRender:
 * UpdatePow2Sizes writes them and FrameCoords divides by them.
 */
#include "OzmEffectPath.h"

#include "COzmTexture.h"
#include "MacWGL.h"
#include "OzmGLEffects.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Values of the WGL render-texture extension. The first four fill the p-buffer's attribute list in
// CreatePBuffer; the last names the buffer that BindTargetTexture hands to wglBindTexImageARB.
const int kWglTextureFormat = 0x2072;
const int kWglTextureTarget = 0x2073;
const int kWglTextureRGBA = 0x2076;
const int kWglTexture2D = 0x207A;
const int kWglFrontLeft = 0x2083;

// floor(log2(x)): the bits below the highest one, counted (0 for 0 and 1).
unsigned Log2Integer(unsigned x) {
    // Each step copies the highest set bit further down until every bit below it is set. For 800
    // this gives 1023, the shift leaves 511, and its nine ones are the result.
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    x >>= 1;
    unsigned ones = 0;
    for (; x != 0; x >>= 1)
        ones += x & 1u;
    return ones;
}

// The power of two strictly above size: 800 gives 1024, and 1024 gives 2048. The top bit is the
// ceiling, since a shift by 32 would be undefined.
unsigned NextPow2(int size) {
    const unsigned log = Log2Integer(static_cast<unsigned>(size));
    return log < 31 ? 1u << (log + 1) : 0x80000000u;
}

// The main context drawn on dc (nothing when the back end has no context).
void MakeCurrent(HDC dc) {
    if (dc != nullptr && GLRender::m_hGLRC != nullptr)
        wglMakeContextCurrentARB(dc, dc, GLRender::m_hGLRC);
}

// Front and back buffers exist only on the window itself; a back buffer
// drawn off screen keeps its own colour attachment.
void DrawBuffer(unsigned buffer) {
    if (OzmEffectDraw::WindowFramebuffer() == 0 && g_OzmGlEffects.DrawBuffer != nullptr)
        g_OzmGlEffects.DrawBuffer(buffer);
}

}  // namespace

unsigned log2integer(unsigned x) {
    return Log2Integer(x);
}

unsigned OzmEffectPath::FrameTarget(bool ati) {
    return ati ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE_ARB;
}

// For ati the window fills only part of the power-of-two texture, so the far corner is a fraction:
// at 800 x 600 both sides round up to 1024, giving 0.78125 and 0.5859375. While a stored size is
// still 0 the window's own size divides instead, and the fraction is 1.
OzmQuadCoords OzmEffectPath::FrameCoords(unsigned stage, bool ati) {
    const float w = static_cast<float>(OzmEffectDraw::Width());
    const float h = static_cast<float>(OzmEffectDraw::Height());
    if (!ati)
        return OzmQuadCoords::Scaled(stage, w, h);
    const float pw = GLRender::cm_nScreenWidthPow2 != 0 ? static_cast<float>(GLRender::cm_nScreenWidthPow2) : w;
    const float ph = GLRender::cm_nScreenHeightPow2 != 0 ? static_cast<float>(GLRender::cm_nScreenHeightPow2) : h;
    return OzmQuadCoords::Scaled(stage, w / pw, h / ph);
}

void OzmEffectPath::UpdatePow2Sizes() {
    GLRender::cm_nScreenWidthPow2 = NextPow2(OzmEffectDraw::Width());
    GLRender::cm_nScreenHeightPow2 = NextPow2(OzmEffectDraw::Height());
}

void OzmEffectPath::CopyFrame(OzmFrameCopy& copy, bool ati) {
    if (!ati) {
        OzmEffectDraw::CopyFrame(copy, GL_TEXTURE_RECTANGLE_ARB, OzmEffectDraw::Width(), OzmEffectDraw::Height());
        return;
    }
    // The sizes are refreshed before the copy so that FrameCoords later divides by the size this
    // texture was given.
    UpdatePow2Sizes();
    OzmEffectDraw::CopyFrame(copy, GL_TEXTURE_2D, static_cast<int>(GLRender::cm_nScreenWidthPow2),
                             static_cast<int>(GLRender::cm_nScreenHeightPow2));
    OzmEffectDraw::Disable(GL_TEXTURE_2D);
    OzmEffectDraw::Flush();
}

// Only one of the two handles is used: framebuffer for the ARB form, pbufferDC for ati.
void OzmEffectPath::UseTarget(unsigned framebuffer, HDC pbufferDC, bool ati) {
    if (!ati) {
        if (g_OzmGlEffects.BindFramebuffer != nullptr)
            g_OzmGlEffects.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return;
    }
    MakeCurrent(pbufferDC);
    // The p-buffers are created single-buffered, so the front buffer is the one they have.
    DrawBuffer(GL_FRONT);
}

void OzmEffectPath::UseWindow(bool ati) {
    if (!ati) {
        OzmEffectDraw::BindWindowFramebuffer();
        return;
    }
    MakeCurrent(GLRender::m_hDC);
    // One context serves the window and the p-buffers, so the front buffer chosen in UseTarget
    // would otherwise stay selected here.
    DrawBuffer(GL_BACK);
}

void OzmEffectPath::BindTargetTexture(unsigned stage, unsigned texture, HPBUFFERARB pbuffer, bool ati) {
    // The texture must be bound first: wglBindTexImageARB attaches the p-buffer's image to the 2D
    // texture bound at that moment.
    OzmEffectDraw::Bind(stage, GL_TEXTURE_2D, texture);
    if (ati && pbuffer != nullptr)
        wglBindTexImageARB(pbuffer, kWglFrontLeft);
}

void OzmEffectPath::BindTexture(unsigned stage, COzmTexture* texture, bool repeat) {
    // Binding name 0 first prepares the stage, and a null texture leaves it that way. The
    // texture's own Bind takes no stage and relies on this call for it.
    OzmEffectDraw::Bind(stage, GL_TEXTURE_2D, 0, repeat);
    if (texture == nullptr)
        return;
    texture->Bind();
    const int wrap = repeat ? GL_REPEAT : GL_CLAMP;
    if (g_OzmGlEffects.TexParameteri != nullptr) {
        // Wrap and filter belong to the texture object, so they stay with this texture wherever it
        // is bound next.
        g_OzmGlEffects.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        g_OzmGlEffects.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g_OzmGlEffects.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        g_OzmGlEffects.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

void OzmEffectPath::Select(int kind, unsigned t0, unsigned t1, unsigned t2, unsigned t3, bool ati) {
    if (ati)
        GLRender::FrameBufferModificationPixelShadersATI(kind, t0, t1, t2, t3);
    else
        GLRender::FrameBufferModificationPixelShadersARB(kind, t0, t1, t2, t3);
}

HPBUFFERARB OzmEffectPath::MakePBuffer(int side, HDC& dc, unsigned& texture) {
    HPBUFFERARB pbuffer = GLRender::CreatePBuffer(side, side);
    dc = wglGetPBufferDCARB(pbuffer);
    // The context is made current on the p-buffer before the texture is made, and it stays there
    // on return; UseWindow brings it back to the window.
    MakeCurrent(dc);
    texture = OzmEffectDraw::MakeTexture(GL_TEXTURE_2D);
    return pbuffer;
}

// The context is the main one, shared by every p-buffer: it stays.
void OzmEffectPath::ReleasePBuffer(HPBUFFERARB& pbuffer, HDC& dc, HGLRC& context, unsigned& texture) {
    OzmEffectDraw::DeleteTexture(texture);
    if (pbuffer != nullptr) {
        // The device context goes back before its p-buffer is destroyed, as it belongs to that
        // p-buffer.
        wglReleasePBufferDCARB(pbuffer, dc);
        wglDestroyPBufferARB(pbuffer);
    }
    pbuffer = nullptr;
    dc = nullptr;
    context = nullptr;
}

HPBUFFERARB GLRender::CreatePBuffer(int w, int h) {
    if (m_hDC == nullptr || w <= 0 || h <= 0)
        return nullptr;
    // Name and value pairs, closed by a 0.
    const int attributes[] = {WGL_SUPPORT_OPENGL_ARB,
                              1,
                              WGL_DRAW_TO_PBUFFER_ARB,
                              1,
                              WGL_BIND_TO_TEXTURE_RGBA_ARB,
                              1,
                              WGL_RED_BITS_ARB,
                              8,
                              WGL_GREEN_BITS_ARB,
                              8,
                              WGL_BLUE_BITS_ARB,
                              8,
                              WGL_ALPHA_BITS_ARB,
                              8,
                              WGL_DOUBLE_BUFFER_ARB,
                              0,
                              0};
    int format = 0;
    UINT count = 0;
    // The call can succeed and still match no format, so the count is tested as well.
    if (!wglChoosePixelFormatARB(m_hDC, attributes, nullptr, 1, &format, &count) || count == 0)
        return nullptr;
    const int pbufferAttributes[] = {kWglTextureFormat, kWglTextureRGBA, kWglTextureTarget, kWglTexture2D, 0};
    return wglCreatePBufferARB(m_hDC, format, w, h, pbufferAttributes);
}
