/*
 * Fills the table of GL calls for state queries, matrices, texture units and client arrays.
 * OzmGlLoad calls the loader with a real getProc for a new context, and OzmGlUnload calls it with
 * null.
 */
#include "OzmGLBackEnd.h"
#include "OzmGL.h"

OzmGlBackEndApi g_OzmGlBackEnd = {};

void OzmGlBackEndLoad(void* (*getProc)(const char* name)) {
    // Cleared before the null test, which is what makes a null getProc act as an unload.
    g_OzmGlBackEnd = OzmGlBackEndApi{};
    if (getProc == nullptr)
        return;
    // Entries are fetched independently, so one the driver lacks stays null while the rest are
    // filled; a caller tests the entry it needs.
    OzmGlFetch(g_OzmGlBackEnd.GetString, getProc, "glGetString");
    OzmGlFetch(g_OzmGlBackEnd.GetIntegerv, getProc, "glGetIntegerv");
    OzmGlFetch(g_OzmGlBackEnd.GetFloatv, getProc, "glGetFloatv");
    OzmGlFetch(g_OzmGlBackEnd.MatrixMode, getProc, "glMatrixMode");
    OzmGlFetch(g_OzmGlBackEnd.LoadIdentity, getProc, "glLoadIdentity");
    OzmGlFetch(g_OzmGlBackEnd.MultMatrixf, getProc, "glMultMatrixf");
    OzmGlFetch(g_OzmGlBackEnd.Rotatef, getProc, "glRotatef");
    OzmGlFetch(g_OzmGlBackEnd.Translatef, getProc, "glTranslatef");
    OzmGlFetch(g_OzmGlBackEnd.ActiveTextureARB, getProc, "glActiveTextureARB");
    OzmGlFetch(g_OzmGlBackEnd.ClientActiveTextureARB, getProc, "glClientActiveTextureARB");
    OzmGlFetch(g_OzmGlBackEnd.EnableClientState, getProc, "glEnableClientState");
    OzmGlFetch(g_OzmGlBackEnd.DisableClientState, getProc, "glDisableClientState");
    OzmGlFetch(g_OzmGlBackEnd.EnableVertexAttribArrayARB, getProc, "glEnableVertexAttribArrayARB");
    OzmGlFetch(g_OzmGlBackEnd.DisableVertexAttribArrayARB, getProc, "glDisableVertexAttribArrayARB");
    OzmGlFetch(g_OzmGlBackEnd.PushMatrix, getProc, "glPushMatrix");
    OzmGlFetch(g_OzmGlBackEnd.PopMatrix, getProc, "glPopMatrix");
    OzmGlFetch(g_OzmGlBackEnd.PolygonMode, getProc, "glPolygonMode");
}
