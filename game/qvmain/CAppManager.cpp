/*
 * Owns the client, the server and what they share, and connects the two through tables of function
 * pointers. The constructor makes the client and the shared objects, then installs the hooks; the
 * server comes later through CreateServer and can be replaced many times while the client stays.
 * The hooks find their manager through one static pointer, so only the manager installed last
 * answers them. The destructor takes things down in a fixed order, because stopping the server
 * still uses the shared statistics record.
 */
#include "CAppManager.h"

#include <string>

#include "CAchievements.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CERFFile.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVCModule.h"
#include "COzmObject.h"
#include "CQVCameraOnAStick.h"
#include "CSaveGameServices.h"
#include "CQVParty.h"
#include "CGuiInGame.h"
#include "CObjectTableManager.h"
#include "COzmaraInterface.h"
#include "CQVCAreaServices.h"
#include "CQVReentrantServerStats.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSArea.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVSPlayer.h"
#include "ClientShellServices.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CServerQelAppServices.h"
#include "ConsoleCheats.h"
#include "GetCheatsTurnedOn.h"
#include "CWorkshop.h"
#include "OzmSnapshot.h"
#include "PVXClock.h"
#include "WalkMeshModelText.h"
#include "WinMain.h"

CAppManager* g_pAppManager = nullptr;

