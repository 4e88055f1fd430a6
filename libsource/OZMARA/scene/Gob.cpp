/*
 * Keeps the objects of a scene: their unique names, their place in a registry sorted by name,
 * their scene, attachments, models and event callbacks. The constructor settles the name and then
 * registers the object; the destructor announces the end, leaves the scene, frees what it holds
 * and unregisters. Changes that others must follow are stored first and then announced through
 * DoEvent, so a callback reads the new values.
 */
#include "Gob.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "COzmBehavior.h"
#include "COzmObjectLightContainer.h"
#include "COzmScene.h"
#include "Scene.h"
#include "COzmTexture.h"
#include "GLRender.h"
#include "LookAtAnimation.h"
#include "MaxTree.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "Part.h"
#include "QelNames.h"
#include "WinRuntimeExtras.h"

int g_nCountOfGobs = 0;
int g_nSpawnedGobs = 0;
int checkevents = 1;

namespace {

// Objects and scenes share one set of names, so an object can't take a scene's name either.
bool NameTaken(const char* name) {
    return FindScene(name) != nullptr || FindGob(name) != nullptr;
}

// name itself when free, else name followed by the first free number from
// 1. The name is cut wherever needed so that name and number fit the field:
// a long name keeps its number and stays unique.
void MakeUniqueGobName(const char* name, char* out) {
    const size_t room = Gob::kNameBytes - 1;
    std::string candidate(name, strnlen(name, room));
    for (unsigned long n = 1; NameTaken(candidate.c_str()); ++n) {
        const std::string number = std::to_string(n);
        // Each try starts again from the given name: when torch and torch1 are taken, the next
        // candidate is torch2, not torch12.
        candidate.assign(name, strnlen(name, room - number.size()));
        candidate += number;
    }
    std::memcpy(out, candidate.c_str(), candidate.size() + 1);
}

}  // namespace

// Made on first use and never deleted, so objects with static storage can register before main and
// still unregister at exit.
List<Gob*>& gobs() {
    static List<Gob*>* registry = new List<Gob*>;
    return *registry;
}

