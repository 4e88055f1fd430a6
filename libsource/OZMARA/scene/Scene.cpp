/*
 * Keeps a scene's objects, lights, emitters, wind and partition together and answers segment hit
 * tests against them. ChildAdd and ChildRemove mirror each other, so that the object, camera and
 * emitter lists, the light manager and the partition agree. Hit tests try static geometry first
 * and then objects, each hit shortening the segment so that only something nearer can replace it.
 * The destructor sends the objects away while the managers and the tree they are filed in still
 * exist.
 */
#include "Scene.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "BSPNode.h"
#include "CHitInfo.h"
#include "COzmRoom.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "MaxTree.h"
#include "NewCOzmObject.h"
#include "OzmGLExt.h"
#include "OzmGlobals.h"
#include "OzmSceneControl.h"
#include "LightManager.h"
#include "Part.h"
#include "RenderBuckets.h"
#include "SceneBSP.h"
#include "VertexProgram.h"
#include "WindManager.h"
#include "nodedata.h"
#include "Intersect.h"
#include "WinRuntimeExtras.h"

Scene* g_pLastScene = nullptr;
CHitInfo* CurrentHitInfo = nullptr;
COzmObject* g_pOnlyGob = nullptr;
float g_DesatureFactor = 0.65f;

namespace {

// Counts the focus models made, one per scene.
int g_nFocusModels = 0;

const char* const kEffectTextures[7] = {"filmnoisetex", "distortiontex", "dirtytex", "dirtytex2",
                                        "dirtytex3",    "fx_Clair01",    "Holotex"};

// Model class bits that keep an object out of scene hit checks.
constexpr uint16_t kFlaggedModel = 0x1;
constexpr uint16_t kNeverHitBits = 0x2 | 0x80;
constexpr uint16_t kClassifiedBits = 0x14;
constexpr uint16_t kClassifiedUnlessOpen = 0x20;
constexpr uint16_t kOpenBit = 0x400;

// Scenes and objects share one set of names here, so a scene may not take an object's name either.
bool SceneNameTaken(const char* name) {
    return FindScene(name) != nullptr || FindGob(name) != nullptr;
}

// name itself when free, else name and the first free number from 1; the
// name is cut wherever needed so that name and number fit the field.
void MakeUniqueSceneName(const char* name, char* out) {
    // One byte is kept for the terminator.
    const size_t room = Scene::kNameBytes - 1;
    std::string candidate(name, strnlen(name, room));
    for (unsigned long n = 1; SceneNameTaken(candidate.c_str()); ++n) {
        const std::string number = std::to_string(n);
        // The stem is cut again from the original name for each number. With room for 8
        // characters, a taken "corridor" becomes "corrido1", and the tenth try is "corrid10".
        candidate.assign(name, strnlen(name, room - number.size()));
        candidate += number;
    }
    std::memcpy(out, candidate.c_str(), candidate.size() + 1);
}

// Visits a part before its children. The visitor is copied at each level, so anything it must
// remember has to be captured by reference.
template <typename Visit>
void DepthFirst(Part* part, Visit visit) {
    if (part == nullptr)
        return;
    visit(part);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        DepthFirst(part->m_pChildren[i], visit);
}

bool SkippedByHitCheck(Gob* gob, CHitInfo* info) {
    // An object without a model gets bits 0, so no class bit can exclude it; the ignore list still
    // can.
    const uint16_t bits = gob->m_pModel != nullptr ? gob->m_pModel->m_nClassBits : 0;
    if (gob->m_pModel != nullptr && (bits & kFlaggedModel) != 0 && !info->m_bIncludeFlaggedModels)
        return true;
    if (gob->m_pModel != nullptr && gob->m_bDistortion)
        return true;
    if ((bits & kNeverHitBits) != 0)
        return true;
    // With this option on, bits 0x20 alone keep an object out, while 0x420 lets it be tested
    // because the open bit is set.
    if (info->m_bSkipClassifiedModels &&
        ((bits & kClassifiedBits) != 0 || ((bits & kClassifiedUnlessOpen) != 0 && (bits & kOpenBit) == 0)))
        return true;
    for (int i = 0; i < info->m_pIgnoreList.count; ++i)
        if (info->m_pIgnoreList[i] == gob)
            return true;
    return false;
}

}  // namespace

