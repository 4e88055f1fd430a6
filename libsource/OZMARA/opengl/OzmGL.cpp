/*
 * Fills the renderer's main table of GL entry points and passes the same loader on to the tables
 * of the other areas. OzmGlLoad runs when a context is made and OzmGlUnload empties the tables
 * again, both resetting the array tracking so that nothing recorded for one context is used in the
 * next.
 */
#include "OzmGL.h"

#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLDebug.h"
#include "OzmGLEffects.h"
#include "OzmGLGui.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "OzmGlArrays.h"

OzmGlApi g_OzmGl = {};

void OzmGlLoad(void* (*getProc)(const char* name)) {
    // Emptied first, so no pointer from an earlier context survives a reload.
    g_OzmGl = OzmGlApi{};
    // A new context holds no arrays and no buffers.
    OzmGlArrays::Reset();
    OzmGlBackEndLoad(getProc);
    OzmGlDataLoad(getProc);
    OzmGlAssetsLoad(getProc);
    OzmGlGuiLoad(getProc);
    OzmGlSceneLoad(getProc);
    OzmGlMeshLoad(getProc);
    OzmGlDebugLoad(getProc);
    OzmGlEffectsLoad(getProc);
    // Tested after the other loaders have run, so a null getProc reaches them as well;
    // OzmGlBackEndLoad, for one, then just empties its table.
    if (getProc == nullptr)
        return;
    // A null from getProc is stored as it is. The inline wrappers such as OzmGlClear skip a null
    // entry; code that calls through g_OzmGl directly has to test it first.
    OzmGlFetch(g_OzmGl.Clear, getProc, "glClear");
    OzmGlFetch(g_OzmGl.ClearColor, getProc, "glClearColor");
    OzmGlFetch(g_OzmGl.Enable, getProc, "glEnable");
    OzmGlFetch(g_OzmGl.Disable, getProc, "glDisable");
    OzmGlFetch(g_OzmGl.BlendFunc, getProc, "glBlendFunc");
    OzmGlFetch(g_OzmGl.Viewport, getProc, "glViewport");
    OzmGlFetch(g_OzmGl.GenProgramsARB, getProc, "glGenProgramsARB");
    OzmGlFetch(g_OzmGl.BindProgramARB, getProc, "glBindProgramARB");
    OzmGlFetch(g_OzmGl.ProgramStringARB, getProc, "glProgramStringARB");
    OzmGlFetch(g_OzmGl.Begin, getProc, "glBegin");
    OzmGlFetch(g_OzmGl.End, getProc, "glEnd");
    OzmGlFetch(g_OzmGl.Color4f, getProc, "glColor4f");
    OzmGlFetch(g_OzmGl.Vertex3f, getProc, "glVertex3f");
    OzmGlFetch(g_OzmGl.GenTextures, getProc, "glGenTextures");
    OzmGlFetch(g_OzmGl.DeleteTextures, getProc, "glDeleteTextures");
    OzmGlFetch(g_OzmGl.BindTexture, getProc, "glBindTexture");
    OzmGlFetch(g_OzmGl.IsTexture, getProc, "glIsTexture");
    OzmGlFetch(g_OzmGl.TexParameteri, getProc, "glTexParameteri");
    OzmGlFetch(g_OzmGl.ActiveTextureARB, getProc, "glActiveTextureARB");
}

void OzmGlUnload() {
    g_OzmGl = OzmGlApi{};
    OzmGlArrays::Reset();
    // A null loader stands for no context.
    OzmGlBackEndLoad(nullptr);
    OzmGlDataLoad(nullptr);
    OzmGlAssetsLoad(nullptr);
    OzmGlGuiLoad(nullptr);
    OzmGlSceneLoad(nullptr);
    OzmGlMeshLoad(nullptr);
    OzmGlDebugLoad(nullptr);
    OzmGlEffectsLoad(nullptr);
}
