#pragma once
// The GL entry points the renderer calls, fetched from the current context
// when the device makes one. Without a context every entry is null and each
// call below does nothing, so the shell runs the same with no GL at all.
// Tests may fill the table with recorders. Game thread only.

struct OzmGlApi {
    void (*Clear)(unsigned mask);
    void (*ClearColor)(float red, float green, float blue, float alpha);
    void (*Enable)(unsigned cap);
    void (*Disable)(unsigned cap);
    void (*BlendFunc)(unsigned source, unsigned destination);
    void (*Viewport)(int x, int y, int width, int height);
    void (*GenProgramsARB)(int count, unsigned* names);
    void (*BindProgramARB)(unsigned target, unsigned name);
    void (*ProgramStringARB)(unsigned target, unsigned format, int length, const void* text);
    void (*Begin)(unsigned mode);
    void (*End)();
    void (*Color4f)(float red, float green, float blue, float alpha);
    void (*Vertex3f)(float x, float y, float z);
    // Texture names, binding and parameters (the texture cache).
    void (*GenTextures)(int count, unsigned* names);
    void (*DeleteTextures)(int count, const unsigned* names);
    void (*BindTexture)(unsigned target, unsigned name);
    unsigned char (*IsTexture)(unsigned name);
    void (*TexParameteri)(unsigned target, unsigned name, int value);
    void (*ActiveTextureARB)(unsigned stage);
};

extern OzmGlApi g_OzmGl;

// Fills the table through getProc (names as in GL); entries it cannot find
// stay null.
void OzmGlLoad(void* (*getProc)(const char* name));

// One entry of a GL table from the loader (null when the driver lacks it).
template <class T>
void OzmGlFetch(T& entry, void* (*getProc)(const char*), const char* name) {
    entry = reinterpret_cast<T>(getProc(name));
}
void OzmGlUnload();

const unsigned kOzmGlColorBufferBit = 0x4000;
const unsigned kOzmGlDepthBufferBit = 0x0100;
const unsigned kOzmGlStencilBufferBit = 0x0400;
const unsigned kOzmGlLight0 = 0x4000;
const unsigned kOzmGlPoints = 0x0000;
const unsigned kOzmGlVertexProgramARB = 0x8620;
const unsigned kOzmGlFragmentProgramARB = 0x8804;
const unsigned kOzmGlProgramFormatAsciiARB = 0x8875;

inline void OzmGlClear(unsigned mask) {
    if (g_OzmGl.Clear)
        g_OzmGl.Clear(mask);
}
inline void OzmGlClearColor(float r, float g, float b, float a) {
    if (g_OzmGl.ClearColor)
        g_OzmGl.ClearColor(r, g, b, a);
}
inline void OzmGlEnable(unsigned cap) {
    if (g_OzmGl.Enable && cap != 0)
        g_OzmGl.Enable(cap);
}
inline void OzmGlDisable(unsigned cap) {
    if (g_OzmGl.Disable && cap != 0)
        g_OzmGl.Disable(cap);
}
inline void OzmGlBlendFunc(unsigned source, unsigned destination) {
    if (g_OzmGl.BlendFunc)
        g_OzmGl.BlendFunc(source, destination);
}
inline void OzmGlViewport(int x, int y, int w, int h) {
    if (g_OzmGl.Viewport)
        g_OzmGl.Viewport(x, y, w, h);
}