namespace {
CClientQelApp* NewClient() {
    return new CClientQelApp();
}
CServerQelApp* NewServer() {
    return new CServerQelApp();
}

// The manager whose answers the server's shell hooks give.
CAppManager* s_pHookedManager = nullptr;

// The in-game GUI's fade lock; nothing without a client or its GUI.
void SetFadeLock(int on) {
    // Script fades may be locked while no GUI exists, so each link from manager to GUI is tested
    // and a missing one makes the call do nothing.
    CGuiInGame* gui = s_pHookedManager != nullptr && s_pHookedManager->m_pClient != nullptr
                          ? s_pHookedManager->m_pClient->GetInGameGui()
                          : nullptr;
    if (gui != nullptr) {
        gui->m_bFadeUntilScript = on;
    }
}

// Reads the option at each call, so a change of difficulty in the options takes effect without
// installing the hook again. It needs a live client.
int ClientDifficulty() {
    return static_cast<int>(s_pHookedManager->m_pClient->GetClientOptions()->m_nDifficultyLevel);
}

// Trap, lock and mine DCs of doors, placeables and triggers follow the
// client's difficulty option.
void SetObjectDifficulty(int (*difficulty)()) {
    // Each call table is fetched, changed in one entry and put back, so hooks that others placed
    // in the same table survive. Passing null takes the difficulty hook out again.
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    door.GetDifficulty = difficulty;
    CQVSDoor::SetCalls(door);
    CQVSPlaceable::Calls placeable = CQVSPlaceable::GetCalls();
    placeable.GetDifficulty = difficulty;
    CQVSPlaceable::SetCalls(placeable);
    CQVSTrigger::Calls trigger = CQVSTrigger::GetCalls();
    trigger.GetDifficulty = difficulty;
    CQVSTrigger::SetCalls(trigger);
}

void InstallServerHooks(CAppManager* manager) {
    // The lambdas below capture nothing and read this pointer whenever they are called, so it is
    // set before the first of them is installed. Any hook added here also needs its line in
    // RemoveServerHooks, or it would outlive the manager it reads.
    s_pHookedManager = manager;
    CServerQelAppServices& s = g_cServerQelAppServices;
    s.GetReentrantServerStats = [] { return s_pHookedManager->m_pServerStats; };
    s.DestroyServer = [] { s_pHookedManager->DestroyServer(); };
    s.GetApplicationId = [] { return s_pHookedManager->m_nCreationTime; };
    s.ClearServerObjectTables = [] { s_pHookedManager->GetObjectTableManager(1)->ClearAll(); };
    s.ResetAchievementsOnLoad = Achievements::ResetOnLoad;
    s.UnlockAchievement = [](int id) { Achievements::UnlockAchievement(static_cast<Achievements::AchievementId>(id)); };
    // Creature statistics have their own service table, so the same unlock function is entered
    // there too.
    g_cQVCCreatureStatsServices.UnlockAchievement = s.UnlockAchievement;
    s.IsGameModded = [] { return IsGameModded() ? 1 : 0; };
    s.GetDifficultyLevel = ClientDifficulty;
    SetObjectDifficulty(ClientDifficulty);
    CQVSPlayer::s_cCalls.RemovePlayerFromObjectTables = [](uint32_t playerId) {
        s_pHookedManager->GetObjectTableManager(1)->RemovePlayer(playerId);
    };
    s.GetTopMenuOverrideCharacter = [] {
        CGuiInGame* gui = s_pHookedManager->m_pClient != nullptr ? s_pHookedManager->m_pClient->GetInGameGui() : nullptr;
        // Without a client or its GUI the answer is -1, which keeps it apart from character 0.
        return gui != nullptr ? gui->GetTopMenuOverrideCharacter() : -1;
    };
    s.UpdateStatus = [](uint8_t code, int value) {
        CGuiInGame* gui = s_pHookedManager->m_pClient != nullptr ? s_pHookedManager->m_pClient->GetInGameGui() : nullptr;
        if (gui != nullptr) {
            gui->UpdateStatus(code, value);
        }
    };
    s.GetSubScreenID = [] {
        CGuiInGame* gui = s_pHookedManager->m_pClient != nullptr ? s_pHookedManager->m_pClient->GetInGameGui() : nullptr;
        return gui != nullptr ? gui->GetSubScreenID() : -1;
    };
    s.SetFadeUntilScript = [] { SetFadeLock(1); };
    s.ClearFadeUntilScript = [] { SetFadeLock(0); };
    s.GetAutoLevelUpNPCs = [] {
        return s_pHookedManager->m_pClient->GetClientOptions()->GetGameplayFlag(CClientOptions::GAMEPLAY_AUTO_LEVEL_UP_NPCS);
    };
    s.GetCheatsTurnedOn = GetCheatsTurnedOn;
    g_cCreatureClientCalls.GetCameraMode = [] {
        return static_cast<int>(s_pHookedManager->m_pClient->GetClientOptions()->m_nCameraMode);
    };
    g_cCreatureClientCalls.PlayRumblePattern = [](int pattern) { s_pHookedManager->m_pClient->PlayRumblePattern(pattern); };
    g_cCreatureClientCalls.GetPausedByCombat = [] { return s_pHookedManager->m_pClient->GetPausedByCombat(); };
    g_cCreatureClientCalls.SetAutoPaused = [](int on, int reason) {
        s_pHookedManager->m_pClient->SetAutoPaused(on, static_cast<uint8_t>(reason));
    };
    g_cCreatureClientCalls.GetAutoPauseFlags = [] {
        return static_cast<int>(s_pHookedManager->m_pClient->GetClientOptions()->m_nFeedbackFlags);
    };
    // The player character's client flags; bit 0x1 without a player creature.
    g_cCreatureClientCalls.GetPlayerCharacterFlags = [] {
        CQVCCreature* player = s_pHookedManager->m_pClient->GetPlayerCreature();
        return player != nullptr ? static_cast<int>(player->m_nFlags) : 0x1;
    };
    // The server names objects by its own ids while the client keeps client ids, so the id is
    // converted before it is stored; IsLastTarget converts in the same way before comparing.
    g_cCreatureClientCalls.SetLastTarget = [](uint64_t serverId) {
        s_pHookedManager->m_pClient->SetLastTarget(ServerToClientObjectId(serverId), 1);
    };
    g_cCreatureClientCalls.IsLastTarget = [](uint64_t serverId) {
        const uint64_t target = s_pHookedManager->m_pClient->GetLastTarget();
        // Having no target is ruled out first, so a server id that converts to the invalid id
        // cannot match an empty target.
        return target != CGameObject::INVALID_OBJECT_ID && target == ServerToClientObjectId(serverId) ? 1 : 0;
    };
    // The combat message goes to the member's party slot.
    g_cCreatureClientCalls.SetPartyCombatMessage = [](uint64_t serverId, uint32_t stringRef) {
        CQVParty* party = s_pHookedManager->m_pClient->m_pcInternal->m_pParty;
        const int slot = party != nullptr ? party->GetIndex(ServerToClientObjectId(serverId)) : -1;
        // The slot is -1 without a party, and the upper bound keeps the index inside m_aMembers; a
        // creature outside the party gets no message.
        if (slot >= 0 && slot < CQVParty::kMaxMembers) {
            party->m_aMembers[slot].SetCombatMessage(stringRef);
        }
    };
    s.GetSecondDialogFlag = [] {
        CGuiInGame* gui = s_pHookedManager->m_pClient != nullptr ? s_pHookedManager->m_pClient->GetInGameGui() : nullptr;
        return gui != nullptr ? gui->GetSecondDialogFlag() : 0;
    };
    // A save's picture: the game camera turns to its screenshot view and the
    // scene is drawn into the save's folder. No frame to draw (no renderer)
    // leaves the save without a picture; a picture that cannot be written
    // fails the save.
    g_cSaveGameServices.WriteScreenshot = [](const std::string& stem) {
        CQVCModule* module = s_pHookedManager->m_pClient != nullptr ? s_pHookedManager->m_pClient->GetModule() : nullptr;
        if (CQVCameraOnAStick* camera = module != nullptr ? module->FollowCamera() : nullptr) {
            camera->SetCameraForScreenShot();
        }
        // Only 0 counts as failure here: a result of 1 (written) and one of -1 (no frame) both
        // give 1, so the save goes on without a picture in the second case.
        return s_pHookedManager->DoSaveGameScreenShot(CQelString(stem.c_str())) != 0 ? 1 : 0;
    };
    // The sound engine asks the running server's current area.
    g_pfnQelGetObstructionFactor = GetObstructionFactor;
    // Rooms without a binary walkmesh read it from their model's text.
    g_pWalkMeshModelTextSource = COzmaraInterface::ReadModelText;
    // Saves are packed and unpacked through the one shared scratch buffer.
    CERFFile::SetLargeTempBufferSource([] {
        // The buffer is allocated on demand just before it is handed out, so the source also works
        // if it has not been made yet. It is shared: its contents last only until the next user
        // writes to it.
        s_pHookedManager->AllocLargeTempBuffer();
        return s_pHookedManager->m_pTempBuffer;
    });
}

void RemoveServerHooks(CAppManager* manager) {
    // A manager that no longer holds the hooks must leave them alone; otherwise deleting an older
    // manager would cut off the newer one.
    if (s_pHookedManager != manager) {
        return;
    }
    s_pHookedManager = nullptr;
    CServerQelAppServices& s = g_cServerQelAppServices;
    s.GetReentrantServerStats = nullptr;
    s.DestroyServer = nullptr;
    s.GetApplicationId = nullptr;
    s.ClearServerObjectTables = nullptr;
    s.ResetAchievementsOnLoad = nullptr;
    s.UnlockAchievement = nullptr;
    g_cQVCCreatureStatsServices.UnlockAchievement = nullptr;
    s.IsGameModded = nullptr;
    s.GetDifficultyLevel = nullptr;
    SetObjectDifficulty(nullptr);
    s.GetTopMenuOverrideCharacter = nullptr;
    s.UpdateStatus = nullptr;
    s.GetSubScreenID = nullptr;
    s.SetFadeUntilScript = nullptr;
    s.ClearFadeUntilScript = nullptr;
    s.GetAutoLevelUpNPCs = nullptr;
    s.GetCheatsTurnedOn = nullptr;
    s.GetSecondDialogFlag = nullptr;
    g_cSaveGameServices.WriteScreenshot = nullptr;
    CQVSPlayer::s_cCalls.RemovePlayerFromObjectTables = nullptr;
    // The creature client calls are reset as a whole table, so an entry added to it needs no line
    // of its own here.
    g_cCreatureClientCalls = CQVSCreatureClientCalls();
    g_pfnQelGetObstructionFactor = nullptr;
    g_pWalkMeshModelTextSource = nullptr;
    CERFFile::SetLargeTempBufferSource(nullptr);
}
}  // namespace

