/*
 * Redirects a frame into an off-screen framebuffer and brings it to the window at the end. A frame
 * runs Begin, then ReadToWindow, then End, or Release where nothing is to be shown; the active and
 * reading flags record how far it has come and decide what the texture getters return. The GL
 * objects live across frames and are rebuilt when the size changes. Forget must follow a change of
 * context, before the next Begin.
 */
#include "OzmFrameTarget.h"

#include "OzmGLEffects.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"

#include <GL/gl.h>
#include <GL/glext.h>

bool OzmFrameTarget::s_bEnabled = true;
bool OzmFrameTarget::s_bActive = false;
bool OzmFrameTarget::s_bReading = false;
// Set when Make finds the window multisampled or the target incomplete. Begin then stops trying
// until Forget clears it.
bool OzmFrameTarget::s_bUnusable = false;
bool OzmFrameTarget::s_bDrew = false;
bool OzmFrameTarget::s_bToKept = false;
// True only after End has copied the kept picture to the window. Any other way of filling the
// window makes the kept picture out of date.
bool OzmFrameTarget::s_bKeptValid = false;
unsigned OzmFrameTarget::s_nKeptFramebuffer = 0;
unsigned OzmFrameTarget::s_nKeptTexture = 0;
unsigned OzmFrameTarget::s_nFramebuffer = 0;
unsigned OzmFrameTarget::s_nTexture = 0;
unsigned OzmFrameTarget::s_nDepthStencil = 0;
int OzmFrameTarget::s_nWidth = 0;
int OzmFrameTarget::s_nHeight = 0;

namespace {

const OzmGlEffectsApi& Gl() {
    return g_OzmGlEffects;
}

// Begin tests this before any GL object is made, so the methods after it call these entries
// without checks. TexParameteri is not in the list because Make tests it on its own.
bool HaveCalls() {
    const OzmGlEffectsApi& gl = Gl();
    return gl.GetIntegerv != nullptr && gl.GenTextures != nullptr && gl.DeleteTextures != nullptr &&
           gl.BindTexture != nullptr && gl.TexImage2D != nullptr && gl.GenFramebuffers != nullptr &&
           gl.DeleteFramebuffers != nullptr && gl.BindFramebuffer != nullptr && gl.FramebufferTexture2D != nullptr &&
           gl.CheckFramebufferStatus != nullptr && gl.BindRenderbuffer != nullptr &&
           gl.GenRenderbuffers != nullptr && gl.DeleteRenderbuffers != nullptr &&
           gl.RenderbufferStorage != nullptr && gl.FramebufferRenderbuffer != nullptr &&
           gl.BlitFramebuffer != nullptr;
}

int Integer(unsigned name) {
    // Starts at 0 because a failed query writes nothing.
    int value = 0;
    Gl().GetIntegerv(name, &value);
    return value;
}

}  // namespace

bool OzmFrameTarget::Begin(int width, int height) {
    // Cleared before the tests, so a refused frame leaves the later calls with nothing to show and
    // DrewLastFrame false.
    s_bActive = false;
    s_bReading = false;
    s_bToKept = false;
    s_bDrew = false;
    if (!s_bEnabled || s_bUnusable || g_fGammaExponent == 1.0f || width <= 0 || height <= 0 || !HaveCalls())
        return false;
    // Make runs for the first frame and after a resize; at an unchanged size the existing target
    // is reused with its contents.
    if ((s_nFramebuffer == 0 || width != s_nWidth || height != s_nHeight) && !Make(width, height))
        return false;
    Gl().BindFramebuffer(GL_FRAMEBUFFER, s_nFramebuffer);
    s_bActive = true;
    s_bDrew = true;
    return true;
}

