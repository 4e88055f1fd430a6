#include "COzmScene.h"

#include "COzmObject.h"
#include "Gob.h"
#include "List.h"
#include "NewCOzmObject.h"
#include "OzmSceneControl.h"
#include "WinRuntimeExtras.h"

namespace {

List<COzmScene*>& SceneRegistry() {
    static List<COzmScene*>* scenes = new List<COzmScene*>;
    return *scenes;
}

}  // namespace

COzmScene::COzmScene(const char* name)
    : m_sName(name != nullptr ? name : ""),
      m_bFog(0),
      m_fFogNear(0.0f),
      m_fFogFar(0.0f),
      m_nGeomFade(ENABLE_FADE) {
    SceneRegistry().Add(this);
}

COzmScene::~COzmScene() {
    SceneRegistry().Remove(this);
}

COzmScene* FindScene(const char* name) {
    if (name == nullptr)
        return nullptr;
    List<COzmScene*>& scenes = SceneRegistry();
    for (int i = 0; i < scenes.count; ++i)
        if (_stricmp(scenes[i]->m_sName.c_str(), name) == 0)
            return scenes[i];
    return nullptr;
}

COzmObject* COzmScene::SpawnRoom(const char*, const Vector&, const Quaternion&) {
    return nullptr;
}

COzmRoom* COzmScene::FindRoom(const char*) {
    return nullptr;
}

void COzmScene::InitBSP(int, int, int, bool, float) {}

int COzmScene::LoadVisibility(const char*) {
    return 0;
}

void COzmScene::SetCurrentRoom(int) {}

void COzmScene::EnableVisibilityGraph() {}

void COzmScene::DisableVisibilityGraph() {}

void COzmScene::FinishSceneGeometry() {}

void COzmScene::ComputeStaticLighting() {}

void COzmScene::SetGeomFadeProperties(int mode) {
    m_nGeomFade = mode;
}

void COzmScene::SetFog(int on) {
    m_bFog = on;
}

void COzmScene::SetFogRange(float fogNear, float fogFar) {
    m_fFogNear = fogNear;
    m_fFogFar = fogFar;
}

void COzmScene::SetFogColor(const Vector& colour) {
    m_vFogColor = colour;
}

void COzmScene::SetAmbient(const Vector& colour) {
    m_vAmbient = colour;
}

void COzmScene::Animate(float) {}

Vector COzmScene::GetWindVector(const Vector&, float) {
    return OzmGetGlobalWind();
}

COzmScene* NewCOzmScene(const char* name) {
    return new COzmScene(name);
}

COzmObject* NewCOzmSceneObject(const char* modelName, const char* objectName) {
    return NewCOzmObject(modelName, objectName, nullptr, nullptr);
}
