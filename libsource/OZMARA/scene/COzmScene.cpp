/*
 * Keeps one list of live scenes for lookup by name, stores the fog and ambient settings, and
 * answers the rest of the interface with null, 0 or no action, so that a derived scene overrides
 * what it supports. The constructor puts a scene on the list and the destructor takes it off,
 * which keeps FindScene from returning a destroyed scene. The fade mode is a single global, so
 * setting it through one scene changes it for all.
 */
#include "COzmScene.h"

#include "COzmObject.h"
#include "Gob.h"
#include "List.h"
#include "NewCOzmObject.h"
#include "OzmSceneControl.h"
#include "Scene.h"
#include "WinRuntimeExtras.h"

int g_nGeomFadeEnabled = ENABLE_FADE;

namespace {

// The list is made on first use and never deleted, so scenes built or destroyed during static
// start-up and shutdown still find it.
List<COzmScene*>& SceneRegistry() {
    static List<COzmScene*>* scenes = new List<COzmScene*>;
    return *scenes;
}

}  // namespace

COzmScene::COzmScene(const char* name)
    : m_sName(name != nullptr ? name : ""), m_bFog(0), m_fFogNear(0.0f), m_fFogFar(0.0f) {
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

int COzmScene::SpawnRooms(const char*) {
    return 0;
}

COzmRoom* COzmScene::FindRoom(const char*) {
    return nullptr;
}

COzmRoom* COzmScene::GetRoom(int) {
    return nullptr;
}

int COzmScene::GetNumRooms() {
    return 0;
}

void COzmScene::InitBSP(int, int, int, bool, float) {}

int COzmScene::LoadVisibility(const char*) {
    return 0;
}

int COzmScene::SaveVisibility(const char*, const char*) {
    return 0;
}

void COzmScene::SetCurrentRoom(COzmRoom*) {}

void COzmScene::SetCurrentRoom(int) {}

int COzmScene::EnableVisibilityGraph() {
    return 0;
}

COzmObject* COzmScene::SpawnTile(const char*, const Vector&, int, int) {
    return nullptr;
}

void COzmScene::SetTileLights(const Vector&, const Vector&, const Vector&) {}

void COzmScene::SetTileFlames(const Vector&, COzmObject*, COzmObject*) {}

void COzmScene::ReplaceTileTexture(const Vector&, const char*, const char*) {}

void COzmScene::DeleteTile(const Vector&) {}

void COzmScene::DisableVisibilityGraph() {}

void COzmScene::FinishSceneGeometry() {}

void COzmScene::ComputeStaticLighting() {}

// A refused mode leaves the current one in place: 3 returns 0 and changes nothing, since the modes
// are single values and not bits to combine.
int COzmScene::SetGeomFadeProperties(int mode) {
    if (mode != ENABLE_FADE && mode != DISABLE_FADE && mode != ALWAYS_FADE)
        return 0;
    g_nGeomFadeEnabled = mode;
    return 1;
}

bool COzmScene::IsGeomFadeEnabled() {
    // ALWAYS_FADE gives false here just as DISABLE_FADE does; code that must tell them apart has
    // to read the global.
    return g_nGeomFadeEnabled == ENABLE_FADE;
}

int COzmScene::HitCheck(Vector, Vector, Vector*, CHitInfo*) {
    return 0;
}

void COzmScene::GetFogRange(float& fogNear, float& fogFar) {
    fogNear = m_fFogNear;
    fogFar = m_fFogFar;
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
    return new Scene(name);
}

COzmObject* NewCOzmSceneObject(const char* modelName, const char* objectName) {
    return NewCOzmObject(modelName, objectName, nullptr, nullptr);
}
