/*
 * Issues the OpenGL calls of screen effects through the g_OzmGlEffects table, skipping entries
 * that are null. Begin stores the bound framebuffer and viewport in two static fields that End and
 * BindWindowFramebuffer go back to, so it has to run before them. Between the two, an effect can
 * bind textures, set an orthographic projection and draw quads. Names of copies, targets and
 * programs live in the caller's variables, where 0 means none. The pixel probes pass their answers
 * through OzmStillFrame, so a recalled answer replaces a read.
 */
#include "OzmEffectDraw.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "GLRender.h"
#include "OzmGLEffects.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"

#include <GL/gl.h>
#include <GL/glext.h>

unsigned OzmEffectDraw::cm_nWindowFramebuffer = 0;
// x, y, width and height; the zero size tells End that no viewport was recorded.
int OzmEffectDraw::cm_aWindowViewport[4] = {0, 0, 0, 0};

namespace {

// Function and arguments are deduced apart, so an argument converts only at the inner call. A
// literal 0 arrives as an int and could not become a pointer there.
template <class F, class... A>
void Call(F* f, A... arguments) {
    if (f != nullptr)
        f(arguments...);
}

const OzmGlEffectsApi& Gl() {
    return g_OzmGlEffects;
}

int Integer(unsigned name) {
    // Stays 0 when the entry is missing or GL rejects the name.
    int value = 0;
    Call(Gl().GetIntegerv, name, &value);
    return value;
}

void Coordinates(const OzmQuadCoords& c, float u, float v) {
    float value[3];
    // With Scaled(0, 800, 600), corner (0, 1) gives (0, 600) and corner (1, 1) gives (800, 600).
    for (int i = 0; i < 3; ++i)
        value[i] = c.base[i] + u * c.du[i] + v * c.dv[i];
    const unsigned unit = GL_TEXTURE0_ARB + c.stage;
    if (c.size == 3)
        Call(Gl().MultiTexCoord3fARB, unit, value[0], value[1], value[2]);
    else
        Call(Gl().MultiTexCoord2fARB, unit, value[0], value[1]);
}

// The driver's error flags, read until clear (a driver keeps at most one
// per kind), so that the next check sees only the calls after it.
void ClearErrors() {
    if (Gl().GetError == nullptr)
        return;
    // The limit ends the loop when GetError keeps returning an error, as it can without a current
    // context.
    for (int i = 0; i < 16 && Gl().GetError() != GL_NO_ERROR; ++i) {
    }
}

// Whether a call since ClearErrors failed; false when errors cannot be read.
bool HadError() {
    if (Gl().GetError == nullptr)
        return false;
    // The first flag settles the answer; the rest are dropped so that they don't count against a
    // later check.
    const bool failed = Gl().GetError() != GL_NO_ERROR;
    ClearErrors();
    return failed;
}

}  // namespace

OzmQuadCoords OzmQuadCoords::Scaled(unsigned stage, float s, float t) {
    return OzmQuadCoords{stage, 2, {0.0f, 0.0f, 0.0f}, {s, 0.0f, 0.0f}, {0.0f, t, 0.0f}};
}

