/*
 * Declares a table of plain function pointers and the one shared instance that effect code calls
 * through. GL's types are spelled as built-in ones, so users of the table need no GL header. A
 * slot is either null or callable, and support is judged slot by slot, not for the table as a
 * whole. OzmGlEffectsLoad rewrites the complete table, which also discards any recorders a test
 * has placed in it.
 */
#pragma once
// The GL entry points of the frame-buffer effects, the soft shadows and the
// gamma pass: render targets, frame copies, full-screen quads and programs.
// Fetched with the renderer's table (OzmGlLoad); null without a context,
// and every effect then draws nothing. Tests may fill the table with
// recorders. Game thread only.

struct OzmGlEffectsApi {
    // Writes as many ints as the queried name has values, so the array must be sized for that
    // name: one for a binding, four for the viewport.
    void (*GetIntegerv)(unsigned name, int* values);
    void (*GetFloatv)(unsigned name, float* values);
    void (*Enable)(unsigned cap);
    void (*Disable)(unsigned cap);
    void (*BlendFunc)(unsigned source, unsigned destination);
    // Also governs Clear: with depth writes off, a depth clear changes nothing.
    void (*DepthMask)(unsigned char on);
    void (*MatrixMode)(unsigned mode);
    // Acts on the stack chosen by MatrixMode, so the matching PopMatrix must run under the same
    // mode.
    void (*PushMatrix)();
    void (*PopMatrix)();
    void (*LoadIdentity)();
    void (*Ortho)(double left, double right, double bottom, double top, double zNear, double zFar);
    void (*Viewport)(int x, int y, int width, int height);
    // Only vertex data calls such as Color4f, MultiTexCoord2fARB and Vertex2f belong between Begin
    // and End; state changes there are GL errors.
    void (*Begin)(unsigned mode);
    void (*End)();
    void (*Color4f)(float red, float green, float blue, float alpha);
    void (*Vertex2f)(float x, float y);
    // Sets the current coordinate, which the next Vertex2f picks up, so it has to come before the
    // vertex.
    void (*MultiTexCoord2fARB)(unsigned unit, float s, float t);
    void (*MultiTexCoord3fARB)(unsigned unit, float s, float t, float r);
    void (*GenTextures)(int count, unsigned* names);
    void (*DeleteTextures)(int count, const unsigned* names);
    void (*BindTexture)(unsigned target, unsigned name);
    void (*TexParameteri)(unsigned target, unsigned name, int value);
    void (*TexImage1D)(unsigned target, int level, int internalFormat, int width, int border, unsigned format,
                       unsigned type, const void* pixels);
    void (*TexImage2D)(unsigned target, int level, int internalFormat, int width, int height, int border,
                       unsigned format, unsigned type, const void* pixels);
    void (*CopyTexImage2D)(unsigned target, int level, unsigned internalFormat, int x, int y, int width,
                           int height, int border);
    // Copies into storage that already exists, unlike CopyTexImage2D, which defines the image
    // anew.
    void (*CopyTexSubImage2D)(unsigned target, int level, int xOffset, int yOffset, int x, int y, int width,
                              int height);
    void (*GenFramebuffers)(int count, unsigned* names);
    void (*DeleteFramebuffers)(int count, const unsigned* names);
    // Name 0 goes back to the window's framebuffer.
    void (*BindFramebuffer)(unsigned target, unsigned name);
    void (*FramebufferTexture2D)(unsigned target, unsigned attachment, unsigned textureTarget, unsigned texture,
                                 int level);
    // Asks about the framebuffer bound to target, so it belongs after the attachments are made and
    // before drawing.
    unsigned (*CheckFramebufferStatus)(unsigned target);
    void (*BindRenderbuffer)(unsigned target, unsigned name);
    void (*DrawBuffer)(unsigned buffer);
    void (*ReadBuffer)(unsigned buffer);
    void (*ClearColor)(float red, float green, float blue, float alpha);
    void (*Clear)(unsigned mask);
    void (*GenProgramsARB)(int count, unsigned* names);
    void (*DeleteProgramsARB)(int count, const unsigned* names);
    void (*BindProgramARB)(unsigned target, unsigned name);
    // Loads text into the program currently bound to target; length gives its size, so no
    // terminating null is needed.
    void (*ProgramStringARB)(unsigned target, unsigned format, int length, const void* text);
    // Environment parameters are shared by all programs of the target and outlast a change of
    // program.
    void (*ProgramEnvParameter4fARB)(unsigned target, unsigned index, float x, float y, float z, float w);
    void (*StencilFunc)(unsigned function, int reference, unsigned mask);
    void (*StencilOp)(unsigned fail, unsigned depthFail, unsigned pass);
    // Limits stencil writes, including those of a stencil Clear.
    void (*StencilMask)(unsigned mask);
    void (*PushAttrib)(unsigned mask);
    void (*PopAttrib)();
    void (*Flush)();
    // The caller owns pixels and must make room for the rows as padded by the current pack
    // alignment.
    void (*ReadPixels)(int x, int y, int width, int height, unsigned format, unsigned type, void* pixels);
    void (*BlendFuncSeparate)(unsigned sourceColour, unsigned destinationColour, unsigned sourceAlpha,
                              unsigned destinationAlpha);
    // The frame drawn off the window (OzmFrameTarget).
    void (*GenRenderbuffers)(int count, unsigned* names);
    void (*DeleteRenderbuffers)(int count, const unsigned* names);
    void (*RenderbufferStorage)(unsigned target, unsigned format, int width, int height);
    void (*FramebufferRenderbuffer)(unsigned target, unsigned attachment, unsigned renderbufferTarget,
                                    unsigned renderbuffer);
    // Takes opposite corners, not sizes: a full 640 by 480 source is 0, 0, 640, 480.
    void (*BlitFramebuffer)(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1,
                            unsigned mask, unsigned filter);
    // The glow's count of bright taps.
    void (*GenQueries)(int count, unsigned* names);
    void (*BeginQuery)(unsigned target, unsigned name);
    // Ends the query active on target, hence no name.
    void (*EndQuery)(unsigned target);
    // Asking for the result itself waits until the GPU has it; asking for its availability does
    // not.
    void (*GetQueryObjectuiv)(unsigned name, unsigned parameter, unsigned* value);
    // Returns and clears a recorded error, so an old error can surface at a later, unrelated
    // check.
    unsigned (*GetError)();
};

extern OzmGlEffectsApi g_OzmGlEffects;

// Fills the table through getProc; a null getProc empties it.
void OzmGlEffectsLoad(void* (*getProc)(const char* name));