void OzmFrameTarget::ReadToWindow() {
    if (!s_bActive)
        return;
    Gl().BindFramebuffer(GL_READ_FRAMEBUFFER, s_nFramebuffer);
    // MakeKept stands last so that the kept picture is made only when a partial frame needs it. If
    // it fails, the pass draws straight into the window.
    s_bToKept = OzmStillFrame::Partial() && !OzmStillFrame::Withheld() && g_fGammaExponent != 1.0f && MakeKept();
    if (s_bToKept && !s_bKeptValid)
        OzmStillFrame::ScissorDamage(false);
    Gl().BindFramebuffer(GL_DRAW_FRAMEBUFFER, s_bToKept ? s_nKeptFramebuffer : 0);
    s_bReading = true;
}

// The window's picture kept in a texture of the target's size.
bool OzmFrameTarget::MakeKept() {
    // An existing picture always fits, because Delete drops it together with the target when the
    // size changes.
    if (s_nKeptFramebuffer != 0)
        return true;
    const OzmGlEffectsApi& gl = Gl();
    const int texture = Integer(GL_TEXTURE_BINDING_RECTANGLE_ARB);
    gl.GenTextures(1, &s_nKeptTexture);
    gl.BindTexture(GL_TEXTURE_RECTANGLE_ARB, s_nKeptTexture);
    gl.TexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, s_nWidth, s_nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  nullptr);
    gl.BindTexture(GL_TEXTURE_RECTANGLE_ARB, static_cast<unsigned>(texture));
    // Only the draw binding is changed and put back. The read binding already holds the target,
    // which ReadToWindow set just before.
    const int drawn = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
    gl.GenFramebuffers(1, &s_nKeptFramebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s_nKeptFramebuffer);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE_ARB, s_nKeptTexture, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<unsigned>(drawn));
    // A new texture has undefined contents.
    s_bKeptValid = false;
    // Nothing is marked unusable here, so the next partial frame tries again.
    if (!complete) {
        gl.DeleteFramebuffers(1, &s_nKeptFramebuffer);
        gl.DeleteTextures(1, &s_nKeptTexture);
        s_nKeptFramebuffer = 0;
        s_nKeptTexture = 0;
        return false;
    }
    return true;
}

// Never non-zero together with DrawnTexture: the reading flag lets only one of them answer at a
// time.
unsigned OzmFrameTarget::FrameTexture(int width, int height) {
    return s_bActive && s_bReading && width == s_nWidth && height == s_nHeight ? s_nTexture : 0;
}

unsigned OzmFrameTarget::DrawnTexture(int width, int height) {
    return s_bActive && !s_bReading && width == s_nWidth && height == s_nHeight ? s_nTexture : 0;
}

