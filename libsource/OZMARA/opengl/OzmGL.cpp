#include "OzmGL.h"

#include "OzmGLBackEnd.h"

OzmGlApi g_OzmGl = {};

namespace {

template <class T>
void Fetch(T& entry, void* (*getProc)(const char*), const char* name) {
    entry = reinterpret_cast<T>(getProc(name));
}

}  // namespace

void OzmGlLoad(void* (*getProc)(const char* name)) {
    g_OzmGl = OzmGlApi{};
    OzmGlBackEndLoad(getProc);
    if (getProc == nullptr)
        return;
    Fetch(g_OzmGl.Clear, getProc, "glClear");
    Fetch(g_OzmGl.ClearColor, getProc, "glClearColor");
    Fetch(g_OzmGl.Enable, getProc, "glEnable");
    Fetch(g_OzmGl.Disable, getProc, "glDisable");
    Fetch(g_OzmGl.BlendFunc, getProc, "glBlendFunc");
    Fetch(g_OzmGl.Viewport, getProc, "glViewport");
    Fetch(g_OzmGl.GenProgramsARB, getProc, "glGenProgramsARB");
    Fetch(g_OzmGl.BindProgramARB, getProc, "glBindProgramARB");
    Fetch(g_OzmGl.ProgramStringARB, getProc, "glProgramStringARB");
    Fetch(g_OzmGl.Begin, getProc, "glBegin");
    Fetch(g_OzmGl.End, getProc, "glEnd");
    Fetch(g_OzmGl.Color4f, getProc, "glColor4f");
    Fetch(g_OzmGl.Vertex3f, getProc, "glVertex3f");
    Fetch(g_OzmGl.GenTextures, getProc, "glGenTextures");
    Fetch(g_OzmGl.DeleteTextures, getProc, "glDeleteTextures");
    Fetch(g_OzmGl.BindTexture, getProc, "glBindTexture");
    Fetch(g_OzmGl.TexParameteri, getProc, "glTexParameteri");
    Fetch(g_OzmGl.ActiveTextureARB, getProc, "glActiveTextureARB");
}

void OzmGlUnload() {
    g_OzmGl = OzmGlApi{};
    OzmGlBackEndLoad(nullptr);
}
