/*
 * Fills the function tables through which the area, object, creature statistics, animation and
 * texture code reach the client application, and empties them again at shutdown. Install stores
 * the application in one file-wide pointer and the lambdas read it when they are called, so they
 * follow the current state of the module, options and GUI. Several calls go on to the in-process
 * server or to the module services' table instead. A missing link in such a chain gives a neutral
 * answer. Twins of server objects are found in the client's object table under the server id with
 * the list type bits set.
 */
#include "CQVCAreaServices.h"

#include "CClientQelAppInternal.h"
#include "COzmScene.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVGuiManager.h"
#include "CQVCModule.h"
#include "CGameObjectArray.h"
#include "CQVCCreature.h"
#include "CQVCObjectServices.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVPortrait.h"
#include "CQVCSoundObject.h"
#include "CQVSObjectCastServices.h"
#include "CQVSModuleServices.h"
#include "CServerQelAppInternal.h"
#include "CQVSArea.h"
#include "CQVSModule.h"
#include "ClientCalls.h"
#include "TextureControllers.h"

namespace {
// The tables hold plain function pointers, so their lambdas cannot capture the application and
// read it from here. It is not owned: Install sets it and the matching Remove nulls it.
const CClientQelAppInternal* g_pApp = nullptr;

// The client twin of the server's sound object; null when none.
CQVCSoundObject* SoundTwin(uint64_t serverId) {
    CGameObjectArray* table = g_pApp != nullptr ? g_pApp->m_pGameObjectArray : nullptr;
    CGameObject* object = nullptr;
    // The twin's id is the server id with the LISTTYPE_MASK bits set. The invalid id is compared
    // first, in its bare form, before those bits are added.
    if (table == nullptr || serverId == CGameObjectArray::INVALIDOBJID ||
        table->GetGameObject(serverId | CGameObjectArray::LISTTYPE_MASK, object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        return nullptr;
    }
    // The result of the cast is passed on unchecked, so callers test for null once more.
    return object->AsQVCSoundObject();
}

// The server's sound objects change their twins' playing directly.
void InstallSoundTwinCalls() {
    CQVSObjectCastServices& s = g_cQVSObjectCastServices;
    // The comma expression runs the void call and then yields 1; 0 tells the server's side that no
    // twin was found.
    s.SoundTwinFadeAndStop = [](uint64_t serverId, uint32_t ms) {
        CQVCSoundObject* twin = SoundTwin(serverId);
        return twin != nullptr ? (twin->FadeAndStop(ms), 1) : 0;
    };
    s.SoundTwinChangeVolume = [](uint64_t serverId, uint8_t volume) {
        CQVCSoundObject* twin = SoundTwin(serverId);
        return twin != nullptr ? (twin->ChangeVolume(volume), 1) : 0;
    };
    s.SoundTwinChangePitchVariation = [](uint64_t serverId, float value) {
        CQVCSoundObject* twin = SoundTwin(serverId);
        return twin != nullptr ? (twin->ChangePitchVariation(value), 1) : 0;
    };
    s.SoundTwinChangeFixedVariance = [](uint64_t serverId, float value) {
        CQVCSoundObject* twin = SoundTwin(serverId);
        return twin != nullptr ? (twin->ChangeFixedVariance(value), 1) : 0;
    };
}

// Nulls the four entries by name, so the other members of this shared table keep their values.
void RemoveSoundTwinCalls() {
    CQVSObjectCastServices& s = g_cQVSObjectCastServices;
    s.SoundTwinFadeAndStop = nullptr;
    s.SoundTwinChangeVolume = nullptr;
    s.SoundTwinChangePitchVariation = nullptr;
    s.SoundTwinChangeFixedVariance = nullptr;
}

}  // namespace

void InstallClientAreaServices(const CClientQelAppInternal* app) {
    g_pApp = app;
    CQVCAreaServices& s = g_cQVCAreaServices;
    s.NewScene = NewCOzmScene;
    s.NewObject = NewCOzmSceneObject;
    // Steps 0 to 4 have a share; -1 or 5 gives 0 without indexing the array.
    s.GetLoadStep = [](int step) {
        return g_pApp != nullptr && step >= 0 && step < 5 ? static_cast<int>(g_pApp->m_aLoadStepShares[step]) : 0;
    };
    // The load bar and load frames are the ones the module's load drives.
    s.SetLoadBarProgress = [](int value, int flag) {
        // The target is looked up at each call, so the module services may be filled or cleared
        // after this install.
        if (g_cQVSModuleServices.SetLoadBarProgress != nullptr) {
            g_cQVSModuleServices.SetLoadBarProgress(value, flag);
        }
    };
    s.UpdateScreen = [](float frameTime) {
        if (g_cQVSModuleServices.UpdateScreen != nullptr) {
            g_cQVSModuleServices.UpdateScreen(frameTime);
        }
    };
    s.GetSceneFadeMode = [] { return g_pApp != nullptr ? static_cast<int>(g_pApp->m_cOptions.m_nSceneFadeMode) : 0; };
    // The mask passes the low two bits on: a setting of 6 comes out as 2.
    s.GetTruncatedSoundMode = [] {
        return g_pApp != nullptr ? static_cast<int>(g_pApp->m_cOptions.m_nAmbientSoundMode) & 3 : 0;
    };
    // The twin of the in-process server's player creature.
    s.GetPlayerCreature = []() -> CQVCCreature* {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        CGameObjectArray* table = g_pApp != nullptr ? g_pApp->m_pGameObjectArray : nullptr;
        CGameObject* object = nullptr;
        if (server == nullptr || table == nullptr) {
            return nullptr;
        }
        // The server knows its player by the server id, so the twin's lookup adds the mask bits,
        // as SoundTwin does.
        const uint64_t id = server->GetPlayerCreatureId();
        if (id == CGameObjectArray::INVALIDOBJID ||
            table->GetGameObject(id | CGameObjectArray::LISTTYPE_MASK, object) != CGameObjectArray::SUCCESS ||
            object == nullptr) {
            return nullptr;
        }
        return object->AsQVCCreature();
    };
    s.GetCamera = []() -> COzmObject* {
        return g_pApp != nullptr && g_pApp->m_pModule != nullptr ? g_pApp->m_pModule->m_pCamera : nullptr;
    };
    // What the objects' appearance asks of the client.
    CQVCObjectServices& objects = g_cQVCObjectServices;
    // Copies the pointer assigned above, so s.GetPlayerCreature has to be set before this line.
    objects.GetPlayerCreature = s.GetPlayerCreature;
    objects.GetCreatureShadowMode = [] {
        return g_pApp != nullptr ? static_cast<int>(g_pApp->m_cOptions.m_nCreatureShadowMode) : 0;
    };
    // This call and the next use the area without a test; the caller has to pass a live one.
    objects.GetIsDark = [](CQVCArea* area) { return area->GetIsDark(); };
    objects.UpdateShadowingLights = [](CQVCArea* area) { area->UpdateShadowingLights(); };
    objects.ShakeCamera = [](uint32_t delayMs, uint32_t durationMs) {
        if (g_pApp != nullptr && g_pApp->m_pModule != nullptr) {
            g_pApp->m_pModule->ShakeCamera(delayMs, durationMs);
        }
    };
    objects.BumpCamera = [](uint32_t delayMs) {
        if (g_pApp != nullptr && g_pApp->m_pModule != nullptr) {
            g_pApp->m_pModule->BumpCamera(delayMs);
        }
    };
    // Without an application the answer is 2, not the 0 that the other options fall back to.
    objects.GetGoreLevel = [] { return g_pApp != nullptr ? static_cast<int>(g_pApp->m_cOptions.m_nGoreLevel) : 2; };
    // The statistics' portrait names follow the same gore option.
    g_cQVCCreatureStatsServices.GetPortraitName = [](uint16_t id, CResRef* name) {
        CQVPortrait portrait;
        // The name is written on success alone; after a 0 the caller's value is as it was.
        if (!portrait.SetPortraitId(id)) {
            return 0;
        }
        *name = portrait.m_cResRef;
        return 1;
    };
    // The power entries of the action menus: the current area's restrict mode and the power names.
    g_cQVCCreatureStatsServices.GetPlayerRestrictMode = [] {
        // Walks from server to module to area and answers 0 at the first one missing.
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
        CQVSArea* area = module != nullptr ? module->GetArea() : nullptr;
        return area != nullptr ? static_cast<int>(area->m_nRestrictMode) : 0;
    };
    g_cQVCCreatureStatsServices.GetGUIString = [](uint32_t strRef) {
        // GetGUIString is called on a non-const object while the stored pointer is const, hence
        // the cast.
        return g_pApp != nullptr ? const_cast<CClientQelAppInternal*>(g_pApp)->GetGUIString(strRef) : CQelString();
    };
    objects.SendUnlockObject = [](uint64_t targetId, uint64_t itemId) {
        CQVCMessage* message = g_pApp != nullptr ? g_pApp->m_pQVCMessage : nullptr;
        return message != nullptr ? message->SendPlayerToServerInput_UnlockObject(targetId, itemId) : 0;
    };
    // Screen points are taken with the module camera on the GUI's screen.
    g_cQVCAnimScreen.GetCamera = s.GetCamera;
    // Both outputs are written in either case; without a GUI manager the size is 0 by 0, which
    // callers must expect before dividing by it.
    g_cQVCAnimScreen.GetScreenSize = [](int* width, int* height) {
        const CQVGuiManager* gui = g_pApp != nullptr ? g_pApp->m_pGuiManager : nullptr;
        *width = gui != nullptr ? gui->m_nScreenWidth : 0;
        *height = gui != nullptr ? gui->m_nScreenHeight : 0;
    };
    // Dirt textures take the dirt layers of the in-process server's area.
    InstallSoundTwinCalls();
    OzmGetAreaDirt = [](int kind, OzmDirtParameters* out) {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        CQVSArea* area = server != nullptr ? server->GetCurrentArea() : nullptr;
        // The kinds 0, 1 and 2 index the area's dirt arrays. On false the output is untouched.
        if (area == nullptr || kind < 0 || kind > 2)
            return false;
        out->m_nColour = area->m_nDirtyARGB[kind];
        out->m_nSize = area->m_nDirtySize[kind];
        out->m_nFormula = area->m_nDirtyFormula[kind];
        out->m_nFunction = area->m_nDirtyFunc[kind];
        return true;
    };
}

void RemoveClientAreaServices(const CClientQelAppInternal* app) {
    // A second Install replaces the first application, so a late Remove from the former one must
    // not strip the calls of its successor.
    if (g_pApp != app) {
        return;
    }
    g_pApp = nullptr;
    CQVCAreaServices& s = g_cQVCAreaServices;
    // Lists just what Install sets. SetClearColor and the music calls of this table are filled
    // elsewhere and stay.
    ClearCalls(s.NewScene, s.NewObject, s.GetLoadStep, s.SetLoadBarProgress, s.UpdateScreen,
               s.GetSceneFadeMode, s.GetTruncatedSoundMode, s.GetPlayerCreature, s.GetCamera);
    CQVCObjectServices& objects = g_cQVCObjectServices;
    ClearCalls(objects.GetPlayerCreature, objects.GetCreatureShadowMode, objects.GetIsDark,
               objects.UpdateShadowingLights, objects.ShakeCamera, objects.BumpCamera, objects.GetGoreLevel,
               objects.SendUnlockObject);
    CQVCCreatureStatsServices& stats = g_cQVCCreatureStatsServices;
    ClearCalls(stats.GetPortraitName, stats.GetPlayerRestrictMode, stats.GetGUIString);
    // Assigning a fresh struct puts its members back to their defaults, which drops the camera and
    // screen size calls.
    g_cQVCAnimScreen = CQVCAnimScreen();
    RemoveSoundTwinCalls();
    OzmGetAreaDirt = nullptr;
}
