/*
 * Renders a 3D scene inside a GUI rectangle. The object owns a scene, a camera and a list of
 * models; Draw animates the scene, then renders it through the camera into a viewport set to the
 * extent. If the scene or the camera could not be made, setup is skipped and Draw does nothing,
 * but models can still be listed.
 */
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiLayer.h"
#include "CQelResMan.h"

CQVGuiScene::CQVGuiScene() : m_pScene(NewCOzmScene("scene")), m_pCamera(NewCOzmCamera("camera")) {
    if (m_pScene == nullptr || m_pCamera == nullptr)
        return;
    m_pScene->InitBSP(10, 10, 5, true, 10.0f);
    m_pScene->DisableVisibilityGraph();
    m_pScene->SetFog(0);
    m_pCamera->SetClipDist(0.1f, 10000.0f);
    m_pCamera->AttachToScene(m_pScene);
}

CQVGuiScene::~CQVGuiScene() {
    // Every listed model is deleted here, even one added without attaching, so an object may be
    // listed only once and must not be deleted elsewhere while listed.
    for (int i = 0; i < m_lstModels.m_nCount; ++i)
        delete m_lstModels[i];
    m_lstModels.SetSize(0);
    delete m_pCamera;
    delete m_pScene;
    // The title menu's and character generation's images go with the
    // last of their scenes.
    if (g_pQelResMan != nullptr)
        g_pQelResMan->ServeImageUnloadRequests();
}

COzmObject* CQVGuiScene::AddModel(const CQelString& name, int index) {
    COzmObject* object = NewCOzmSceneObject(name.CStr(), "");
    if (object == nullptr)
        return nullptr;
    AddModel(object, index, 1);
    return object;
}

int CQVGuiScene::AddModel(COzmObject* object, int index, int attach) {
    if (object == nullptr)
        return 0;
    // With 3 models, an index of -1 or 3 appends.
    if (index < 0 || index >= m_lstModels.m_nCount)
        m_lstModels.Add(object);
    else
        m_lstModels.Insert(object, index);
    if (attach && m_pScene != nullptr)
        object->AttachToScene(m_pScene);
    return 1;
}

void CQVGuiScene::RemoveModel(int index, int destroy) {
    if (index < 0 || index >= m_lstModels.m_nCount)
        return;
    COzmObject* object = m_lstModels[index];
    m_lstModels.DelIndex(index);
    // Without destroy, the object outlives its entry and the caller has to delete it.
    if (destroy)
        delete object;
}

void CQVGuiScene::Draw(float dt) {
    if (m_pScene == nullptr || m_pCamera == nullptr)
        return;
    m_pScene->Animate(dt);
    const CQVGuiExtent& e = m_cExtent;
    if (g_cQVGuiLayer.SetupViewport(e.m_nLeft, e.m_nTop, e.m_nWidth, e.m_nHeight, m_vClearColor, true, 1.0f)) {
        m_pCamera->RenderScene();
        g_cQVGuiLayer.CloseViewport();
    }
}