OzmQuadCoords OzmQuadCoords::Constant(unsigned stage, float s, float t) {
    return OzmQuadCoords{stage, 2, {s, t, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
}

// Must run while the window's framebuffer is bound: with an effect's own target bound, that target
// would be taken for the window.
void OzmEffectDraw::Begin() {
    cm_nWindowFramebuffer = static_cast<unsigned>(Integer(GL_FRAMEBUFFER_BINDING));
    Call(Gl().GetIntegerv, static_cast<unsigned>(GL_VIEWPORT), cm_aWindowViewport);
}

void OzmEffectDraw::End() {
    BindWindowFramebuffer();
    const int* v = cm_aWindowViewport;
    // An empty viewport is not put back; the one in force then stays.
    if (v[2] > 0 && v[3] > 0)
        Viewport(v[0], v[1], v[2], v[3]);
}

void OzmEffectDraw::BindWindowFramebuffer() {
    Call(Gl().BindFramebuffer, static_cast<unsigned>(GL_FRAMEBUFFER), cm_nWindowFramebuffer);
}

int OzmEffectDraw::Width() {
    // Sizes outside 1 to 65535 become 1, so a caller dividing by the result does not divide by
    // zero.
    return g_nScreenWidth > 0 && g_nScreenWidth < 65536 ? static_cast<int>(g_nScreenWidth) : 1;
}

int OzmEffectDraw::Height() {
    return g_nScreenHeight > 0 && g_nScreenHeight < 65536 ? static_cast<int>(g_nScreenHeight) : 1;
}

void OzmEffectDraw::Quad(float x0, float y0, float x1, float y1, const OzmQuadCoords* coords, int count, float red,
                         float green, float blue, float alpha) {
    static const float kCorners[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    Call(Gl().Color4f, red, green, blue, alpha);
    Call(Gl().Begin, static_cast<unsigned>(GL_QUADS));
    for (const auto& corner : kCorners) {
        // Coordinates go before the vertex, because Vertex2f takes whatever coordinates and colour
        // are current at that moment.
        for (int i = 0; i < count; ++i)
            Coordinates(coords[i], corner[0], corner[1]);
        Call(Gl().Vertex2f, x0 + corner[0] * (x1 - x0), y0 + corner[1] * (y1 - y0));
    }
    Call(Gl().End);
}

void OzmEffectDraw::Bind(unsigned stage, unsigned target, unsigned name, bool repeat) {
    // Enabling and binding act on the selected stage, so the selection comes first. The stage
    // stays selected on return.
    GLRender::SelectTextureStage(stage);
    Enable(target);
    Call(Gl().BindTexture, target, name);
    // The bind above went straight to GL, so the name recorded for the stage has to follow it.
    GLRender::SetCurrentStageTID(stage, name);
    const int wrap = repeat ? GL_REPEAT : GL_CLAMP;
    Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_WRAP_S), wrap);
    // A 1D texture has no T direction, and setting it there would serve nothing.
    if (target != GL_TEXTURE_1D)
        Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_WRAP_T), wrap);
    Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

// The target must be the one given to Bind; with another, the first would stay enabled on this
// stage.
void OzmEffectDraw::Unbind(unsigned stage, unsigned target) {
    GLRender::SelectTextureStage(stage);
    Call(Gl().BindTexture, target, 0u);
    Disable(target);
    GLRender::SetCurrentStageTID(stage, 0);
}

void OzmEffectDraw::LoadOrtho(float w, float h) {
    Call(Gl().MatrixMode, static_cast<unsigned>(GL_PROJECTION));
    Call(Gl().LoadIdentity);
    // With the window's size as w and h, one unit is one pixel. The depth range -1 to 1 holds the
    // z of 0 that Vertex2f gives.
    Call(Gl().Ortho, 0.0, static_cast<double>(w), 0.0, static_cast<double>(h), -1.0, 1.0);
    Call(Gl().MatrixMode, static_cast<unsigned>(GL_MODELVIEW));
    Call(Gl().LoadIdentity);
}

// Needs one PopOrtho for each call. GL guarantees only two entries on the projection stack, so
// nested calls may overflow it.
void OzmEffectDraw::PushOrtho(float w, float h) {
    Call(Gl().MatrixMode, static_cast<unsigned>(GL_PROJECTION));
    Call(Gl().PushMatrix);
    Call(Gl().MatrixMode, static_cast<unsigned>(GL_MODELVIEW));
    Call(Gl().PushMatrix);
    LoadOrtho(w, h);
}

// Leaves the model view as the current matrix, as LoadOrtho does.
void OzmEffectDraw::PopOrtho() {
    Call(Gl().MatrixMode, static_cast<unsigned>(GL_PROJECTION));
    Call(Gl().PopMatrix);
    Call(Gl().MatrixMode, static_cast<unsigned>(GL_MODELVIEW));
    Call(Gl().PopMatrix);
}

// A copy made at another size would be read at the wrong coordinates and
// updating it past its edges fails: it is made again.
int OzmEffectDraw::CopyFrame(OzmFrameCopy& copy, unsigned target, int w, int h) {
    // Refused before any GL call, so an existing copy keeps its frame.
    if (w <= 0 || h <= 0)
        return 0;
    // Errors left by earlier calls would otherwise be blamed on this copy and get it deleted.
    ClearErrors();
    // A copy made at 800 x 600 and now wanted at 1024 x 768 is deleted here; its name becomes 0,
    // which leads to the fresh path below.
    if (copy.name != 0 && (copy.width != w || copy.height != h))
        DeleteCopy(copy);
    const bool fresh = copy.name == 0;
    if (fresh)
        Call(Gl().GenTextures, 1, &copy.name);
    Call(Gl().BindTexture, target, copy.name);
    if (fresh) {
        // Allocates the image and fills it from the lower left corner of the bound framebuffer.
        // The update path below writes into that same storage.
        Call(Gl().CopyTexImage2D, target, 0, static_cast<unsigned>(GL_RGBA8), 0, 0, w, h, 0);
        Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_WRAP_S), GL_CLAMP);
        Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_WRAP_T), GL_CLAMP);
        Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        copy.width = w;
        copy.height = h;
    } else {
        Call(Gl().CopyTexSubImage2D, target, 0, 0, 0, 0, 0, w, h);
    }
    // Covers both paths and is read before the unbinding and deletion below, so their errors
    // cannot alter the result.
    const bool copied = !HadError();
    Call(Gl().BindTexture, target, 0u);
    if (!copied)
        DeleteCopy(copy);
    return copied ? 1 : 0;
}

