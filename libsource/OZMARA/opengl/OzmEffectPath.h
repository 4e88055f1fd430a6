#pragma once
// What differs between the two forms of the frame-buffer effects and soft
// shadows: with ARB fragment programs the targets are frame-buffer objects
// and the frame copies rectangle textures read at pixel coordinates; on
// the text-shader path (ati) the targets are p-buffers drawn through the
// main context and the frame copies power-of-two 2D textures read at
// fractions. Game thread only.
#include "GLRender.h"
#include "OzmEffectDraw.h"

// floor(log2(x)); 0 for 0 and 1.
unsigned log2integer(unsigned x);

class OzmEffectPath {
public:
    // The frame copies' texture target.
    static unsigned FrameTarget(bool ati);
    // Coordinates of a frame copy over a window quad on stage.
    static OzmQuadCoords FrameCoords(unsigned stage, bool ati);
    // Copies the window into copy (the power-of-two region for ati; the
    // texture then is unbound, 2D texturing off and the commands flushed).
    static void CopyFrame(OzmFrameCopy& copy, bool ati);
    // Drawing goes to the target: the frame-buffer object, or the
    // p-buffer's front buffer through the main context.
    static void UseTarget(unsigned framebuffer, HDC pbufferDC, bool ati);
    // Drawing goes back to the window.
    static void UseWindow(bool ati);
    // Binds a target's texture on stage (for ati also bound to its
    // p-buffer's image).
    static void BindTargetTexture(unsigned stage, unsigned texture, HPBUFFERARB pbuffer, bool ati);
    // A COzmTexture on a stage as a clamped (or repeated), linear 2D texture.
    static void BindTexture(unsigned stage, COzmTexture* texture, bool repeat);
    // The program selection of the form.
    static void Select(int kind, unsigned t0 = 0, unsigned t1 = 0, unsigned t2 = 0, unsigned t3 = 0,
                       bool ati = false);
    // A p-buffer of w x h bindable as an RGBA 2D texture, made on the main
    // device context; its device context and texture name are filled in.
    static HPBUFFERARB MakePBuffer(int side, HDC& dc, unsigned& texture);
    static void ReleasePBuffer(HPBUFFERARB& pbuffer, HDC& dc, HGLRC& context, unsigned& texture);
    // The power-of-two sizes of the window (cm_nScreenWidthPow2 and
    // cm_nScreenHeightPow2).
    static void UpdatePow2Sizes();
};
