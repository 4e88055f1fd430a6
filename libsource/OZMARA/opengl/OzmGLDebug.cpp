/*
 * Fills the debug font's table of display-list and bitmap entries by name, after clearing whatever
 * an earlier load left; a null lookup stops at the cleared table.
 */
#include "OzmGLDebug.h"

#include "OzmGL.h"

OzmGlDebugApi g_OzmGlDebug = {};

void OzmGlDebugLoad(void* (*getProc)(const char* name)) {
    g_OzmGlDebug = OzmGlDebugApi{};
    if (getProc == nullptr)
        return;
    OzmGlFetch(g_OzmGlDebug.GenLists, getProc, "glGenLists");
    OzmGlFetch(g_OzmGlDebug.DeleteLists, getProc, "glDeleteLists");
    OzmGlFetch(g_OzmGlDebug.NewList, getProc, "glNewList");
    OzmGlFetch(g_OzmGlDebug.EndList, getProc, "glEndList");
    OzmGlFetch(g_OzmGlDebug.Bitmap, getProc, "glBitmap");
}
