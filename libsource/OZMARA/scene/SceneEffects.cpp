// The frame's shadow, fog, lens-flare and trigger-highlight steps, which
// the shadow and fog code fills in (until then they draw nothing), and the
// two debug passes.
#include "GLRender.h"
#include "Gob.h"
#include "OzmGL.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "Scene.h"
#include "SceneRender.h"

void Scene::RenderShadows(int, int, int, int) {}

void Scene::RenderLensFlares() {}

void Scene::DoHighlightTriggers(bool) {}

void Scene::DoFog() {}

void SetShadowStencilBuffer() {}

void RenderPersonalSpace(Scene* scene) {
    if (renderpersonalspace == 0 || scene == nullptr)
        return;
    OzmGlDisable(enableTranslationTable[OZM_DEPTH_TEST]);
    for (int i = 0; i < scene->m_pObjects.count; ++i) {
        Gob* gob = scene->m_pObjects[i];
        if (gob->m_fPersonalRadius <= 0.0f)
            continue;
        Vector centre = gob->GetPosition();
        GLRender::DrawSphereBound(0.001f, centre, Vector(1.0f, 0.6f, 1.0f), 1.0f, true);
        GLRender::DrawSphereBound(gob->m_fPersonalRadius, centre, Vector(1.0f, 0.6f, 1.0f), 1.0f, true);
        GLRender::DrawSphereBound(gob->m_fCreatureRadius, centre, Vector(1.0f, 0.0f, 1.0f), 1.0f, true);
    }
    OzmGlEnable(enableTranslationTable[OZM_DEPTH_TEST]);
}

void RenderPaths(Scene* scene) {
    if (renderpaths == 0 || scene == nullptr)
        return;
    const int off[3] = {OZM_DEPTH_TEST, OZM_LIGHTING, OZM_TEXTURE_2D};
    for (int index : off)
        OzmGlDisable(enableTranslationTable[index]);
    OzmGlColor3f(0.6f, 1.0f, 1.0f);
    for (int i = 0; i < scene->m_pObjects.count; ++i) {
        const COzmPathInfo& path = scene->m_pObjects[i]->m_PathInfo;
        if (g_OzmGl.Begin)
            g_OzmGl.Begin(kOzmGlLineStrip);
        for (int k = 0; path.m_pPoints != nullptr && k + 3 <= path.m_nCount; k += 3)
            if (g_OzmGl.Vertex3f)
                g_OzmGl.Vertex3f(path.m_pPoints[k], path.m_pPoints[k + 1], path.m_pPoints[k + 2]);
        if (g_OzmGl.End)
            g_OzmGl.End();
    }
    for (int index : off)
        OzmGlEnable(enableTranslationTable[index]);
}