Scene::Scene(const char* name)
    : COzmScene(nullptr),
      m_pLightManager(new LightManager),
      m_pWindManager(new WindManager),
      m_cFocusGob("c_FocusGob") {
    if (name != nullptr)
        MakeUniqueSceneName(name, m_szName);
    m_sName = m_szName;
    char modelName[MaxTree::kNameBytes];
    // The running number gives each scene's focus model a name of its own, ending in 0, 1, 2 and
    // so on.
    std::snprintf(modelName, sizeof(modelName), "c_FocusGobDummyModel%d", g_nFocusModels++);
    Model* focusModel = new Model(modelName);
    m_cFocusGob.m_pModel = focusModel;
    focusModel->AddRef(&m_cFocusGob);
    m_bFog = 0;
    m_fFogNear = 5.0f;
    m_fFogFar = 40.0f;
    m_vFogColor = Vector(1.0f, 1.0f, 1.0f);
    m_vDesaturatedFogColor = Vector(0.3f, 0.59f, 0.11f) * g_DesatureFactor;
    m_vAmbient = Vector();
    m_pNormalizationCubeMap.Set(OzmTextureGetNormalizationCubeMap());
    m_bIgnoreVisibilityGraph = 1;
    m_bAnimationsEnabled = 1;
    m_bHasGrass = false;
    m_cFocusGob.SetScene(this);
    // Takes one reference for each texture; the destructor releases all seven.
    for (int i = 0; i < 7; ++i)
        m_pEffectTextures[i] = OzmTextureGetReference(kEffectTextures[i], nullptr);
    if (OzmATIFragmentShaderAvailable())
        VertexProgramManager::ResetVertexPrograms();
}

Scene::~Scene() {
    // Works from the back and expects SetScene to shrink the list. This has to come first, because
    // ChildRemove uses the light manager, the tree and the rooms.
    while (m_pObjects.count > 0) {
        const int before = m_pObjects.count;
        m_pObjects[m_pObjects.count - 1]->SetScene(nullptr);
        // An object whose scene pointer disagrees would never leave.
        if (m_pObjects.count == before)
            --m_pObjects.count;
    }
    m_cFocusGob.SetScene(nullptr);
    // Both globals are plain pointers and would dangle once this scene is gone.
    if (currentscene == this)
        currentscene = nullptr;
    if (g_pLastScene == this)
        g_pLastScene = nullptr;
    delete m_pLightManager;
    m_pLightManager = nullptr;
    // The tree's own parts go with it (the rooms' likewise below).
    BSPTraverse(m_pBSP, DeleteNonGobParts, nullptr);
    delete m_pBSP;
    m_pBSP = nullptr;
    OzmClearActiveBins();
    for (int i = m_pRooms.count - 1; i >= 0; --i) {
        BSPTraverse(m_pRooms[i], DeleteNonGobParts, nullptr);
        delete m_pRooms[i];
    }
    m_pRooms.Free();
    m_pCurrentRoom = nullptr;
    delete m_pWindManager;
    m_pWindManager = nullptr;
    m_pNormalizationCubeMap.Set(nullptr);
    for (COzmTexture*& texture : m_pEffectTextures) {
        OzmTextureRelease(texture);
        texture = nullptr;
    }
    // The buckets may still name meshes of this scene from the last time they were filled.
    meshbuckets.Clear();
}

// Weights the channels into one grey and dims it: (1, 0.5, 0) gives 0.595, times 0.65 about 0.387.
// The factor is read now, so changing it later has no effect until the colour is set again.
void Scene::SetFogColor(const Vector& colour) {
    m_vFogColor = colour;
    const float grey = (0.3f * colour.x + 0.59f * colour.y + 0.11f * colour.z) * g_DesatureFactor;
    m_vDesaturatedFogColor = Vector(grey, grey, grey);
}

// Ignores case and returns the first match in list order, or null.
COzmObject* Scene::GetObjectA(const char* name) {
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < m_pObjects.count; ++i)
        if (_stricmp(m_pObjects[i]->GetName(), name) == 0)
            return m_pObjects[i];
    return nullptr;
}

void Scene::SetObjectScale(COzmObject* object, float scale) {
    if (object != nullptr)
        object->SetObjectScale(scale, true);
}

float Scene::GetObjectScale(COzmObject* object) {
    return object != nullptr ? object->GetObjectScale() : 1.0f;
}

void Scene::AddObject(COzmObject* object) {
    // Anything that is not a Gob, null included, is ignored.
    if (Gob* gob = dynamic_cast<Gob*>(object))
        ChildAdd(gob);
}

