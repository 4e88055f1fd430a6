/*
 * Loads the scene's fixed-function state entries (depth, stencil, fog, lights, scissor) into
 * g_OzmGlScene. The table is emptied before the lookups, and a null getProc ends the load there.
 * One entry also feeds capability detection, so this load has to come before the capability
 * queries are first asked.
 */
#include "OzmGLScene.h"

#include "OzmGL.h"

OzmGlSceneApi g_OzmGlScene = {};

void OzmGlSceneLoad(void* (*getProc)(const char* name)) {
    g_OzmGlScene = OzmGlSceneApi{};
    if (getProc == nullptr)
        return;
    OzmGlFetch(g_OzmGlScene.PushAttrib, getProc, "glPushAttrib");
    OzmGlFetch(g_OzmGlScene.PopAttrib, getProc, "glPopAttrib");
    OzmGlFetch(g_OzmGlScene.DepthFunc, getProc, "glDepthFunc");
    OzmGlFetch(g_OzmGlScene.LightModelfv, getProc, "glLightModelfv");
    OzmGlFetch(g_OzmGlScene.StencilFunc, getProc, "glStencilFunc");
    OzmGlFetch(g_OzmGlScene.StencilOp, getProc, "glStencilOp");
    OzmGlFetch(g_OzmGlScene.StencilMask, getProc, "glStencilMask");
    OzmGlFetch(g_OzmGlScene.ClearStencil, getProc, "glClearStencil");
    OzmGlFetch(g_OzmGlScene.ColorMask, getProc, "glColorMask");
    OzmGlFetch(g_OzmGlScene.ProgramEnvParameter4fARB, getProc, "glProgramEnvParameter4fARB");
    OzmGlFetch(g_OzmGlScene.Color3f, getProc, "glColor3f");
    OzmGlFetch(g_OzmGlScene.Fogfv, getProc, "glFogfv");
    OzmGlFetch(g_OzmGlScene.Fogf, getProc, "glFogf");
    OzmGlFetch(g_OzmGlScene.IsEnabled, getProc, "glIsEnabled");
    OzmGlFetch(g_OzmGlScene.Lightfv, getProc, "glLightfv");
    OzmGlFetch(g_OzmGlScene.Lightf, getProc, "glLightf");
    OzmGlFetch(g_OzmGlScene.TexEnvi, getProc, "glTexEnvi");
    OzmGlFetch(g_OzmGlScene.FrontFace, getProc, "glFrontFace");
    OzmGlFetch(g_OzmGlScene.Fogi, getProc, "glFogi");
    OzmGlFetch(g_OzmGlScene.Scissor, getProc, "glScissor");
    // OzmSeparateStencilAvailable answers 0 while this is null and keeps that answer until the
    // next reset, even if the entry is filled later.
    OzmGlFetch(g_OzmGlScene.StencilOpSeparate, getProc, "glStencilOpSeparate");
}
