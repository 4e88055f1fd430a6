#pragma once
// Drawing helpers shared by the frame-buffer effects, the soft shadows and
// the gamma pass: full-screen quads with per-stage coordinates, texture
// stages, matrices, frame copies and render targets. Every call goes
// through g_OzmGlEffects and does nothing without a context. Game thread
// only.
#include "GLRender.h"

// The texture coordinates of one stage over a quad, affine in the quad's
// unit corner (u, v): coordinate = base + u * du + v * dv.
struct OzmQuadCoords {
    unsigned stage;
    int size;  // 2 or 3 components
    float base[3];
    float du[3];
    float dv[3];

    // (u, v) scaled by (s, t): unit coordinates for 1 and 1, pixel ones for
    // the window size.
    static OzmQuadCoords Scaled(unsigned stage, float s, float t);
    static OzmQuadCoords Unit(unsigned stage) { return Scaled(stage, 1.0f, 1.0f); }
    // The same coordinates at every corner.
    static OzmQuadCoords Constant(unsigned stage, float s, float t);
};

class OzmEffectDraw {
public:
    // The window's drawing surface: its size and the frame buffer that
    // stands for "frame buffer 0" (the back buffer's own object when the
    // drawing goes off screen). Begin records the binding and viewport in
    // force; End binds and sets them again.
    static void Begin();
    static void End();
    static void BindWindowFramebuffer();
    static unsigned WindowFramebuffer() { return cm_nWindowFramebuffer; }
    static int Width();
    static int Height();

    // A quad from (x0, y0) to (x1, y1) in the corner order (x0, y1),
    // (x0, y0), (x1, y0), (x1, y1), i.e. unit corners (0, 1), (0, 0),
    // (1, 0), (1, 1), in colour, with the given stage coordinates.
    static void Quad(float x0, float y0, float x1, float y1, const OzmQuadCoords* coords, int count, float red = 1.0f,
                     float green = 1.0f, float blue = 1.0f, float alpha = 1.0f);

    // Selects the stage, enables target there and binds name (clamped or
    // repeated, linear); Unbind disables target and binds 0. Both keep
    // the back end's stage cache.
    static void Bind(unsigned stage, unsigned target, unsigned name, bool repeat = false);
    static void Unbind(unsigned stage, unsigned target);

    // Projection (0, w, 0, h, -1, 1) and an identity model view, both
    // pushed; Pop pops both. Load sets them without pushing.
    static void PushOrtho(float w, float h);
    static void LoadOrtho(float w, float h);
    static void PopOrtho();

    // Copies the window into a texture of target: (re)created at the
    // window size (or at w x h for the power-of-two form) when missing or
    // when the window's size changed since it was made, else updated in
    // place. Leaves the texture unbound. 1 when the copy was made, 0 when
    // the driver refused it (the copy then holds no frame and is dropped).
    static int CopyFrame(OzmFrameCopy& copy, unsigned target, int w, int h);
    static void DeleteCopy(OzmFrameCopy& copy);

    // Clears the colour buffer to (0, 0, 0, 0), keeping the clear colour
    // the game set.
    static void ClearToZero();
    // Whether every colour of the bound target's w x h pixels is zero
    // (false when they cannot be read). Waits for the drawing before.
    static bool TargetIsBlack(int w, int h);
    // The same read, with the bounds of the pixels whose colour is not
    // zero: x0, y0 (inclusive) and x1, y1 (exclusive); the whole target
    // when the pixels cannot be read. False when every colour is zero.
    static bool LitBounds(int w, int h, int bounds[4]);

    // A 2D texture of side x side (clamped, linear, no data) attached to a
    // new frame-buffer object; "Framebuffer error!" on the standard error
    // stream when the object is incomplete. The caller restores bindings.
    static void MakeTarget(unsigned& framebuffer, unsigned& texture, int side);
    static void DeleteFramebuffer(unsigned& framebuffer);
    static void DeleteTexture(unsigned& texture);
    static void DeleteProgram(unsigned& program);

    // A new texture of target, clamped and linear, with no image.
    static unsigned MakeTexture(unsigned target);
    // A 1D RGBA ramp of 256 texels (clamped, linear).
    static unsigned MakeRamp(const unsigned char* texels);

    // Generates, binds and loads an ARB program of the kind's target. 1
    // when the driver took the text, 0 when it rejected it (or could not
    // be asked).
    static int LoadProgram(unsigned target, unsigned& name, const char* text);
    static void BindProgram(unsigned target, unsigned name);
    static void EnvParameter(unsigned target, unsigned index, float x, float y, float z, float w);

    // The bound frame buffer and render buffer, for restoring after set-up.
    static unsigned BoundFramebuffer();
    static unsigned BoundRenderbuffer();
    // Binds them again and unbinds the 2D texture.
    static void RestoreBindings(unsigned framebuffer, unsigned renderbuffer);

    static void Enable(unsigned cap);
    static void Disable(unsigned cap);
    static void BlendFunc(unsigned source, unsigned destination);
    static void DepthMask(bool on);
    static void Viewport(int x, int y, int w, int h);
    static void Flush();
    static void StencilMask(unsigned mask);
    static void StencilFunc(unsigned function, int reference, unsigned mask);
    static void StencilOp(unsigned fail, unsigned depthFail, unsigned pass);
    static void PushAttrib(unsigned mask);
    static void PopAttrib();

private:
    static unsigned cm_nWindowFramebuffer;
    static int cm_aWindowViewport[4];
};