// Lights and emitters are filed as parts of their own besides the object. The object list is not
// checked for duplicates, so an object must be added once per stay; ChildRemove takes out one
// entry.
void Scene::ChildAdd(Gob* gob) {
    if (gob == nullptr)
        return;
    if (gob->m_pModel != nullptr) {
        SceneBSPAddGob(this, gob);
        DepthFirst(gob->m_pRootPart, [&](Part* part) {
            if (PartLight* light = part->AsPartLight()) {
                m_pLightManager->AddLight(light);
                SceneBSPAddPart(this, light, nullptr);
                // Leaves only the visitor for this part; the walk goes on to its children.
                return;
            }
            PartEmitter* emitter = part->AsPartEmitter();
            if (emitter == nullptr)
                return;
            SceneBSPAddPart(this, emitter, nullptr);
            // The emitter list stays free of duplicates, even though the part has been filed by
            // now.
            for (int i = 0; i < m_pEmitters.count; ++i)
                if (m_pEmitters[i] == emitter)
                    return;
            m_pEmitters.Add(emitter);
        });
    }
    m_pObjects.Add(gob);
    if (gob->AsCamera() != nullptr)
        m_pCameras.Add(gob);
}

void Scene::ChildRemove(Gob* gob) {
    if (gob == nullptr)
        return;
    // Unconditional: the partition step files every object of a room-less
    // scene, with a model or without.
    SceneBSPRemoveGob(this, gob);
    if (gob->m_pModel != nullptr) {
        DepthFirst(gob->m_pRootPart, [&](Part* part) {
            if (PartLight* light = part->AsPartLight()) {
                m_pLightManager->RemoveLight(light, false);
                SceneBSPRemovePart(this, light);
            } else if (PartEmitter* emitter = part->AsPartEmitter()) {
                m_pEmitters.Remove(emitter);
                SceneBSPRemovePart(this, emitter);
            }
        });
    }
    const int at = IndexOf(gob);
    if (at >= 0) {
        // Shifts instead of swapping in the last entry, because the order of this list is what the
        // RenderGob methods arrange.
        for (int i = at; i + 1 < m_pObjects.count; ++i)
            m_pObjects[i] = m_pObjects[i + 1];
        --m_pObjects.count;
    }
    // Unconditional: a camera being destroyed no longer answers AsCamera.
    m_pCameras.Remove(gob);
    // The rooms' lists of this frame must not keep an object that may be
    // destroyed next.
    for (int i = 0; i < m_pRooms.count; ++i) {
        nodedata* data = NodeData(m_pRooms[i]);
        if (data == nullptr)
            continue;
        // Compacts in place: kept trails k, so a, gob, b becomes a, b with a count of 2.
        int kept = 0;
        for (int k = 0; k < data->m_pRoomGobs.count; ++k)
            if (data->m_pRoomGobs[k] != gob)
                data->m_pRoomGobs[kept++] = data->m_pRoomGobs[k];
        data->m_pRoomGobs.count = kept;
        kept = 0;
        // Reads each emitter's owner, so every emitter in these lists must still be alive at this
        // point.
        for (int k = 0; k < data->m_pRoomEmitters.count; ++k)
            if (data->m_pRoomEmitters[k]->m_pGob != gob)
                data->m_pRoomEmitters[kept++] = data->m_pRoomEmitters[k];
        data->m_pRoomEmitters.count = kept;
    }
    gob->m_pRooms.Reset();
}

// Returns -1 when the object is not in the list, which the callers use to turn a request for a
// foreign object into a no-op.
int Scene::IndexOf(COzmObject* object) {
    for (int i = 0; i < m_pObjects.count; ++i)
        if (static_cast<COzmObject*>(m_pObjects[i]) == object)
            return i;
    return -1;
}

// index counts positions after the object has been taken out, and anything past the end is
// clamped. RenderGobLast relies on that: with three objects it passes 3, two remain, and the
// object lands at 2.
void Scene::MoveTo(Gob* gob, int index) {
    const int at = IndexOf(gob);
    if (at < 0)
        return;
    for (int i = at; i + 1 < m_pObjects.count; ++i)
        m_pObjects[i] = m_pObjects[i + 1];
    --m_pObjects.count;
    m_pObjects.Insert(gob, index > m_pObjects.count ? m_pObjects.count : index);
}

void Scene::RenderGobFirst(COzmObject* object) {
    // Looking the object up also yields its Gob pointer, so no cast is needed.
    const int at = IndexOf(object);
    if (at >= 0)
        MoveTo(m_pObjects[at], 0);
}

void Scene::RenderGobLast(COzmObject* object) {
    const int at = IndexOf(object);
    if (at >= 0)
        MoveTo(m_pObjects[at], m_pObjects.count);
}

void Scene::RenderGobAfter(COzmObject* object, COzmObject* reference) {
    const int at = IndexOf(object);
    if (at >= 0)
        MoveTo(m_pObjects[at], IndexOf(reference) + 1);
}

void Scene::RenderGobBefore(COzmObject* object, COzmObject* reference) {
    const int at = IndexOf(object);
    const int before = IndexOf(reference);
    if (at >= 0 && before >= 0)
        MoveTo(m_pObjects[at], before);
}

