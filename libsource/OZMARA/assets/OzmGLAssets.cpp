/*
 * Clears the table to null before fetching each entry point by name through the caller's lookup,
 * so a reload keeps no pointer from an earlier context.
 */
#include "OzmGLAssets.h"

#include "OzmGL.h"

OzmGlAssetsApi g_OzmGlAssets = {};

void OzmGlAssetsLoad(void* (*getProc)(const char* name)) {
    g_OzmGlAssets = OzmGlAssetsApi{};
    if (getProc == nullptr)
        return;
    OzmGlFetch(g_OzmGlAssets.DepthMask, getProc, "glDepthMask");
    OzmGlFetch(g_OzmGlAssets.AlphaFunc, getProc, "glAlphaFunc");
    OzmGlFetch(g_OzmGlAssets.Materialfv, getProc, "glMaterialfv");
    OzmGlFetch(g_OzmGlAssets.ReadPixels, getProc, "glReadPixels");
    OzmGlFetch(g_OzmGlAssets.PixelStorei, getProc, "glPixelStorei");
}
