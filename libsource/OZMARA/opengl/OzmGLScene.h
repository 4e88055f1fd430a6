/*
 * Forwards scene state changes to GL through the function pointers in g_OzmGlScene. Each inline
 * wrapper tests its own entry before the call, so a table filled only in part still serves the
 * entries it has. The wrappers keep no copy of what they set: the state lives in the GL context,
 * and a call dropped on a null entry leaves no trace. The constants carry GL's own enum values,
 * which lets callers do without a GL header.
 */
#pragma once
// The GL entry points of the scene frame's state changes: attribute stack,
// depth and stencil set-up, colour writes, lights, light model and the
// vertex programs' environment. Fetched with the renderer's table (OzmGlLoad);
// null without a context, and the calls below then do nothing. Tests may
// fill the table with recorders. Game thread only.

struct OzmGlSceneApi {
    // The parameters spell GL's types as plain C ones: unsigned for GLenum, GLuint and GLbitfield,
    // unsigned char for GLboolean. They must keep matching GL's, since calls go straight through
    // these pointers.
    void (*PushAttrib)(unsigned mask);
    void (*PopAttrib)();
    void (*DepthFunc)(unsigned function);
    void (*LightModelfv)(unsigned name, const float* values);
    void (*StencilFunc)(unsigned function, int reference, unsigned mask);
    void (*StencilOp)(unsigned fail, unsigned depthFail, unsigned pass);
    void (*StencilMask)(unsigned mask);
    void (*ClearStencil)(int value);
    void (*ColorMask)(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void (*ProgramEnvParameter4fARB)(unsigned target, unsigned index, float x, float y, float z, float w);
    void (*Color3f)(float r, float g, float b);
    void (*Fogfv)(unsigned name, const float* values);
    void (*Fogf)(unsigned name, float value);
    unsigned char (*IsEnabled)(unsigned cap);
    // The light manager's GL lights.
    void (*Lightfv)(unsigned light, unsigned name, const float* values);
    void (*Lightf)(unsigned light, unsigned name, float value);
    // Texture-stage combine mode (the grass light-map runs without
    // fragment programs).
    void (*TexEnvi)(unsigned target, unsigned name, int value);
    // Shadow volumes and fog mode.
    void (*FrontFace)(unsigned mode);
    void (*Fogi)(unsigned name, int value);
    // The shadows' window rectangle, and their volumes' two sides counted
    // in one draw (GL 2.0).
    void (*Scissor)(int x, int y, int width, int height);
    // Test this entry before choosing to count both sides in one draw: the wrapper drops the call
    // when it is null, and the stencil operations set earlier would stay in force.
    void (*StencilOpSeparate)(unsigned face, unsigned fail, unsigned depthFail, unsigned pass);
};

extern OzmGlSceneApi g_OzmGlScene;

// Fills the table through getProc; a null getProc empties it.
void OzmGlSceneLoad(void* (*getProc)(const char* name));

// PushAttrib masks are bits and combine with |, so enables with fog are 0x2000 | 0x0080 = 0x2080.
const unsigned kOzmGlColorBufferBitAttrib = 0x00004000;
const unsigned kOzmGlEnableBit = 0x00002000;
const unsigned kOzmGlFogBit = 0x00000080;
const unsigned kOzmGlLequal = 0x0203;
const unsigned kOzmGlAlways = 0x0207;
const unsigned kOzmGlKeep = 0x1E00;
const unsigned kOzmGlReplace = 0x1E01;
const unsigned kOzmGlLightModelAmbient = 0x0B53;
const unsigned kOzmGlColorMaterial = 0x0B57;
const unsigned kOzmGlAmbient = 0x1200;
const unsigned kOzmGlEmission = 0x1600;
const unsigned kOzmGlLineStrip = 0x0003;
// Density acts in the two exponential modes, start and end in the linear one.
const unsigned kOzmGlFogDensity = 0x0B62;
const unsigned kOzmGlFogStart = 0x0B63;
const unsigned kOzmGlFogEnd = 0x0B64;
const unsigned kOzmGlFogColor = 0x0B66;
const unsigned kOzmGlFogMode = 0x0B65;
const unsigned kOzmGlFogLinear = 0x2601;
const unsigned kOzmGlFogExp = 0x0800;
const unsigned kOzmGlFogExp2 = 0x0801;
// GL clamps these two: a decrement at 0 stays 0, and an increment stops at the stencil buffer's
// highest value.
const unsigned kOzmGlIncr = 0x1E02;
const unsigned kOzmGlDecr = 0x1E03;
const unsigned kOzmGlCw = 0x0900;
const unsigned kOzmGlCcw = 0x0901;

// False without a context.
inline bool OzmGlIsEnabled(unsigned cap) {
    // The null test must come first, as && then skips the call.
    return g_OzmGlScene.IsEnabled != nullptr && g_OzmGlScene.IsEnabled(cap) != 0;
}
inline void OzmGlFogf(unsigned name, float value) {
    if (g_OzmGlScene.Fogf)
        g_OzmGlScene.Fogf(name, value);
}
// GL copies the four values during the call, so an array on the stack is enough.
inline void OzmGlFogColor(float r, float g, float b, float a) {
    const float values[4] = {r, g, b, a};
    if (g_OzmGlScene.Fogfv)
        g_OzmGlScene.Fogfv(kOzmGlFogColor, values);
}

// Each push needs its own OzmGlPopAttrib: GL's attribute stack is shallow, and a push on a full
// one raises an error and saves nothing.
inline void OzmGlPushAttrib(unsigned mask) {
    if (g_OzmGlScene.PushAttrib)
        g_OzmGlScene.PushAttrib(mask);
}
inline void OzmGlPopAttrib() {
    if (g_OzmGlScene.PopAttrib)
        g_OzmGlScene.PopAttrib();
}
inline void OzmGlDepthFunc(unsigned function) {
    if (g_OzmGlScene.DepthFunc)
        g_OzmGlScene.DepthFunc(function);
}
inline void OzmGlLightModelAmbient(float r, float g, float b, float a) {
    const float values[4] = {r, g, b, a};
    if (g_OzmGlScene.LightModelfv)
        g_OzmGlScene.LightModelfv(kOzmGlLightModelAmbient, values);
}
// GL compares (reference & mask) with (stored value & mask); the mask here does not limit writes.
inline void OzmGlStencilFunc(unsigned function, int reference, unsigned mask) {
    if (g_OzmGlScene.StencilFunc)
        g_OzmGlScene.StencilFunc(function, reference, mask);
}
// The operations apply, in order, when the stencil test fails, when it passes but depth fails, and
// when both pass.
inline void OzmGlStencilOp(unsigned fail, unsigned depthFail, unsigned pass) {
    if (g_OzmGlScene.StencilOp)
        g_OzmGlScene.StencilOp(fail, depthFail, pass);
}
// This limits stencil clears as well as draws, so bits masked off here survive a clear.
inline void OzmGlStencilMask(unsigned mask) {
    if (g_OzmGlScene.StencilMask)
        g_OzmGlScene.StencilMask(mask);
}
// Sets only the value a later stencil clear writes; nothing is cleared here.
inline void OzmGlClearStencil(int value) {
    if (g_OzmGlScene.ClearStencil)
        g_OzmGlScene.ClearStencil(value);
}
inline void OzmGlColorMask(bool on) {
    if (g_OzmGlScene.ColorMask)
        g_OzmGlScene.ColorMask(on, on, on, on);
}
inline void OzmGlProgramEnvParameter(unsigned target, unsigned index, float x, float y, float z, float w) {
    if (g_OzmGlScene.ProgramEnvParameter4fARB)
        g_OzmGlScene.ProgramEnvParameter4fARB(target, index, x, y, z, w);
}
inline void OzmGlColor3f(float r, float g, float b) {
    if (g_OzmGlScene.Color3f)
        g_OzmGlScene.Color3f(r, g, b);
}
// For a light's position GL applies the modelview matrix current at this call, so the matrix must
// be set first.
inline void OzmGlLightfv(unsigned light, unsigned name, float x, float y, float z, float w) {
    const float values[4] = {x, y, z, w};
    if (g_OzmGlScene.Lightfv)
        g_OzmGlScene.Lightfv(light, name, values);
}
inline void OzmGlLightf(unsigned light, unsigned name, float value) {
    if (g_OzmGlScene.Lightf)
        g_OzmGlScene.Lightf(light, name, value);
}
inline void OzmGlFrontFace(unsigned mode) {
    if (g_OzmGlScene.FrontFace)
        g_OzmGlScene.FrontFace(mode);
}
// The origin is the window's lower left corner, and the rectangle acts only while the scissor test
// is enabled.
inline void OzmGlScissor(int x, int y, int width, int height) {
    if (g_OzmGlScene.Scissor)
        g_OzmGlScene.Scissor(x, y, width, height);
}
inline void OzmGlStencilOpSeparate(unsigned face, unsigned fail, unsigned depthFail, unsigned pass) {
    if (g_OzmGlScene.StencilOpSeparate)
        g_OzmGlScene.StencilOpSeparate(face, fail, depthFail, pass);
}
inline void OzmGlFogi(unsigned name, int value) {
    if (g_OzmGlScene.Fogi)
        g_OzmGlScene.Fogi(name, value);
}