void OzmFrameTarget::End() {
    if (!s_bActive)
        return;
    // A blit obeys the scissor, so with the damage still set only that part would reach the
    // window.
    OzmStillFrame::ScissorDamage(false);
    // The pass's own bracket leaves its framebuffer bound for reading too; a
    // pass that stopped before it (no program, no second texture stage)
    // left the target there.
    if (g_fGammaExponent == 1.0f || static_cast<unsigned>(Integer(GL_READ_FRAMEBUFFER_BINDING)) == s_nFramebuffer) {
        // The frame goes over unchanged, pixel for pixel. The kept picture did not receive this
        // frame and can't serve as a base for the next partial one.
        Gl().BindFramebuffer(GL_READ_FRAMEBUFFER, s_nFramebuffer);
        Gl().BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        Gl().BlitFramebuffer(0, 0, s_nWidth, s_nHeight, 0, 0, s_nWidth, s_nHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        s_bKeptValid = false;
    } else if (s_bToKept) {
        // The kept picture, whole, to the window.
        Gl().BindFramebuffer(GL_READ_FRAMEBUFFER, s_nKeptFramebuffer);
        Gl().BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        Gl().BlitFramebuffer(0, 0, s_nWidth, s_nHeight, 0, 0, s_nWidth, s_nHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The next partial frame may now redraw just its damage in the kept picture.
        s_bKeptValid = true;
    } else {
        // The window was drawn whole: the kept picture is an older one.
        s_bKeptValid = false;
    }
    Release();
}

void OzmFrameTarget::Release() {
    // Done even when no target is active, so the scissor never outlasts the frame.
    OzmStillFrame::ScissorDamage(false);
    if (!s_bActive)
        return;
    Gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The drew flag is left alone, so DrewLastFrame still answers for this frame until the next
    // Begin.
    s_bActive = false;
    s_bReading = false;
}

// Only the numbers are dropped, with no GL delete: in the new context the same names could belong
// to other objects. The unusable mark goes too, so the new context gets its own try; s_bEnabled is
// a setting and stays.
void OzmFrameTarget::Forget() {
    s_bActive = false;
    s_bReading = false;
    s_bUnusable = false;
    s_bDrew = false;
    s_bToKept = false;
    s_bKeptValid = false;
    s_nKeptFramebuffer = 0;
    s_nKeptTexture = 0;
    s_nFramebuffer = 0;
    s_nTexture = 0;
    s_nDepthStencil = 0;
    s_nWidth = 0;
    s_nHeight = 0;
}

// Colour in an RGBA8 rectangle texture (read by pixel, as the brightness
// pass reads the frame), depth and stencil in one renderbuffer, as
// the window has them. A multisampled window keeps drawing itself (the
// target would lose its smoothing), as does a driver that cannot complete
// the target.
bool OzmFrameTarget::Make(int width, int height) {
    // Frees the objects of the former size, the kept picture included, before their names are
    // overwritten.
    Delete();
    // GL_SAMPLES describes the framebuffer bound now, so the window has to be bound when Begin is
    // called.
    if (Integer(GL_SAMPLES) > 0) {
        s_bUnusable = true;
        return false;
    }
    const OzmGlEffectsApi& gl = Gl();
    // The three bindings are remembered and put back, so building the target in mid-run leaves the
    // caller's state as it was.
    const int texture = Integer(GL_TEXTURE_BINDING_RECTANGLE_ARB);
    const int renderbuffer = Integer(GL_RENDERBUFFER_BINDING);
    const int framebuffer = Integer(GL_FRAMEBUFFER_BINDING);
    gl.GenTextures(1, &s_nTexture);
    gl.BindTexture(GL_TEXTURE_RECTANGLE_ARB, s_nTexture);
    gl.TexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (gl.TexParameteri != nullptr) {
        gl.TexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gl.BindTexture(GL_TEXTURE_RECTANGLE_ARB, static_cast<unsigned>(texture));
    gl.GenRenderbuffers(1, &s_nDepthStencil);
    gl.BindRenderbuffer(GL_RENDERBUFFER, s_nDepthStencil);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, static_cast<unsigned>(renderbuffer));
    gl.GenFramebuffers(1, &s_nFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, s_nFramebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE_ARB, s_nTexture, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s_nDepthStencil);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(framebuffer));
    if (!complete) {
        // Removes the texture, renderbuffer and framebuffer just made.
        Delete();
        s_bUnusable = true;
        return false;
    }
    // Stored only on success; after a failure the size stays 0, as Delete left it.
    s_nWidth = width;
    s_nHeight = height;
    return true;
}

// Each name is tested by itself, so this works with no target, a complete one, or one without a
// kept picture.
void OzmFrameTarget::Delete() {
    const OzmGlEffectsApi& gl = Gl();
    if (s_nFramebuffer != 0)
        gl.DeleteFramebuffers(1, &s_nFramebuffer);
    if (s_nDepthStencil != 0)
        gl.DeleteRenderbuffers(1, &s_nDepthStencil);
    if (s_nTexture != 0)
        gl.DeleteTextures(1, &s_nTexture);
    if (s_nKeptFramebuffer != 0)
        gl.DeleteFramebuffers(1, &s_nKeptFramebuffer);
    if (s_nKeptTexture != 0)
        gl.DeleteTextures(1, &s_nKeptTexture);
    s_nKeptFramebuffer = 0;
    s_nKeptTexture = 0;
    s_bKeptValid = false;
    s_nFramebuffer = 0;
    s_nDepthStencil = 0;
    s_nTexture = 0;
    s_nWidth = 0;
    s_nHeight = 0;
}
