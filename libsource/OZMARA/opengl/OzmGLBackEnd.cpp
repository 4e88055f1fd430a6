#include "OzmGLBackEnd.h"

OzmGlBackEndApi g_OzmGlBackEnd = {};

namespace {

template <class T>
void Fetch(T& entry, void* (*getProc)(const char*), const char* name) {
    entry = reinterpret_cast<T>(getProc(name));
}

}  // namespace

void OzmGlBackEndLoad(void* (*getProc)(const char* name)) {
    g_OzmGlBackEnd = OzmGlBackEndApi{};
    if (getProc == nullptr)
        return;
    Fetch(g_OzmGlBackEnd.GetString, getProc, "glGetString");
    Fetch(g_OzmGlBackEnd.GetIntegerv, getProc, "glGetIntegerv");
    Fetch(g_OzmGlBackEnd.GetFloatv, getProc, "glGetFloatv");
    Fetch(g_OzmGlBackEnd.MatrixMode, getProc, "glMatrixMode");
    Fetch(g_OzmGlBackEnd.LoadIdentity, getProc, "glLoadIdentity");
    Fetch(g_OzmGlBackEnd.MultMatrixf, getProc, "glMultMatrixf");
    Fetch(g_OzmGlBackEnd.Rotatef, getProc, "glRotatef");
    Fetch(g_OzmGlBackEnd.Translatef, getProc, "glTranslatef");
    Fetch(g_OzmGlBackEnd.ActiveTextureARB, getProc, "glActiveTextureARB");
    Fetch(g_OzmGlBackEnd.ClientActiveTextureARB, getProc, "glClientActiveTextureARB");
    Fetch(g_OzmGlBackEnd.EnableClientState, getProc, "glEnableClientState");
    Fetch(g_OzmGlBackEnd.DisableClientState, getProc, "glDisableClientState");
    Fetch(g_OzmGlBackEnd.EnableVertexAttribArrayARB, getProc, "glEnableVertexAttribArrayARB");
    Fetch(g_OzmGlBackEnd.DisableVertexAttribArrayARB, getProc, "glDisableVertexAttribArrayARB");
}