// One global pointer serves all scenes, so the last call wins whichever scene it was made on, and
// null clears it.
void Scene::SetBlindLights(COzmObject* object) {
    g_pOnlyGob = object;
}

void Scene::Animate(float dt) {
    // Set for the length of the step and then cleared rather than restored, so a value from before
    // the call is lost.
    currentscene = this;
    if (!OzmInterleavedAnimationsEnabled()) {
        // Counts down and checks the index again, because an object may remove itself or others
        // while it is being animated.
        for (int i = m_pObjects.count - 1; i >= 0; --i)
            if (i < m_pObjects.count)
                m_pObjects[i]->Animate(dt);
    } else {
        // In interleaved mode the cameras go first. They are in the object list as well, so the
        // second loop passes over whatever is already marked as animated.
        for (int i = m_pCameras.count - 1; i >= 0; --i)
            if (i < m_pCameras.count)
                m_pCameras[i]->Animate(dt);
        for (int i = m_pObjects.count - 1; i >= 0; --i)
            if (i < m_pObjects.count && !m_pObjects[i]->m_bHasAnimated)
                m_pObjects[i]->Animate(dt);
    }
    currentscene = nullptr;
}

// info must not be null here; HitCheck sees to that. The tree is searched only in a scene without
// rooms.
int Scene::HitCheckStatic(const Vector& start, Vector& end, Vector* hit, CHitInfo* info) {
    int found = 0;
    Vector at;
    if (m_pRooms.count == 0 && BSPHitCheck(m_pBSP, start, end, &at, HitPartOnBSPNode) != 0) {
        end = at;
        found = 1;
    }
    for (int i = 0; i < m_pRooms.count; ++i) {
        COzmRoom* room = m_pRooms[i];
        if (BoxIntersect(start, end, room->boxmin, room->boxmax) == 0)
            continue;
        if (HitPartOnBSPNode(room, start, end, &at) != 0) {
            // A hit 6 units along cuts the segment there, so a later room counts only if it is
            // struck nearer, say at 4. The last room recorded is therefore the nearest.
            end = at;
            found = 1;
            info->m_pHitNode = room;
        }
    }
    if (found != 0 && hit != nullptr)
        *hit = end;
    return found;
}

// Returns 0 for nothing, 1 for static geometry and 2 for an object. With a wall at 8 units, an
// object at 5 gives 2, but one at 9 is out of reach and the result stays 1.
int Scene::HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info) {
    // Only the shared default record is cleared here. A caller passing its own must reset it
    // first, or an old result is returned after a miss.
    if (info == nullptr) {
        DefaultHitInfo.ClearOutput();
        info = &DefaultHitInfo;
    }
    if (!info->m_bSkipStaticGeometry) {
        // The node test has no parameter for the record, so it is made available through this
        // global for the static part only.
        CurrentHitInfo = info;
        if (HitCheckStatic(start, end, hit, info) != 0) {
            info->m_nResult = 1;
            info->m_vHitPoint = end;
            if (hit != nullptr)
                *hit = end;
        }
        CurrentHitInfo = nullptr;
    }
    COzmObject* object = nullptr;
    if (info->m_nStaticOnly == 0) {
        object = HitCheckGob(start, end, hit, info);
        if (object != nullptr) {
            info->m_nResult = 2;
            info->m_vHitPoint = end;
            if (hit != nullptr)
                *hit = end;
        }
    }
    // Set even when nothing was found, so an object from an earlier test does not linger in the
    // record.
    info->m_pHitObject.Set(object);
    return info->m_nResult;
}

Vector Scene::GetWindVector(const Vector& position, float scale) {
    return m_pWindManager != nullptr ? m_pWindManager->GetGlobalWind(position, scale) : Vector();
}

void Scene::AddPointSourceWind(const Vector& position, float radius, float duration, float strength) {
    if (m_pWindManager != nullptr)
        m_pWindManager->AddPointSourceWind(position, radius, duration, strength);
}

// Tries the objects in list order, but each hit pulls end closer, so the last one found is the
// nearest. info must not be null, and on a miss end and hit keep their values.
COzmObject* Scene::HitCheckGob(Vector start, Vector& end, Vector* hit, CHitInfo* info) {
    COzmObject* found = nullptr;
    for (int i = 0; i < m_pObjects.count; ++i) {
        Gob* gob = m_pObjects[i];
        if (SkippedByHitCheck(gob, info))
            continue;
        Vector at;
        if (gob->HitCheck(start, end, &at, info) != nullptr) {
            end = at;
            found = gob;
        }
    }
    if (hit != nullptr && found != nullptr)
        *hit = end;
    return found;
}