// Both pointers start with the real factories and are read at each creation, so a replacement must
// be in place before the constructor or CreateServer runs.
CClientQelApp* (*CAppManager::s_pfnNewClient)() = NewClient;
CServerQelApp* (*CAppManager::s_pfnNewServer)() = NewServer;

CAppManager::CAppManager()
    : m_pTempBuffer(nullptr),
      m_pClient(nullptr),
      m_pServer(nullptr),
      m_pObjectTableManagers{nullptr, nullptr},
      m_pServerStats(nullptr),
      m_nCreationTime(0),
      m_bPausedBeforeDeactivation(0) {
    // The tick count serves as the application id that the server asks for through
    // GetApplicationId, so it stays fixed for the manager's life.
    m_nCreationTime = GetTickCount();
    // The client is built while the statistics, the object tables and the hooks are still absent,
    // so its constructor cannot count on any of them.
    m_pClient = s_pfnNewClient();
    m_pServerStats = new CQVReentrantServerStats();
    m_pObjectTableManagers[0] = new CObjectTableManager();
    m_pObjectTableManagers[1] = new CObjectTableManager();
    AllocLargeTempBuffer();
    InstallServerHooks(this);
    InstallClientShellServices();
    InstallConsoleCheats();
    // The client area clears the frame with its fog colour.
    g_cQVCAreaServices.SetClearColor = [](const char* text) {
        CQelString copy(text);
        SetClearColor(copy.m_pText);
    };
}

