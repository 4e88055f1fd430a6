/*
 * Resolves the GL entries used by the frame-buffer effects into the shared table g_OzmGlEffects. A
 * load first empties the table, then looks the names up one by one, so the result depends on the
 * current getProc alone. Several entries also sit in the other tables; each table holds its own
 * copy, and replacing a pointer here does not change theirs.
 */
#include "OzmGLEffects.h"

#include "OzmGL.h"

// Null in every slot from program start, so a test for null works even before the first load.
OzmGlEffectsApi g_OzmGlEffects = {};

void OzmGlEffectsLoad(void* (*getProc)(const char* name)) {
    // Emptying first matters on a reload: a name the new lookup cannot find must not leave the
    // previous pointer behind.
    g_OzmGlEffects = OzmGlEffectsApi{};
    if (getProc == nullptr)
        return;
    OzmGlEffectsApi& gl = g_OzmGlEffects;
    OzmGlFetch(gl.GetIntegerv, getProc, "glGetIntegerv");
    OzmGlFetch(gl.GetFloatv, getProc, "glGetFloatv");
    OzmGlFetch(gl.Enable, getProc, "glEnable");
    OzmGlFetch(gl.Disable, getProc, "glDisable");
    OzmGlFetch(gl.BlendFunc, getProc, "glBlendFunc");
    OzmGlFetch(gl.DepthMask, getProc, "glDepthMask");
    OzmGlFetch(gl.MatrixMode, getProc, "glMatrixMode");
    OzmGlFetch(gl.PushMatrix, getProc, "glPushMatrix");
    OzmGlFetch(gl.PopMatrix, getProc, "glPopMatrix");
    OzmGlFetch(gl.LoadIdentity, getProc, "glLoadIdentity");
    OzmGlFetch(gl.Ortho, getProc, "glOrtho");
    OzmGlFetch(gl.Viewport, getProc, "glViewport");
    OzmGlFetch(gl.Begin, getProc, "glBegin");
    OzmGlFetch(gl.End, getProc, "glEnd");
    OzmGlFetch(gl.Color4f, getProc, "glColor4f");
    OzmGlFetch(gl.Vertex2f, getProc, "glVertex2f");
    OzmGlFetch(gl.MultiTexCoord2fARB, getProc, "glMultiTexCoord2fARB");
    OzmGlFetch(gl.MultiTexCoord3fARB, getProc, "glMultiTexCoord3fARB");
    OzmGlFetch(gl.GenTextures, getProc, "glGenTextures");
    OzmGlFetch(gl.DeleteTextures, getProc, "glDeleteTextures");
    OzmGlFetch(gl.BindTexture, getProc, "glBindTexture");
    OzmGlFetch(gl.TexParameteri, getProc, "glTexParameteri");
    OzmGlFetch(gl.TexImage1D, getProc, "glTexImage1D");
    OzmGlFetch(gl.TexImage2D, getProc, "glTexImage2D");
    OzmGlFetch(gl.CopyTexImage2D, getProc, "glCopyTexImage2D");
    OzmGlFetch(gl.CopyTexSubImage2D, getProc, "glCopyTexSubImage2D");
    // Framebuffer calls are requested under their names without a suffix. BindFramebuffer also
    // serves as a sign of support: while it is null, OzmGetAvailableStencilBits takes the window
    // to be the only framebuffer.
    OzmGlFetch(gl.GenFramebuffers, getProc, "glGenFramebuffers");
    OzmGlFetch(gl.DeleteFramebuffers, getProc, "glDeleteFramebuffers");
    OzmGlFetch(gl.BindFramebuffer, getProc, "glBindFramebuffer");
    OzmGlFetch(gl.FramebufferTexture2D, getProc, "glFramebufferTexture2D");
    OzmGlFetch(gl.CheckFramebufferStatus, getProc, "glCheckFramebufferStatus");
    OzmGlFetch(gl.BindRenderbuffer, getProc, "glBindRenderbuffer");
    OzmGlFetch(gl.DrawBuffer, getProc, "glDrawBuffer");
    OzmGlFetch(gl.ReadBuffer, getProc, "glReadBuffer");
    OzmGlFetch(gl.ClearColor, getProc, "glClearColor");
    OzmGlFetch(gl.Clear, getProc, "glClear");
    // The program calls are the ARB assembly-program interface, not GLSL program objects; names
    // generated here belong with BindProgramARB and DeleteProgramsARB.
    OzmGlFetch(gl.GenProgramsARB, getProc, "glGenProgramsARB");
    OzmGlFetch(gl.DeleteProgramsARB, getProc, "glDeleteProgramsARB");
    OzmGlFetch(gl.BindProgramARB, getProc, "glBindProgramARB");
    OzmGlFetch(gl.ProgramStringARB, getProc, "glProgramStringARB");
    OzmGlFetch(gl.ProgramEnvParameter4fARB, getProc, "glProgramEnvParameter4fARB");
    OzmGlFetch(gl.StencilFunc, getProc, "glStencilFunc");
    OzmGlFetch(gl.StencilOp, getProc, "glStencilOp");
    OzmGlFetch(gl.StencilMask, getProc, "glStencilMask");
    OzmGlFetch(gl.PushAttrib, getProc, "glPushAttrib");
    OzmGlFetch(gl.PopAttrib, getProc, "glPopAttrib");
    OzmGlFetch(gl.Flush, getProc, "glFlush");
    OzmGlFetch(gl.ReadPixels, getProc, "glReadPixels");
    OzmGlFetch(gl.BlendFuncSeparate, getProc, "glBlendFuncSeparate");
    // Renderbuffer storage and the blit complete the framebuffer group above; a caller that needs
    // both groups has to test the entries of both.
    OzmGlFetch(gl.GenRenderbuffers, getProc, "glGenRenderbuffers");
    OzmGlFetch(gl.DeleteRenderbuffers, getProc, "glDeleteRenderbuffers");
    OzmGlFetch(gl.RenderbufferStorage, getProc, "glRenderbufferStorage");
    OzmGlFetch(gl.FramebufferRenderbuffer, getProc, "glFramebufferRenderbuffer");
    OzmGlFetch(gl.BlitFramebuffer, getProc, "glBlitFramebuffer");
    // Query entries are looked up separately from the drawing entries, so they can be null while
    // the rest of the table works.
    OzmGlFetch(gl.GenQueries, getProc, "glGenQueries");
    OzmGlFetch(gl.BeginQuery, getProc, "glBeginQuery");
    OzmGlFetch(gl.EndQuery, getProc, "glEndQuery");
    OzmGlFetch(gl.GetQueryObjectuiv, getProc, "glGetQueryObjectuiv");
    OzmGlFetch(gl.GetError, getProc, "glGetError");
}