// DeleteTexture zeroes the name, so the next CopyFrame creates the texture again.
void OzmEffectDraw::DeleteCopy(OzmFrameCopy& copy) {
    DeleteTexture(copy.name);
    copy.width = 0;
    copy.height = 0;
}

namespace {

bool PixelsAreBlack(int w, int h) {
    static std::vector<unsigned char> pixels;
    // Filled with 0xFF so that a failed read, which leaves the buffer alone, does not pass for
    // black. Four bytes per pixel keep rows at multiples of 4, so the default pack alignment adds
    // no padding.
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0xFF);
    Gl().ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Alpha is left out: (0, 0, 0, 255) counts as black.
    for (size_t i = 0; i < pixels.size(); i += 4)
        if ((pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0)
            return false;
    return true;
}

// The bounds of the w x h pixels with a colour; false when none has one.
bool LitPixels(int w, int h, int bounds[4]) {
    static std::vector<unsigned char> pixels;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    Gl().ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The bounds start inside out, so the first lit pixel sets all four. Lit pixels at (2, 5) and
    // (7, 3) end as x0 = 2, y0 = 3, x1 = 8, y1 = 6.
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            if ((pixels[i] | pixels[i + 1] | pixels[i + 2]) == 0)
                continue;
            x0 = x < x0 ? x : x0;
            y0 = y < y0 ? y : y0;
            x1 = x + 1 > x1 ? x + 1 : x1;
            y1 = y + 1 > y1 ? y + 1 : y1;
        }
    // A lit pixel makes x1 at least 1, so 0 means there was none.
    if (x1 == 0)
        return false;
    bounds[0] = x0;
    bounds[1] = y0;
    bounds[2] = x1;
    bounds[3] = y1;
    return true;
}

}  // namespace