CAppManager::~CAppManager() {
    // The client goes first and its pointer is cleared, so hooks that test for a client see none
    // while the server stops. The server must go before the statistics record, which DestroyServer
    // resets, and before the object tables, which its hooks can reach.
    delete m_pClient;
    m_pClient = nullptr;
    DestroyServer();
    RemoveServerHooks(this);
    RemoveClientShellServices();
    g_cQVCAreaServices.SetClearColor = nullptr;
    // The loop variable is a reference to the pointer, so the array entries themselves become null
    // and GetObjectTableManager cannot return a deleted table manager.
    for (CObjectTableManager*& manager : m_pObjectTableManagers) {
        delete manager;
        manager = nullptr;
    }
    delete m_pServerStats;
    m_pServerStats = nullptr;
    delete[] m_pTempBuffer;
    m_pTempBuffer = nullptr;
}

int CAppManager::CreateServer(int) {
    if (m_pServer != nullptr)
        DestroyServer();
    m_pServer = s_pfnNewServer();
    // Services start before Initialize, and DestroyServer undoes the two in reverse: Uninitialize
    // first, then StopServices. Initialize may fail with the services already running, so the
    // server is kept for DestroyServer to stop.
    m_pServer->StartServices();
    return m_pServer->Initialize();
}

void CAppManager::DestroyServer() {
    if (m_pServer == nullptr)
        return;
    m_pServer->Uninitialize();
    m_pServer->StopServices();
    delete m_pServer;
    m_pServer = nullptr;
    // A load or save the server had under way ends with it: nothing is left
    // to finish it, and a record still armed would hold up the next server.
    if (m_pServerStats != nullptr)
        m_pServerStats->Reset();
}

CObjectTableManager* CAppManager::GetObjectTableManager(unsigned index) {
    // The index is unsigned, so a negative argument turns into a large number and gives null as
    // well.
    return index < 2 ? m_pObjectTableManagers[index] : nullptr;
}

int CAppManager::DoSaveGameScreenShot(const CQelString& path) {
    const std::string text(path.CStr());
    const size_t slash = text.rfind('/');
    // A path without a slash has no folder, and one whose only slash comes first, such as "/shot",
    // would leave an empty folder name; both are refused.
    if (slash == std::string::npos || slash == 0) {
        return 0;
    }
    // Through the game's camera: the GUI's 3D views make cameras of the
    // same name, and the first one made holds it.
    CQVCModule* module = m_pClient != nullptr ? m_pClient->GetModule() : nullptr;
    COzmCamera* camera = module != nullptr ? module->Camera() : nullptr;
    // The path is split at its last slash: "/saves/000002/shot" gives the folder "/saves/000002"
    // and the file name "shot".
    return OzmSaveGameSnapshotInFolder(text.substr(0, slash).c_str(), text.c_str() + slash + 1, 256, true, camera);
}

void CAppManager::AllocLargeTempBuffer() {
    // A second call keeps the existing buffer, so pointers already handed out stay valid until the
    // destructor frees it.
    if (m_pTempBuffer == nullptr)
        m_pTempBuffer = new unsigned char[kTempBufferSize];
}
