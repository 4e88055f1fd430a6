/*
 * Connects the mini-game code to the running client by filling a table of function pointers with
 * small adapters. Installing stores the app pointer, through which the adapters find the module
 * and the object arrays, and removing it clears both. Most adapters turn a missing app, area or
 * server into a neutral answer such as 0, null or -1, so the mini-game need not test for them.
 * Area files are handed out with a handle that has to come back through the matching release call.
 */
#include "CQVCMiniGameServices.h"

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "COzmScene.h"
#include "CQVCArea.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCPlaceable.h"
#include "CQVSArea.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CQVCMiniGameModels.h"
#include "CQVMGBehaviorBullet.h"
#include "CQVCRoom.h"
#include "CQVGlobalVariableTable.h"
#include "CQVMiniGameServices.h"
#include "CQVPartyTable.h"
#include "CQelSound.h"
#include "CResARE.h"
#include "CResHelper.h"
#include "CServerQelApp.h"
#include "Gob.h"

namespace {

// Shared by the adapters, which capture nothing and so reach the app only through this pointer.
// Null outside the time between install and remove.
const CClientQelAppInternal* g_pMiniGameApp = nullptr;

// The party table keeps the first three upgrade choices.
constexpr int kPartyUpgradeSlots = 3;

using AreaFile = CResHelper<CResARE, CResARE::RESOURCE_TYPE>;

// On success the handle owns the file object and the returned resource belongs to it, so the
// resource may be used only until the handle is released. On null the handle is left unwritten and
// there is nothing to release.
CResGFF* DemandAreaFile(const CResRef& name, void** handle) {
    AreaFile* file = new AreaFile();
    file->SetResRef(name);
    if (file->m_pRes == nullptr || file->m_pRes->Demand() == nullptr) {
        delete file;
        return nullptr;
    }
    // Demand has succeeded at this point, so it must be balanced by a Release before the file is
    // deleted. The failure above has no such demand to give back.
    if (!file->m_pRes->m_bLoaded) {
        file->m_pRes->Release();
        delete file;
        return nullptr;
    }
    *handle = file;
    return file->m_pRes;
}

// The user-defined script event the mini-game's bullets send to what they
// hit in the area, with the damage as its first integer.
constexpr uint16_t kUserDefinedEvent = 11;

int HitCheckAreaObjects(CQVMGModel* bullet, const Vector& start, const Vector& end, int32_t damage) {
    const CQVCModule* module = g_pMiniGameApp != nullptr ? g_pMiniGameApp->m_pModule : nullptr;
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    CQVSArea* serverArea = area != nullptr ? area->GetServerArea() : nullptr;
    CServerQelApp* server = CClientQelAppInternal::Server();
    CServerAIMaster* ai = server != nullptr ? server->GetServerAIMaster() : nullptr;
    if (serverArea == nullptr || ai == nullptr) {
        return 0;
    }
    // The behavior is tested again on every round, so the search ends as soon as the bullet no
    // longer has it.
    for (int i = 0; i < serverArea->m_aGameObjects.m_nCount &&
                    OzmObjectOf(bullet)->GetBehavior(CQVMGBehaviorBullet::kType);
         ++i) {
        const uint64_t id = serverArea->m_aGameObjects[i];
        // The server area lists server ids, while the models to test belong to the client twins.
        // The event below goes out under the server id again.
        CQVCObject* twin = ClientObjectOf(g_pMiniGameApp->m_pGameObjectArray, ServerToClientObjectId(id));
        if (twin == nullptr) {
            continue;
        }
        CQVCCreature* creature = twin->AsQVCCreature();
        // Only placeables and creatures outside the party can be hit; doors, triggers and party
        // members are passed over.
        if (!((creature != nullptr && !creature->m_bInParty) || twin->AsQVCPlaceable() != nullptr)) {
            continue;
        }
        COzmObject* model = twin->GetModel(255, 0);
        if (model == nullptr || model->HitCheck(start, end, nullptr, nullptr) == nullptr) {
            continue;
        }
        CScriptEvent* event = new CScriptEvent();
        event->m_nType = kUserDefinedEvent;
        event->SetInteger(0, damage);
        // The first object hit gets the event and ends the search, so one call signals at most one
        // object.
        ai->AddEventDeltaTime(0, 0, id, id, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
        return 1;
    }
    return 0;
}

// Counterpart of DemandAreaFile. The resource is released while the file object that leads to it
// still exists; a null handle is ignored.
void ReleaseAreaFile(void* handle) {
    AreaFile* file = static_cast<AreaFile*>(handle);
    if (file != nullptr) {
        file->m_pRes->Release();
        delete file;
    }
}

}  // namespace

void InstallClientMiniGameServices(const CClientQelAppInternal* app) {
    // Stored first, because the adapters installed below read it whenever they are called.
    g_pMiniGameApp = app;
    InstallMiniGameModels();
    // Party members stay out of the scene while a mini-game runs.
    g_cQVCCreatureActionServices.IsMiniGameRunning = [] {
        const CQVCModule* module = g_pMiniGameApp != nullptr ? g_pMiniGameApp->m_pModule : nullptr;
        return module != nullptr && const_cast<CQVCModule*>(module)->GetMiniGame() != nullptr ? 1 : 0;
    };
    CQVMiniGameServices& s = g_cQVMiniGameServices;
    s.GetModuleName = []() {
        const CQVCModule* module = g_pMiniGameApp != nullptr ? g_pMiniGameApp->m_pModule : nullptr;
        return module != nullptr ? CResRef(module->m_sModuleName.CStr()) : CResRef();
    };
    s.HitCheckAreaObjects = HitCheckAreaObjects;
    s.SceneHitCheck = [](CQVCArea* area, const Vector& start, const Vector& end) {
        COzmScene* scene = area != nullptr ? area->m_pScene : nullptr;
        return scene != nullptr && scene->HitCheck(start, end, nullptr, nullptr) != 0 ? 1 : 0;
    };
    s.GetObjectArray = []() -> CQVMiniGameObjectArray* {
        return g_pMiniGameApp != nullptr ? g_pMiniGameApp->m_pMGOArray : nullptr;
    };
    s.GetAreaScene = [](CQVCArea* area) {
        return MiniGameSceneOf(area != nullptr ? area->m_pScene : nullptr);
    };
    s.GetAreaResRef = [](CQVCArea* area) { return area != nullptr ? area->m_cAreaResRef : CResRef(); };
    s.GetSceneRoomAt = [](CQVCArea* area, const Vector& position) {
        if (area == nullptr) {
            return -1;
        }
        // Two steps: the position gives the area's room index, and that room gives the index used
        // in the scene. The two numbers may differ, so the first must not be returned in place of
        // the second.
        const int index = area->GetRoomIndex(position, 0);
        CQVCRoom* room = index >= 0 ? area->GetRoom(index) : nullptr;
        return room != nullptr ? static_cast<int>(room->m_nSceneRoomIndex) : -1;
    };
    s.DemandArea = DemandAreaFile;
    s.ReleaseArea = ReleaseAreaFile;
    s.GetSkimmerUpgradeRow = [](int slot, int* row) {
        CServerQelApp* server = CClientQelAppInternal::Server();
        CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
        // Valid slots are 0 to 2. For slot 3 or a missing party table the result is 0 and *row
        // stays unwritten.
        if (party == nullptr || slot < 0 || slot >= kPartyUpgradeSlots) {
            return 0;
        }
        *row = party->m_nSkimmerValues[slot];
        return 1;
    };
    s.SetGlobalBoolean = [](const char* name, int value) {
        CServerQelApp* server = CClientQelAppInternal::Server();
        if (CQVGlobalVariableTable* globals = server != nullptr ? server->GetGlobalVariableTable() : nullptr) {
            globals->SetValueBoolean(CQelString(name), value);
        }
    };
    s.PlaySound = [](const CResRef& name, uint8_t group, uint8_t volume) {
        if (g_pQelSound != nullptr) {
            g_pQelSound->PlayOneShotSound(name, group, 0, volume, 0.0f, 0.0f);
        }
    };
    s.PlaySound3D = [](const CResRef& name, const Vector& position, uint8_t group) {
        if (g_pQelSound != nullptr) {
            g_pQelSound->Play3DOneShotSound(name, position, 0.0f, group, 0, 0, 0.0f, 0.0f);
        }
    };
}

void RemoveClientMiniGameServices(const CClientQelAppInternal* app) {
    // Only the app that is installed can take the services down; a call for another app changes
    // nothing. The pointer is cleared last, after the adapters that use it are gone from the
    // tables.
    if (g_pMiniGameApp == app) {
        g_cQVMiniGameServices = CQVMiniGameServices();
        g_cQVCCreatureActionServices.IsMiniGameRunning = nullptr;
        g_pMiniGameApp = nullptr;
    }
}