// Works on whichever framebuffer is bound, and a scissor box or colour mask in force still limits
// the clear.
void OzmEffectDraw::ClearToZero() {
    float saved[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Call(Gl().GetFloatv, static_cast<unsigned>(GL_COLOR_CLEAR_VALUE), saved);
    Call(Gl().ClearColor, 0.0f, 0.0f, 0.0f, 0.0f);
    Call(Gl().Clear, static_cast<unsigned>(GL_COLOR_BUFFER_BIT));
    Call(Gl().ClearColor, saved[0], saved[1], saved[2], saved[3]);
}

bool OzmEffectDraw::TargetIsBlack(int w, int h) {
    // The 4096 limit holds the pixel buffer to 4096 * 4096 * 4 bytes, or 64 MiB.
    if (Gl().ReadPixels == nullptr || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return false;
    unsigned black = 0;
    // A recalled answer avoids the read, which makes the processor wait for the graphics work.
    // Each Recall here matches one Remember below.
    if (OzmStillFrame::Recall(black))
        return black != 0;
    black = PixelsAreBlack(w, h) ? 1 : 0;
    OzmStillFrame::Remember(black);
    return black != 0;
}

bool OzmEffectDraw::LitBounds(int w, int h, int bounds[4]) {
    // Starts from the whole target, so the early return below already reports everything as lit.
    bounds[0] = 0;
    bounds[1] = 0;
    bounds[2] = w;
    bounds[3] = h;
    if (Gl().ReadPixels == nullptr || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return true;
    // A probe reads what the shown frame read here: the flag, then the
    // bounds.
    unsigned lit = 0;
    if (OzmStillFrame::Recall(lit)) {
        // Values come back in the order they are stored below: the flag, then x0, y0, x1, y1. A
        // black target stores the flag alone, so no bounds are asked for.
        for (int i = 0; i < 4 && lit != 0; ++i) {
            unsigned value = 0;
            if (!OzmStillFrame::Recall(value)) {
                // Some bounds may already hold recalled values, so the whole target is set again.
                bounds[0] = bounds[1] = 0;
                bounds[2] = w;
                bounds[3] = h;
                return true;
            }
            bounds[i] = static_cast<int>(value);
        }
        return lit != 0;
    }
    // When no pixel is lit, LitPixels leaves the bounds alone and they still span the whole
    // target.
    lit = LitPixels(w, h, bounds) ? 1 : 0;
    OzmStillFrame::Remember(lit);
    for (int i = 0; i < 4 && lit != 0; ++i)
        OzmStillFrame::Remember(static_cast<unsigned>(bounds[i]));
    return lit != 0;
}

// Overwrites both names without deleting what they held, and leaves the new framebuffer and
// texture bound. BoundFramebuffer and BoundRenderbuffer before it and RestoreBindings after it put
// the bindings back.
void OzmEffectDraw::MakeTarget(unsigned& framebuffer, unsigned& texture, int side) {
    Call(Gl().GenFramebuffers, 1, &framebuffer);
    Call(Gl().GenTextures, 1, &texture);
    Call(Gl().BindFramebuffer, static_cast<unsigned>(GL_FRAMEBUFFER), framebuffer);
    Call(Gl().BindTexture, static_cast<unsigned>(GL_TEXTURE_2D), texture);
    // The null pointer allocates storage without filling it, so the contents are undefined until
    // something is drawn or cleared.
    Call(Gl().TexImage2D, static_cast<unsigned>(GL_TEXTURE_2D), 0, GL_RGBA8, side, side, 0,
         static_cast<unsigned>(GL_RGBA), static_cast<unsigned>(GL_UNSIGNED_BYTE), static_cast<const void*>(nullptr));
    Call(Gl().TexParameteri, static_cast<unsigned>(GL_TEXTURE_2D), static_cast<unsigned>(GL_TEXTURE_WRAP_S), GL_CLAMP);
    Call(Gl().TexParameteri, static_cast<unsigned>(GL_TEXTURE_2D), static_cast<unsigned>(GL_TEXTURE_WRAP_T), GL_CLAMP);
    // GL's default minifying filter expects mipmaps, and with level 0 alone the texture would
    // count as incomplete when sampled.
    Call(Gl().TexParameteri, static_cast<unsigned>(GL_TEXTURE_2D), static_cast<unsigned>(GL_TEXTURE_MIN_FILTER),
         GL_LINEAR);
    Call(Gl().TexParameteri, static_cast<unsigned>(GL_TEXTURE_2D), static_cast<unsigned>(GL_TEXTURE_MAG_FILTER),
         GL_LINEAR);
    Call(Gl().FramebufferTexture2D, static_cast<unsigned>(GL_FRAMEBUFFER), static_cast<unsigned>(GL_COLOR_ATTACHMENT0),
         static_cast<unsigned>(GL_TEXTURE_2D), texture, 0);
    // The read and draw buffers are stored in the framebuffer object, so this need not be repeated
    // at later binds.
    Call(Gl().ReadBuffer, static_cast<unsigned>(GL_COLOR_ATTACHMENT0));
    Call(Gl().DrawBuffer, static_cast<unsigned>(GL_COLOR_ATTACHMENT0));
    // An incomplete object is only reported; both names stay set for the caller to delete.
    if (Gl().CheckFramebufferStatus != nullptr &&
        Gl().CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::fputs("Framebuffer error!\n", stderr);
}

// The zeroed name makes a second call do nothing in GL. Deleting the bound framebuffer makes GL
// fall back to framebuffer 0.
void OzmEffectDraw::DeleteFramebuffer(unsigned& framebuffer) {
    if (framebuffer != 0)
        Call(Gl().DeleteFramebuffers, 1, static_cast<const unsigned*>(&framebuffer));
    framebuffer = 0;
}

void OzmEffectDraw::DeleteTexture(unsigned& texture) {
    if (texture != 0)
        Call(Gl().DeleteTextures, 1, static_cast<const unsigned*>(&texture));
    texture = 0;
}

void OzmEffectDraw::DeleteProgram(unsigned& program) {
    if (program != 0)
        Call(Gl().DeleteProgramsARB, 1, static_cast<const unsigned*>(&program));
    program = 0;
}

// Works on the currently selected stage and ends with 0 bound to target there, so an earlier
// binding is lost.
unsigned OzmEffectDraw::MakeTexture(unsigned target) {
    unsigned name = 0;
    Call(Gl().GenTextures, 1, &name);
    Call(Gl().BindTexture, target, name);
    Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_WRAP_S), GL_CLAMP);
    if (target != GL_TEXTURE_1D)
        Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_WRAP_T), GL_CLAMP);
    Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    Call(Gl().TexParameteri, target, static_cast<unsigned>(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    Call(Gl().BindTexture, target, 0u);
    return name;
}

// Reads 256 * 4 = 1024 bytes from texels.
unsigned OzmEffectDraw::MakeRamp(const unsigned char* texels) {
    const unsigned name = MakeTexture(GL_TEXTURE_1D);
    Call(Gl().BindTexture, static_cast<unsigned>(GL_TEXTURE_1D), name);
    Call(Gl().TexImage1D, static_cast<unsigned>(GL_TEXTURE_1D), 0, GL_RGBA8, 256, 0, static_cast<unsigned>(GL_RGBA),
         static_cast<unsigned>(GL_UNSIGNED_BYTE), static_cast<const void*>(texels));
    Call(Gl().BindTexture, static_cast<unsigned>(GL_TEXTURE_1D), 0u);
    return name;
}

// On a 0 result, a generated name stays in the caller's variable and stays bound, so it still has
// to be deleted.
int OzmEffectDraw::LoadProgram(unsigned target, unsigned& name, const char* text) {
    Call(Gl().GenProgramsARB, 1, &name);
    Call(Gl().BindProgramARB, target, name);
    Call(Gl().ProgramStringARB, target, static_cast<unsigned>(GL_PROGRAM_FORMAT_ASCII_ARB),
         static_cast<int>(std::strlen(text)), static_cast<const void*>(text));
    if (name == 0 || Gl().GetIntegerv == nullptr || Gl().ProgramStringARB == nullptr)
        return 0;
    // -1 when the whole text was taken.
    int position = 0;
    Gl().GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    return position == -1 ? 1 : 0;
}

// Binding does not switch the program on; its target has to be enabled separately.
void OzmEffectDraw::BindProgram(unsigned target, unsigned name) {
    Call(Gl().BindProgramARB, target, name);
}

// Environment parameters belong to the target, so every program bound to it sees the same values.
void OzmEffectDraw::EnvParameter(unsigned target, unsigned index, float x, float y, float z, float w) {
    Call(Gl().ProgramEnvParameter4fARB, target, index, x, y, z, w);
}

unsigned OzmEffectDraw::BoundFramebuffer() {
    return static_cast<unsigned>(Integer(GL_FRAMEBUFFER_BINDING));
}

unsigned OzmEffectDraw::BoundRenderbuffer() {
    return static_cast<unsigned>(Integer(GL_RENDERBUFFER_BINDING));
}

// The 2D texture is unbound, not put back, and only on the selected stage.
void OzmEffectDraw::RestoreBindings(unsigned framebuffer, unsigned renderbuffer) {
    Call(Gl().BindRenderbuffer, static_cast<unsigned>(GL_RENDERBUFFER), renderbuffer);
    Call(Gl().BindFramebuffer, static_cast<unsigned>(GL_FRAMEBUFFER), framebuffer);
    Call(Gl().BindTexture, static_cast<unsigned>(GL_TEXTURE_2D), 0u);
}

void OzmEffectDraw::Enable(unsigned cap) {
    Call(Gl().Enable, cap);
}

void OzmEffectDraw::Disable(unsigned cap) {
    Call(Gl().Disable, cap);
}

void OzmEffectDraw::BlendFunc(unsigned source, unsigned destination) {
    Call(Gl().BlendFunc, source, destination);
}

// GL applies this mask to depth clears too, so clearing depth needs it on.
void OzmEffectDraw::DepthMask(bool on) {
    Call(Gl().DepthMask, static_cast<unsigned char>(on ? 1 : 0));
}

void OzmEffectDraw::Viewport(int x, int y, int w, int h) {
    Call(Gl().Viewport, x, y, w, h);
}

// Sends the queued commands on without waiting for them to finish.
void OzmEffectDraw::Flush() {
    Call(Gl().Flush);
}

// Selects which stencil bits may be written, clears included; the mask in StencilFunc only limits
// which bits are compared.
void OzmEffectDraw::StencilMask(unsigned mask) {
    Call(Gl().StencilMask, mask);
}

void OzmEffectDraw::StencilFunc(unsigned function, int reference, unsigned mask) {
    Call(Gl().StencilFunc, function, reference, mask);
}

void OzmEffectDraw::StencilOp(unsigned fail, unsigned depthFail, unsigned pass) {
    Call(Gl().StencilOp, fail, depthFail, pass);
}

// Saves just the state groups in mask, and needs a matching PopAttrib.
void OzmEffectDraw::PushAttrib(unsigned mask) {
    Call(Gl().PushAttrib, mask);
}

void OzmEffectDraw::PopAttrib() {
    Call(Gl().PopAttrib);
}