// Binary search, ignoring case, for the first entry whose name isn't below the given one. Among a,
// c and e, the name c gives 1, d gives 2 and f gives 3, which is the count. The result is
// therefore a place to insert; a caller looking for a name must still check the range and compare.
int FindGobIdx(const char* name) {
    List<Gob*>& registry = gobs();
    int lo = 0;
    int hi = registry.count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (_stricmp(name, registry[mid]->m_szName) <= 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

Gob::Gob(const char* name) : m_pLightContainer(new COzmObjectLightContainer) {
    if (name != nullptr)
        MakeUniqueGobName(name, m_szName);
    // The name has to be final here, because the registry is sorted by it. Changing m_szName while
    // the object is registered would mislead the binary search.
    gobs().Insert(this, FindGobIdx(m_szName));
    ++g_nCountOfGobs;
    ++g_nSpawnedGobs;
}

Gob::~Gob() {
    --g_nCountOfGobs;
    // Sent while parts, models and callbacks still exist. Leaving the scene below can raise
    // another event, so the callbacks are deleted only after that.
    DoEvent("Dying", nullptr);
    // Inside this destructor the call reaches Gob's own version, even for a Camera, whose override
    // does nothing.
    PlayAnimation(nullptr, 1.0f, 0, 0.0f);
    delete m_pLookAt;
    m_pLookAt = nullptr;
    SetScene(nullptr);
    SetBehavior(nullptr);
    delete m_pRootPart;
    m_pRootPart = nullptr;
    for (int i = 0; i < m_pAppendedModels.count; ++i)
        Model::DelRef(m_pAppendedModels[i]);
    m_pAppendedModels.Free();
    m_pAppendedParts.Free();
    for (int i = 0; i < 2; ++i) {
        delete m_pLodRoots[i];
        m_pLodRoots[i] = nullptr;
    }
    Model::DelRef(m_pModel);
    for (Model* lod : m_pLodModels)
        Model::DelRef(lod);
    for (int i = 0; i < m_pCallbacks.count; ++i)
        delete m_pCallbacks[i];
    m_pCallbacks.Free();
    if (COzmTexture* map = m_pEnvironmentMap.Get()) {
        // The pointer is cleared before the release, so the object never refers to a texture that
        // may be gone.
        m_pEnvironmentMap.Set(nullptr);
        OzmTextureRelease(map);
    }
    gobs().Remove(this);
    Scene::RemoveFromSceneManager(this);
    delete m_pLightContainer;
}

const char* Gob::GetModelName() {
    return m_pModel != nullptr ? m_pModel->m_szName : nullptr;
}

void Gob::DoEvent(const char* event, void* data) {
    const char* name = event != nullptr ? event : "";
    // From the last registered to the first; a callback may deregister
    // itself (or others), so the index is checked on every turn, and it may
    // destroy the object, which ends the walk.
    SafePointer<COzmObject> alive(this);
    for (int i = m_pCallbacks.count - 1; i >= 0 && alive.Get() != nullptr; --i) {
        if (i >= m_pCallbacks.count)
            continue;
        GobCallBack* callback = m_pCallbacks[i];
        const char* wanted = callback->m_szEvent;
        // An empty name or a star hears every event; other names match without regard to case.
        if (wanted[0] != '\0' && std::strcmp(wanted, "*") != 0 && _stricmp(wanted, name) != 0)
            continue;
        // A callback hears the event near the camera, and also anywhere in
        // view when it asks for that.
        if (checkevents != 0) {
            // With a limit of 10, a callback is skipped while the camera is 25 away, unless it
            // asked for visible objects and this one is in view. The test covers every event,
            // Dying included.
            const bool near = callback->m_fDistanceLimit > m_fCameraDistance;
            if (!near && !(callback->m_bAlsoWhenVisible && m_bInViewVolume))
                continue;
        }
        // Data sent with the event wins over the data given at registration. The callback may be
        // deleted during this call, so it isn't used afterwards.
        callback->m_pFunction(this, name, data != nullptr ? data : callback->m_pData);
    }
}

// Returns the handle that DeregisterCallback takes, or 0 without a function. A null event leaves
// the name empty, which DoEvent takes as every event.
int Gob::RegisterCallBack(COzmEventCallback function, const char* event, void* data, float distance,
                          int alsoWhenVisible) {
    if (function == nullptr)
        return 0;
    GobCallBack* callback =
        new GobCallBack{function, {}, data, distance, alsoWhenVisible != 0, m_nNextCallbackHandle++};
    if (event != nullptr)
        std::snprintf(callback->m_szEvent, sizeof(callback->m_szEvent), "%s", event);
    m_pCallbacks.Add(callback);
    return callback->m_nHandle;
}

// May be called from inside a callback, since DoEvent checks its index again on each turn. An
// unknown handle changes nothing.
void Gob::DeregisterCallback(int handle) {
    for (int i = m_pCallbacks.count - 1; i >= 0; --i) {
        GobCallBack* callback = m_pCallbacks[i];
        if (callback->m_nHandle == handle) {
            m_pCallbacks.Remove(callback);
            delete callback;
            return;
        }
    }
}

// Uses a model that is already loaded when there is one, else reads it from its two files. Returns
// 0 when neither works, leaving the object as it was.
int Gob::LoadAddInAnimations(const char* modelName) {
    Model* model = FindModel(modelName);
    if (model == nullptr) {
        // The name becomes a file name: only a plain resource name may.
        if (!QelIsResourceName(modelName))
            return 0;
        const std::string base(modelName);
        FILE* modelFile = fopen((base + ".mdl").c_str(), "rb");
        if (modelFile == nullptr)
            return 0;
        FILE* vertexFile = fopen((base + ".mdx").c_str(), "rb");
        model = LoadModel(modelFile, vertexFile);
        if (model == nullptr)
            return 0;
        // The loaded animations address parts by node number: number their
        // nodes as the object's model numbers its own.
        for (int i = 0; i < model->m_pAnimations.count; ++i)
            if (model->m_pAnimations[i] != nullptr)
                model->m_pAnimations[i]->SynchronizeTree(m_pModel);
    }
    m_pAddInModel = model;
    model->AddRef(this);
    return 1;
}

void Gob::RemoveAddInAnimations() {
    Model* model = m_pAddInModel;
    // Cleared before the reference is dropped, so the object never points to a model it no longer
    // holds.
    m_pAddInModel = nullptr;
    Model::DelRef(model);
}

// The old scene lets go while m_pScene still names it, and the new one is told once m_pScene has
// changed. The event comes last because a callback may destroy the object. Setting the same scene
// again raises no event.
void Gob::SetScene(COzmScene* scene) {
    if (scene == m_pScene)
        return;
    if (m_pScene != nullptr)
        m_pScene->ChildRemove(this);
    m_pScene = scene;
    if (scene != nullptr)
        scene->ChildAdd(this);
    DoEvent("UpdateScenes", nullptr);
}

void Gob::SetColorShifting(const Vector& colour, float alpha, int propagate) {
    m_nColourShifting = 1;
    m_vColourShift = colour;
    m_fAlpha = alpha;
    if (propagate != 0)
        DoEvent("propagatecolorshift", nullptr);
}

void Gob::SetIllumination(const Vector& colour, int propagate) {
    m_nIlluminationOverride = 1;
    m_vIlluminationOverrideColour = colour;
    if (propagate != 0)
        DoEvent("propagateillumination", nullptr);
}

// The full scale is the object's own scale times the one handed down to it. With own set, only its
// own part is replaced: a full scale of 6 with an own scale of 2 holds a factor of 3, so a new own
// scale of 4 gives 12. An own scale must not be 0, as the next such call divides by it.
int Gob::SetObjectScale(float scale, bool own) {
    if (m_pModel == nullptr)
        return 0;
    if (own) {
        m_fObjectScale = m_fObjectScale / m_fBaseScale * scale;
        m_fBaseScale = scale;
    } else {
        m_fObjectScale = m_fBaseScale * scale;
    }
    for (int i = 0; i < m_pAttachments.count; ++i)
        m_pAttachments[i]->SetObjectScale(m_fObjectScale, false);
    return 1;
}

// Ignores null, objects that aren't a Gob and ones already in the list. The list doesn't own its
// entries; the destructor leaves them alone.
void Gob::AddAttachment(COzmObject* child) {
    Gob* gob = dynamic_cast<Gob*>(child);
    for (int i = 0; gob != nullptr && i < m_pAttachments.count; ++i)
        if (m_pAttachments[i] == gob)
            return;
    if (gob != nullptr)
        m_pAttachments.Add(gob);
}

void Gob::RemoveAttachment(COzmObject* child) {
    if (Gob* gob = dynamic_cast<Gob*>(child))
        m_pAttachments.Remove(gob);
}

void Gob::EnableRenderGobBBox(const Vector& colour) {
    m_nRenderBBox = 1;
    m_vBBoxColour = colour;
}

void Gob::SetWind(bool on, float strength, float radius, float duration) {
    m_bWind = on;
    m_fWindStrength = strength;
    m_fWindRadius = radius;
    m_fWindDuration = duration;
}

void Gob::DisableFog() {
    PartSetFog(m_pRootPart, false);
}

void Gob::EnableFog() {
    PartSetFog(m_pRootPart, true);
}

void Gob::SetAsCharacter() {
    // The bit is set on the model, not on the object, so it holds for whatever else shares that
    // model.
    if (m_pModel != nullptr)
        m_pModel->m_nClassBits |= Model::kClassCharacter;
}

void Gob::SetPsiGlowColor(float r, float g, float b, float a) {
    m_fForceGlowColour[0] = r;
    m_fForceGlowColour[1] = g;
    m_fForceGlowColour[2] = b;
    m_fForceGlowColour[3] = a;
}

void Gob::GetPsiGlowColor(float& r, float& g, float& b, float& a) {
    r = m_fForceGlowColour[0];
    g = m_fForceGlowColour[1];
    b = m_fForceGlowColour[2];
    a = m_fForceGlowColour[3];
}

void Gob::SetEmitterAsWeather(int on) {
    SetAllEmitterAsWeather(m_pRootPart, on != 0);
}

void Gob::EnableHologram(bool on) {
    m_bHologram = on;
    EnableHologramRendering(m_pRootPart, on);
}

void Gob::EnableIllumination(bool on, float r, float g, float b) {
    m_vIlluminationColour = Vector(r, g, b);
    EnablePerObjectIllumination(m_pRootPart, on);
    m_bIllumination = on;
}

void Gob::GetIlluminationColor(float& r, float& g, float& b) {
    r = m_vIlluminationColour.x;
    g = m_vIlluminationColour.y;
    b = m_vIlluminationColour.z;
}

void Gob::EnableInViewVolume() {
    // Set before the event, because DoEvent reads this flag when it decides whether distant
    // callbacks hear it.
    m_bInViewVolume = true;
    DoEvent("propagateviewvolume", nullptr);
}

int Gob::SetUpImposters(int kind, float* parameters) {
    m_nImposterKind = kind;
    m_nImposterSlot = GLRender::SetUpImposters(kind, parameters);
    return m_nImposterSlot;
}

// The world position of the part named cutscenedummy. Without that part the result is the zero
// vector, which can't be told from a part at the origin.
Vector Gob::GetCutsceneDummyPosition() {
    Part* dummy = FindPart(m_pRootPart, "cutscenedummy");
    if (dummy == nullptr)
        return Vector();
    Vector position;
    Quaternion orientation;
    dummy->GetWorld(position, orientation);
    return position;
}
