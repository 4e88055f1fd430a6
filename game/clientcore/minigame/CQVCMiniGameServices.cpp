#include "CQVCMiniGameServices.h"

#include "CClientQelAppInternal.h"
#include "CQVCArea.h"
#include "CQVCRoom.h"
#include "CQVGlobalVariableTable.h"
#include "CQVMiniGameServices.h"
#include "CQVPartyTable.h"
#include "CQelSound.h"
#include "CResARE.h"
#include "CResHelper.h"
#include "CServerQelApp.h"
#include "NewCOzmObject.h"
#include "Gob.h"

namespace {

const CClientQelAppInternal* g_pMiniGameApp = nullptr;

// The party table keeps the first three upgrade choices.
constexpr int kPartyUpgradeSlots = 3;

using AreaFile = CResHelper<CResARE, CResARE::RESOURCE_TYPE>;

CResGFF* DemandAreaFile(const CResRef& name, void** handle) {
    AreaFile* file = new AreaFile();
    file->SetResRef(name);
    if (file->m_pRes == nullptr || file->m_pRes->Demand() == nullptr) {
        delete file;
        return nullptr;
    }
    if (!file->m_pRes->m_bLoaded) {
        file->m_pRes->Release();
        delete file;
        return nullptr;
    }
    *handle = file;
    return file->m_pRes;
}

void ReleaseAreaFile(void* handle) {
    AreaFile* file = static_cast<AreaFile*>(handle);
    if (file != nullptr) {
        file->m_pRes->Release();
        delete file;
    }
}

}  // namespace

void InstallClientMiniGameServices(const CClientQelAppInternal* app) {
    g_pMiniGameApp = app;
    CQVMiniGameServices& s = g_cQVMiniGameServices;
    s.NewModel = [](const char* model) -> COzmObject* { return NewCOzmObject(model, "", nullptr, nullptr); };
    s.GetObjectArray = []() -> CQVMiniGameObjectArray* {
        return g_pMiniGameApp != nullptr ? g_pMiniGameApp->m_pMGOArray : nullptr;
    };
    s.GetAreaScene = [](CQVCArea* area) -> COzmScene* { return area != nullptr ? area->m_pScene : nullptr; };
    s.GetAreaResRef = [](CQVCArea* area) { return area != nullptr ? area->m_cAreaResRef : CResRef(); };
    s.GetSceneRoomAt = [](CQVCArea* area, const Vector& position) {
        if (area == nullptr) {
            return -1;
        }
        const int index = area->GetRoomIndex(position, 0);
        CQVCRoom* room = index >= 0 ? area->GetRoom(index) : nullptr;
        return room != nullptr ? static_cast<int>(room->m_nSceneRoomIndex) : -1;
    };
    s.DemandArea = DemandAreaFile;
    s.ReleaseArea = ReleaseAreaFile;
    s.GetSkimmerUpgradeRow = [](int slot, int* row) {
        CServerQelApp* server = CClientQelAppInternal::Server();
        CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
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
    if (g_pMiniGameApp == app) {
        g_cQVMiniGameServices = CQVMiniGameServices();
        g_pMiniGameApp = nullptr;
    }
}
