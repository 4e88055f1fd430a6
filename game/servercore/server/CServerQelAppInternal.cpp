/*
 * Builds and releases the server's services and drives one frame of its work in MainLoop. While
 * the stall record is active, a frame does one step of a module load or a whole save; otherwise it
 * goes through clocks, received messages, the party's death check, the map and the AI. Module
 * moves, autosaves and exports wait in pending flags that the frame takes up after the AI. Calls
 * out of the server go through g_cServerQelAppServices, whose entries may be null, so each use has
 * a fallback or is skipped. StartServices must have run before MainLoop, which uses the timers,
 * the net layer and the AI master unchecked.
 */
#include "CServerQelAppInternal.h"

#include "CFactionManager.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVReentrantServerStats.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSCreature.h"
#include "CQVSEncounter.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CResRef.h"
#include "CQVSPlayer.h"
#include "CQVSSysAdmin.h"
#include "CQVVirtualMachineCommands.h"
#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQelFile.h"
#include "CQelResMan.h"
#include "CSaveGameFolder.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelApp.h"
#include "CServerQelAppModuleLoad.h"
#include "CServerQelAppSave.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CWorldTimer.h"

CServerQelAppServices g_cServerQelAppServices;

// Points to the server constructed last; a destructor clears it only if it still points to the
// object being destroyed.
CServerQelAppInternal* CServerQelAppInternal::s_pInternal = nullptr;

namespace {

const uint64_t kInternalNoObject = CGameObject::INVALID_OBJECT_ID;
// The resource type under which the stale "HD0:TEMP" file is removed.
const unsigned short kTempFileResourceType = 86;

CQVSModule* NewModule(const CQelString& name, int fromSavedGame) {
    return new CQVSModule(name, fromSavedGame);
}

// How the AI pass reaches the server around it.
CGameObject* AIGetGameObject(CServerQelAppInternal* app, uint64_t id) {
    return app->GetGameObject(id);
}

CWorldTimer* AIGetWorldTimer(CServerQelAppInternal* app) {
    return app->m_pWorldTimer;
}

// The event's data comes with the event. When the object is not an area there is no handler to
// pass it to, so it is deleted here, with the kind telling DeleteEventData what it is.
void AIAreaEventHandler(CGameObject* object, uint32_t kind, uint64_t caller, void* data, uint32_t day,
                        uint32_t time) {
    CQVSArea* area = object->AsQVSArea();
    if (area == nullptr) {
        CServerAIMaster::DeleteEventData(kind, data);
        return;
    }
    area->EventHandler(kind, caller, data, day, time);
}

// Same rule as for areas: data that cannot be passed on is deleted by its kind.
void AIModuleEventHandler(CGameObject* object, uint32_t kind, uint64_t caller, void* data, uint32_t day,
                          uint32_t time) {
    CQVSModule* module = object->AsQVSModule();
    if (module == nullptr) {
        CServerAIMaster::DeleteEventData(kind, data);
        return;
    }
    module->EventHandler(kind, caller, data, day, time);
}

// Without a loaded module there is nothing to update, and the AI pass goes on.
void AIModuleDoUpdate(CServerQelAppInternal* app) {
    if (CQVSModule* module = app->GetModule()) {
        module->DoUpdate();
    }
}

// Each element leaves the list before it is deleted, so the count falls on every turn and the list
// never holds a pointer to a deleted element.
template <typename T>
void InternalDeleteAll(CQelLinkedList<T>& list) {
    while (list.Count() > 0) {
        delete list.RemoveHead();
    }
}

}  // namespace

// StartStagedModule creates modules through this pointer, so another factory can be put in its
// place. A factory may return null, which is treated as a failed load.
CQVSModule* (*CServerQelAppInternal::s_pfnNewModule)(const CQelString&, int) = NewModule;

// Leaves the service pointers null; StartServices creates the objects behind them. Until then most
// of the other methods have nothing to work with.
CServerQelAppInternal::CServerQelAppInternal(CServerQelApp* facade)
    : m_pFacade(facade),
      m_pServerInfo(nullptr),
      m_nServerMode(SERVER_MODE_NONE),
      m_pVirtualMachineCommands(nullptr),
      m_pQVSMessage(nullptr),
      m_nShutdownWait(0),
      m_nShutdownWaitStart(0),
      m_nGracefulNoticeWait(0),
      m_pNetLayer(nullptr),
      m_pServerAIMaster(nullptr),
      m_pWorldTimer(nullptr),
      m_pTimestopTimer(nullptr),
      m_pPauseTimer(nullptr),
      m_pFactionManager(nullptr),
      m_pGameObjectArray(nullptr),
      m_oidModule(kInternalNoObject),
      m_nDebugMode(0),
      m_nPauseState(0),
      m_bDoingStartNewModule(0),
      m_bMoveToModulePending(0),
      m_nMoveToYear(0),
      m_nMoveToMonth(0),
      m_nMoveToDay(0),
      m_nMoveToHour(0),
      m_nMoveToMinute(0),
      m_nMoveToSecond(0),
      m_nMoveToMillisecond(0),
      m_nMoveToPausedTimeOfDay(0),
      m_nMoveToPausedCalendarDay(0),
      m_bLoadingModule(0),
      m_bAutoSavePending(0),
      m_bExportAllCharactersPending(0),
      m_bNeedCharacterPending(0),
      m_bLoadFromSaveGame(0),
      m_nResumedCharacterNext(-1),
      m_nEstimatedSaveSize(0),
      m_nLastDeathCheckTime(0),
      m_nDeathCheckAccumulator(0),
      m_nDeathSafeTimeAccumulator(0),
      m_nButtonMashCheck(0),
      m_pPlayerIterator(nullptr),
      m_bActionConversation(0),
      m_bIgnoreConversationStartRange(0),
      m_oidLastModuleFound(kInternalNoObject),
      m_pLastModuleFound(nullptr),
      m_oidAreaCache(kInternalNoObject),
      m_pAreaCache(nullptr),
      m_nAutoSaveAccumulated(0),
      m_nAutoSaveLastStamp(0),
      m_bAutoSaveElapsed(0) {
    s_pInternal = this;
}

// Works whether or not StopServices ran: that method sets each pointer it releases to null, and
// deleting null does nothing.
CServerQelAppInternal::~CServerQelAppInternal() {
    InternalDeleteAll(m_lPlayerList);
    InternalDeleteAll(m_lSysAdminList);
    InternalDeleteAll(m_lPauseExclusionList);
    InternalDeleteAll(m_lTimestopExclusionList);
    if (g_cServerQelAppServices.ClearServerObjectTables != nullptr) {
        g_cServerQelAppServices.ClearServerObjectTables();
    }
    // Services StopServices did not release (a server destroyed without it).
    delete m_pGameObjectArray;
    delete m_pServerAIMaster;
    // The virtual machine is global and can outlive this server. Its implementer is cleared only
    // if it is still this server's, so it neither keeps a pointer to a deleted object nor loses
    // one that another server has set.
    if (g_pVirtualMachine != nullptr && m_pVirtualMachineCommands != nullptr &&
        g_pVirtualMachine->GetInternal()->GetCommandImplementer() == m_pVirtualMachineCommands) {
        g_pVirtualMachine->SetCommandImplementer(nullptr);
    }
    delete m_pVirtualMachineCommands;
    delete m_pQVSMessage;
    delete m_pServerInfo;
    delete m_pNetLayer;
    delete m_pWorldTimer;
    delete m_pTimestopTimer;
    delete m_pPauseTimer;
    delete m_pFactionManager;
    if (s_pInternal == this) {
        s_pInternal = nullptr;
    }
}

// Order matters here: the AI master must exist before its calls are installed, the virtual machine
// before it gets its implementer, and the net layer and server info before the fixed options are
// applied. Most pointers are assigned without releasing an earlier object, so a second start needs
// StopServices in between.
void CServerQelAppInternal::StartServices() {
    m_pFactionManager = new CFactionManager();
    // A game starts or loads with this server: its playing time counts from
    // now, on the game clock (which runs only while the game does).
    CQVPartyTable::ResetCurrentSessionStartTime();
    // A replay steps them as the recorded server's were stepped.
    m_pWorldTimer = new CWorldTimer(1);
    m_pTimestopTimer = new CWorldTimer(1);
    m_pPauseTimer = new CWorldTimer(1);
    m_pGameObjectArray = new CGameObjectArray(1);
    m_pNetLayer = new CNetLayer();
    // Server info that already exists is kept, though ApplyFixedServerOptions overwrites several
    // of its fields below.
    if (m_pServerInfo == nullptr) {
        m_pServerInfo = new CServerInfo();
    }
    m_pQVSMessage = new CQVSMessage();
    m_pServerAIMaster = new CServerAIMaster();
    m_pServerAIMaster->SetQelAppInternal(this);
    InstallAIServerCalls();
    InstallServerHooks();
    // The objects' own action handlers and the object kinds' area loaders.
    CQVSObjectActionHandlers::Install();
    CQVSObject::SetPlaceableCastSpellHandler(&CQVSPlaceable::AIActionCastSpell);
    CQVSPlaceable::InstallCastServices();
    CQVSEncounter::InstallAreaLoaders();
    CQVSCreature::InstallServices();
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->RemoveFile("HD0:TEMP", kTempFileResourceType);
        g_pQelResMan->CreateDirectory2("TEMP:");
        g_pQelResMan->CreateDirectory2("GAMEINPROGRESS:");
        // A save interrupted between its renames is put back, and files a
        // crash left half written in the game in progress go.
        CSaveGameFolder::Recover();
        QelRemoveUnfinishedWrites("GAMEINPROGRESS:");
    }
    // The talk table and the virtual machine are global and reused if present. StopServices
    // deletes the virtual machine but not the table, so a restart in the same process builds only
    // the former again.
    if (g_pTlkTable == nullptr) {
        g_pTlkTable = new CTlkTable();
        g_pTlkTable->OpenFile("HD0:dialog");
    }
    if (g_pVirtualMachine == nullptr) {
        g_pVirtualMachine = new CVirtualMachine();
    }
    m_pVirtualMachineCommands = new CQVVirtualMachineCommands(this);
    g_pVirtualMachine->SetCommandImplementer(m_pVirtualMachineCommands);
    if (g_pQelBase != nullptr && g_pQelBase->m_pcDebug != nullptr) {
        g_pQelBase->m_pcDebug->OpenLogFiles("qvserver");
    }
    m_nGracefulNoticeWait = kGracefulNoticeWait;
    m_pNetLayer->Initialize(m_pFacade);
    ApplyFixedServerOptions();
    // Starts the death check's clock at the present moment, in the same divided unit
    // TempDeathUpdate uses. Otherwise the first check would count all the time since the timer's
    // zero point as elapsed.
    m_nLastDeathCheckTime = static_cast<uint32_t>(m_cTimers.GetHighResolutionTimer() / 1000);
    m_nDeathCheckAccumulator = 0;
    m_nDeathSafeTimeAccumulator = 0;
    m_nAutoSaveAccumulated = 0;
    m_nAutoSaveLastStamp = 0;
    m_bAutoSaveElapsed = 0;
}

// The braces set every entry to null before the known ones are filled in. The three sync handlers
// are copied out of the service table at this moment, so they must be in the table before
// StartServices runs; a later change there does not reach the AI master.
void CServerQelAppInternal::InstallAIServerCalls() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CServerAIMaster::ServerCalls calls{};
    calls.GetGameObject = AIGetGameObject;
    calls.GetWorldTimer = AIGetWorldTimer;
    calls.AreaEventHandler = AIAreaEventHandler;
    calls.ModuleEventHandler = AIModuleEventHandler;
    calls.ModuleDoUpdate = AIModuleDoUpdate;
    calls.ClientServerSyncHandler_Animation = services.ClientServerSyncHandler_Animation;
    calls.ClientServerSyncHandler_Position = services.ClientServerSyncHandler_Position;
    calls.ClientServerSyncHandler_Orientation = services.ClientServerSyncHandler_Orientation;
    m_pServerAIMaster->SetServerCalls(calls);
}

// Needs the net layer and the server info. The player limit is given to both and has to stay the
// same in both. Timed autosaves are switched off by flag and by interval.
void CServerQelAppInternal::ApplyFixedServerOptions() {
    m_pNetLayer->StartServerMode("Server", 16);
    m_pServerInfo->m_nMaxPlayers = 16;
    m_pServerInfo->SetDifficultyLevel(2);
    m_pServerInfo->m_bPauseAndPlay = 1;
    m_pServerInfo->m_bAutoSaveAtIntervals = 0;
    m_pServerInfo->m_nAutoSaveInterval = 0;
    m_pServerInfo->m_bGracefulShutdown = 1;
    m_pServerInfo->m_bItemLevelRestriction = 1;
    m_nAutoSaveAccumulated = 0;
}

// Reports success with or without game data.
int CServerQelAppInternal::Initialize() {
    // A server started without game data (no resource manager) declares no
    // globals.
    if (g_pQelResMan != nullptr) {
        m_cGlobalVariableTable.ReadCatalogue(CResRef("globalcat"));
    }
    return 1;
}

// The game objects go first, while the AI master, the message object and the virtual machine still
// exist for their destructors. Every released pointer is set to null, so the destructor can run
// afterwards without deleting anything twice.
void CServerQelAppInternal::StopServices() {
    Shutdown(0, 0);
    delete m_pGameObjectArray;
    m_pGameObjectArray = nullptr;
    // The area and module caches hold plain pointers to objects that went with the array, so they
    // are emptied together with it.
    m_pAreaCache = nullptr;
    m_oidAreaCache = kInternalNoObject;
    ClearLastModuleFound();
    delete m_pServerAIMaster;
    m_pServerAIMaster = nullptr;
    // The implementer is detached before it is deleted, because the virtual machine lives on for a
    // few more steps.
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->SetCommandImplementer(nullptr);
    }
    delete m_pVirtualMachineCommands;
    m_pVirtualMachineCommands = nullptr;
    delete m_pQVSMessage;
    m_pQVSMessage = nullptr;
    delete m_pServerInfo;
    m_pServerInfo = nullptr;
    // Server mode is ended and the layer shut down before the delete; the destructor's own path
    // only deletes.
    if (m_pNetLayer != nullptr) {
        m_pNetLayer->EndServerMode();
        m_pNetLayer->ShutDown();
        delete m_pNetLayer;
        m_pNetLayer = nullptr;
    }
    delete g_pVirtualMachine;
    g_pVirtualMachine = nullptr;
    // The resource manager's wipe refuses empty aliases, the root, home and
    // anything outside the application's folders, and never follows links.
    if (g_pQelResMan != nullptr) {
        for (const char* alias : {"TEMP:", "CURRENTGAME:", "GAMEINPROGRESS:"}) {
            g_pQelResMan->NukeDirectory(alias, 1, 1);
        }
    }
    delete m_pWorldTimer;
    m_pWorldTimer = nullptr;
    delete m_pTimestopTimer;
    m_pTimestopTimer = nullptr;
    delete m_pPauseTimer;
    m_pPauseTimer = nullptr;
    delete m_pFactionManager;
    m_pFactionManager = nullptr;
}

// Returns 0 only for a non-zero flag; a frame that is empty, from an unknown player or of the
// wrong type is dropped and still returns 1. The first byte must fit the sender: an 's' frame
// counts only from a player marked m_bSysAdmin, a 'p' frame only from one marked m_bPlayer.
int CServerQelAppInternal::HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) {
    if (flag != 0) {
        return 0;
    }
    if (frame == nullptr || size == 0 || m_pNetLayer == nullptr || m_pQVSMessage == nullptr) {
        return 1;
    }
    CNetLayerPlayerInfo* info = m_pNetLayer->GetPlayerInfo(playerId);
    if (info == nullptr) {
        return 1;
    }
    if (frame[0] == 's' && info->m_bSysAdmin) {
        m_pQVSMessage->HandleServerAdminToServerMessage(playerId, frame, size);
    } else if (frame[0] == 'p' && info->m_bPlayer) {
        m_pQVSMessage->HandlePlayerToServerMessage(playerId, frame, size);
    }
    return 1;
}

// Returns 1 only while the stall record's m_bActive is exactly 1, and 0 when there is no record.
int CServerQelAppInternal::ContinueMessageProcessing() {
    CQVReentrantServerStats* stats = g_cServerQelAppServices.GetReentrantServerStats != nullptr
                                         ? g_cServerQelAppServices.GetReentrantServerStats()
                                         : nullptr;
    return stats != nullptr && stats->m_bActive == 1 ? 1 : 0;
}

namespace {

CQVReentrantServerStats* ServerInternalStallRecord() {
    return g_cServerQelAppServices.GetReentrantServerStats != nullptr
               ? g_cServerQelAppServices.GetReentrantServerStats()
               : nullptr;
}

// Reads the record afresh on each call, since work done earlier in the same frame may have started
// a stall.
bool StallActive() {
    CQVReentrantServerStats* stats = ServerInternalStallRecord();
    return stats != nullptr && stats->m_bActive != 0;
}

// Calls an optional hook, or gives the fallback when it is not installed.
int HookOr(int (*hook)(), int fallback) {
    return hook != nullptr ? hook() : fallback;
}

}  // namespace

// One frame of the server; the return value is 0 in every case. The timer snapshots are taken
// before messages and AI, so both work with this frame's time.
int CServerQelAppInternal::MainLoop() {
    UpdateAutoSaveTimer();
    CQVReentrantServerStats* stats = ServerInternalStallRecord();
    if (stats != nullptr && stats->m_bActive != 0) {
        // Received frames wait in the receive area until the stall event ends.
        m_pNetLayer->UpdateStatusLoop(CNetLayer::APPLICATION_SERVER);
        // After a failed load the record can stay active with its error code set. No further step
        // runs then, so the failed load is not tried again every frame.
        if (stats->m_nErrorCode == 0) {
            RunStallStep(*stats);
        }
    } else {
        TakeTimerSnapshots();
        AdvanceGameClock();
        m_pNetLayer->ProcessReceivedFrames(1);
        m_pNetLayer->UpdateStatusLoop(CNetLayer::APPLICATION_SERVER);
        TempDeathUpdate();
        UpdateMapData();
        // The stall state is asked for again because the messages processed above may have changed
        // it since the top of the frame.
        if (!StallActive() && m_nServerMode == SERVER_MODE_RUNNING) {
            m_pServerAIMaster->UpdateState();
            UpdateClientGameObjects(0);
        }
        // While the controller pause hook reports a pause the flag stays set, and the move is
        // tried again in the next frame.
        if (m_bMoveToModulePending && !HookOr(g_cServerQelAppServices.GetControllerPauseState, 0)) {
            RunModuleMove();
        }
        RunPendingAutoSave();
        if (m_bExportAllCharactersPending) {
            ExportAllPlayers();
            m_bExportAllCharactersPending = 0;
        }
        // Only the first player in the list is asked. The request is dropped even if the list is
        // empty.
        if (m_bNeedCharacterPending) {
            CQelLinkedListNode* head = m_lPlayerList.GetHeadPos();
            if (head != nullptr) {
                m_pQVSMessage->SendServerToPlayerLogin_NeedCharacter(m_lPlayerList.GetAtPos(head));
            }
            m_bNeedCharacterPending = 0;
        }
    }
    // Runs in stall frames too. The end comes in two rounds if players were notified: the first
    // expiry finds notices, and Shutdown(0, 0) empties the list and arms the short wait; the
    // second finds the list empty and destroys the server.
    if (UpdateShutdownTimer(m_cTimers.GetHighResolutionTimer())) {
        if (m_aShutdownNotices.m_nCount > 0) {
            Shutdown(0, 0);
        } else if (g_cServerQelAppServices.DestroyServer != nullptr) {
            // May delete this server: nothing of it is touched afterwards.
            g_cServerQelAppServices.DestroyServer();
        }
    }
    return 0;
}

// Adds the time between two running frames to the game clock. A reading of 0 means the clock stood
// still, so the first running frame only records its time. With readings 1000 and 1500 it adds
// 500; a stop then stores 0, a restart at 9000 adds nothing, and 9400 adds 400.
void CServerQelAppInternal::AdvanceGameClock() {
    const bool running = m_nServerMode == SERVER_MODE_RUNNING && !StallActive() && m_bLoadingModule == 0 &&
                         GetModule() != nullptr;
    const uint64_t now = m_cTimers.GetHighResolutionTimer();
    if (running && m_nGameClockReading != 0 && now > m_nGameClockReading)
        CQVPartyTable::AdvanceGameClock(now - m_nGameClockReading);
    m_nGameClockReading = running ? now : 0;
}

// A timer is paused by not taking its snapshot. A full pause holds the world and timestop timers,
// a time stop holds only the world timer, and the pause timer runs on in both.
void CServerQelAppInternal::TakeTimerSnapshots() {
    if ((m_nPauseState & (PAUSE_TIME_STOP | PAUSE_PAUSE)) == 0) {
        m_pWorldTimer->SetSnapshotTime();
    }
    if ((m_nPauseState & PAUSE_PAUSE) == 0) {
        m_pTimestopTimer->SetSnapshotTime();
    }
    m_pPauseTimer->SetSnapshotTime();
}

// Called once per frame while a stall is active and free of errors; kinds not listed do nothing.
void CServerQelAppInternal::RunStallStep(CQVReentrantServerStats& stats) {
    switch (stats.m_nKind) {
        case CQVReentrantServerStats::KIND_MODULE_LOAD:
        case CQVReentrantServerStats::KIND_SAVED_MODULE_LOAD:
            StallModuleLoad(stats);
            break;
        case CQVReentrantServerStats::KIND_SAVE_GAME:
            // The whole save runs in this one frame.
            CServerQelAppSave::StallEventSaveGame(*this);
            break;
        default:
            break;
    }
}

// Does one stage of the load per frame, chosen from the record alone. With a total of 3, the frame
// that finds total 0 starts the module, frames with progress 0, 1 and 2 load a part each, and
// progress 3 finishes. Once m_bFinished is set none of the branches applies.
void CServerQelAppInternal::StallModuleLoad(CQVReentrantServerStats& stats) {
    int result = 0;
    if (stats.m_nTotal == 0) {
        result = StartStagedModule(stats);
    } else if (stats.m_nProgress != stats.m_nTotal) {
        // The creatures of the old module are gone; the party creates its own again.
        m_cPartyTable.ClearMembers();
        m_cPartyTable.ClearPuppets();
        // A module that has disappeared between frames counts as error 1, so the load ends instead
        // of waiting for progress that cannot come.
        CQVSModule* module = GetModule();
        result = module != nullptr ? module->LoadModuleInProgress(stats.m_nProgress) : 1;
    } else if (!stats.m_bFinished) {
        CQVSModule* module = GetModule();
        result = module != nullptr ? module->LoadModuleFinish() : 1;
        if (result == 0) {
            FinishStagedModule(stats);
        }
    }
    if (result != 0) {
        DealWithLoadGameError(result);
    }
}

// Returns 0 or an error code for DealWithLoadGameError. The source file is copied before the
// module object is created, since LoadModuleStart reads by name afterwards.
int CServerQelAppInternal::StartStagedModule(CQVReentrantServerStats& stats) {
    const int kErrorNoModuleInformation = 1;
    const int kErrorCopyFailed = 5;
    const uint16_t kSavedModuleType = 2057;
    const uint16_t kSavedModuleImageType = 3009;
    // A load armed by a module move names the file to copy into the current
    // game; one armed without a source reads the module where it lies.
    if (stats.m_sSourcePath.CStr()[0] != '\0' &&
        !CServerQelAppModuleLoad::CopyModuleToCurrentGame(stats.m_sSourcePath, stats.m_sDestinationPath,
                                                          stats.m_nResourceType)) {
        return kErrorCopyFailed;
    }
    if (g_cServerQelAppServices.ClearFadeUntilScript != nullptr) {
        g_cServerQelAppServices.ClearFadeUntilScript();
    }
    // Both saved types make the module one from a saved game; the image type gets extra marks
    // further down, before loading starts.
    int fromSave =
        stats.m_nResourceType == kSavedModuleType || stats.m_nResourceType == kSavedModuleImageType;
    CQVSModule* module = s_pfnNewModule(stats.m_sModuleName, fromSave);
    if (module == nullptr) {
        return kErrorCopyFailed;
    }
    uint64_t id = module->m_idSelf;
    // If the array refuses the module, nothing else holds it, so it is deleted here.
    if (m_pGameObjectArray->AddInternalObject(id, module, 0) != CGameObjectArray::SUCCESS) {
        delete module;
        return kErrorCopyFailed;
    }
    // From here on the module can be found through GetModule. A later failure must not delete it
    // directly: its code goes back to StallModuleLoad, and DealWithLoadGameError unloads the
    // module.
    m_oidModule = id;
    if (stats.m_nResourceType == kSavedModuleImageType) {
        module->m_bSavedModuleImage = 1;
        module->m_sSavedModuleImageName = stats.m_sModuleName;
    }
    int result = module->LoadModuleStart(stats.m_sModuleName, m_bLoadFromSaveGame != 0);
    // A start that leaves no area step would start the module again in the
    // next frame; such module information is refused.
    if (result == 0 && stats.m_nTotal == 0) {
        result = kErrorNoModuleInformation;
    }
    return result;
}

// Sets m_bFinished first of all, which keeps StallModuleLoad from finishing the module twice. The
// server mode changes before the status messages are sent, so they go out with the new mode in
// place. The mode is LOADED here, not yet RUNNING.
void CServerQelAppInternal::FinishStagedModule(CQVReentrantServerStats& stats) {
    stats.m_bFinished = 1;
    m_nServerMode = SERVER_MODE_LOADED;
    m_bLoadingModule = 0;
    m_pQVSMessage->SendServerToPlayerLoadBar_EndStallEvent(1, 0);
    m_pQVSMessage->SendServerToPlayerServerStatus_Status(static_cast<uint32_t>(CNetLayer::PLAYERID_ALL_PLAYERS));
    m_pQVSMessage->SendServerToServerAdminServerStatus(
        static_cast<uint32_t>(CNetLayer::PLAYERID_ALL_SERVERADMINS));
    // Requests for the character list that came during the load are answered now. They are kept as
    // player ids, so a player who has left in the meantime is simply not found and is skipped.
    for (int i = 0; i < m_aCharListRequests.m_nCount; ++i) {
        CQVSPlayer* player = static_cast<CQVSPlayer*>(GetClientObjectByPlayerId(m_aCharListRequests[i], 1));
        if (player != nullptr) {
            m_pQVSMessage->SendServerToPlayerCharList(player);
        }
    }
    m_aCharListRequests.m_nCount = 0;
}

// Unloads what was built so far and sends the end of the stall event with the code. The code in
// the record is what stops MainLoop from taking further load steps.
int CServerQelAppInternal::DealWithLoadGameError(int code) {
    CServerQelAppModuleLoad::UnloadModule(*this);
    if (CQVReentrantServerStats* stats = ServerInternalStallRecord()) {
        stats->m_nErrorCode = code;
        stats->m_bFinished = 1;
    }
    m_nServerMode = SERVER_MODE_NONE;
    m_bLoadingModule = 0;
    return m_pQVSMessage->SendServerToPlayerLoadBar_EndStallEvent(1, code);
}

// Gathers the date, the time and the party's state while the old module is still the current one,
// then starts the new one. The order must stay so, because StartNewModule gets only the name and
// reads the rest from this object.
void CServerQelAppInternal::RunModuleMove() {
    for (const char* name : {"000_Human_Conf_Active", "000_Beast_Conf_Active", "000_Automech_Conf_Active"}) {
        m_cGlobalVariableTable.SetValueNumber(name, 0);
    }
    if (CQVSModule* module = GetModule()) {
        m_nMoveToYear = module->m_nCurrentYear;
        m_nMoveToMonth = module->m_nCurrentMonth;
        m_nMoveToDay = module->m_nCurrentDay;
        m_nMoveToHour = module->m_nCurrentHour;
    }
    // Year to hour come from the module, but the finer parts come from the world timer, which
    // moves on between the module's hours.
    m_nMoveToMinute = static_cast<uint16_t>(m_pWorldTimer->GetWorldTimeMinute());
    m_nMoveToSecond = static_cast<uint16_t>(m_pWorldTimer->GetWorldTimeSecond());
    m_nMoveToMillisecond = static_cast<uint16_t>(m_pWorldTimer->GetWorldTimeMillisecond());
    unsigned day = 0;
    unsigned time = 0;
    m_pWorldTimer->GetWorldTime(&day, &time);
    m_nMoveToPausedTimeOfDay = time;
    m_nMoveToPausedCalendarDay = day;
    m_cPartyTable.UpdateMembers(0);
    CServerQelAppModuleLoad::StartNewModule(*this, m_sMoveToModuleName);
    m_bMoveToModulePending = 0;
}

// The early returns leave the flag set, so the autosave waits over the coming frames for the stall
// to end, the area to be ready and the player's creature to be in an area. Past them the flag is
// cleared whether or not a save was made.
void CServerQelAppInternal::RunPendingAutoSave() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    if (StallActive() || HookOr(services.GetAreaNotReadyToDisplay, 0)) {
        return;
    }
    CQVSCreature* creature = GetCreatureByGameObjectID(GetPlayerCreatureId());
    if (creature == nullptr || services.GetAreaId == nullptr ||
        services.GetAreaId(creature) == kInternalNoObject) {
        return;
    }
    if (!m_bAutoSavePending) {
        return;
    }
    int slots = HookOr(services.GetPartySlotCount, 0);
    // Looks at the first three slots at most and saves once, for the first member with more than 1
    // hit point. With 0, 1 and 12 hit points the third member triggers the save; with 0, 1 and 1
    // there is none.
    for (int i = 0; i < slots && i < 3; ++i) {
        CServerPartySlot slot;
        if (services.GetPartySlot == nullptr || !services.GetPartySlot(i, &slot) ||
            slot.m_pServerCreature == nullptr) {
            continue;
        }
        int hitPoints = services.GetCurrentHitPoints != nullptr
                            ? services.GetCurrentHitPoints(slot.m_pServerCreature)
                            : 1;
        if (hitPoints > 1) {
            // The save's end finishes the module-entry presentation; without
            // room for it, with no running module or when the save cannot
            // start, it ends here.
            const int saving = m_nServerMode == SERVER_MODE_RUNNING &&
                               CServerQelAppSave::HasEnoughDiskSpaceForSaveGame() &&
                               CServerQelAppSave::SaveGame(*this, CServerQelAppSave::kAutosaveNumber,
                                                           CQelString("AUTOSAVE"), nullptr, 0);
            if (!saving && services.EndModuleEntryPresentation != nullptr) {
                services.EndModuleEntryPresentation();
            }
            break;
        }
    }
    m_bAutoSavePending = 0;
}

// Adds up time until kAutoSaveInterval is reached, then raises m_bAutoSaveElapsed and returns 1
// until that flag is cleared elsewhere. MainLoop ignores the result and calls it for the flag.
int CServerQelAppInternal::UpdateAutoSaveTimer() {
    uint32_t now = m_cTimers.GetLowResolutionTimer();
    // The stamp still moves on while the flag is up, so the time spent waiting does not count into
    // the next interval.
    if (m_bAutoSaveElapsed) {
        m_nAutoSaveLastStamp = now;
        return 1;
    }
    // A stamp of 0 means no reading has been taken yet, so the first call adds nothing.
    if (m_nAutoSaveLastStamp != 0) {
        m_nAutoSaveAccumulated += now - m_nAutoSaveLastStamp;
    }
    m_nAutoSaveLastStamp = now;
    if (m_nAutoSaveAccumulated >= kAutoSaveInterval) {
        m_nAutoSaveAccumulated = 0;
        m_bAutoSaveElapsed = 1;
        return 1;
    }
    return 0;
}

// Arms the shutdown wait and decides who is on the notice list. A graceful shutdown, which the
// server info must also allow, tells every player; collect only records their ids; with neither,
// the list stays empty and the next expiry destroys the server.
void CServerQelAppInternal::Shutdown(int graceful, int collect) {
    const int kMaxCollected = 255;
    m_aShutdownNotices.m_nCount = 0;
    bool gracefulMode = graceful && m_pServerInfo != nullptr && m_pServerInfo->m_bGracefulShutdown;
    int steps = 0;
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = m_lPlayerList.GetAtPos(pos);
        if (gracefulMode) {
            m_pQVSMessage->SendServerToPlayerShutDownServer(
                player->m_nPlayerID, static_cast<uint32_t>(m_nGracefulNoticeWait / 1000000));
            m_aShutdownNotices.Add(player->m_nPlayerID);
        } else if (collect) {
            // The count is compared before it is raised, so 255 ids are recorded and the next
            // player ends the loop.
            if (steps++ >= kMaxCollected) {
                break;
            }
            m_aShutdownNotices.Add(player->m_nPlayerID);
        } else {
            break;
        }
    }
    // A graceful shutdown without players has no one to wait for and takes the short wait as well.
    m_nShutdownWaitStart = m_cTimers.GetHighResolutionTimer();
    m_nShutdownWait =
        gracefulMode && m_aShutdownNotices.m_nCount > 0 ? m_nGracefulNoticeWait : kImmediateShutdownWait;
}

// A wait of 0 means no shutdown is armed. Expiry sets it to 0 again, so 1 is returned once per
// armed wait.
int CServerQelAppInternal::UpdateShutdownTimer(uint64_t now) {
    const uint64_t kFirstNotice = 60000000;
    const uint64_t kSecondNotice = 30000000;
    if (m_nShutdownWait == 0) {
        return 0;
    }
    uint64_t since = now - m_nShutdownWaitStart;
    if (since > m_nShutdownWait) {
        m_nShutdownWait = 0;
        return 1;
    }
    // Each notice goes out once, because the wait is shortened to the remainder. From 90000000, a
    // remainder of 59999999 sends a notice of 59 seconds and becomes the new wait, which no longer
    // exceeds the first limit. It still exceeds the second, so a notice of 29 follows below
    // 30000000, and after that only expiry is left.
    uint64_t remaining = m_nShutdownWait - since;
    if ((m_nShutdownWait > kFirstNotice && remaining < kFirstNotice) ||
        (m_nShutdownWait > kSecondNotice && remaining < kSecondNotice)) {
        NotifyShutdown(remaining);
        m_nShutdownWait = remaining;
        m_nShutdownWaitStart = now;
    }
    return 0;
}

// Goes by the ids Shutdown recorded, not by the present player list. Fractions of a second are cut
// off.
void CServerQelAppInternal::NotifyShutdown(uint64_t remaining) {
    for (int i = 0; i < m_aShutdownNotices.m_nCount; ++i) {
        m_pQVSMessage->SendServerToPlayerShutDownServer(static_cast<uint32_t>(m_aShutdownNotices[i]),
                                                        static_cast<uint32_t>(remaining / 1000000));
    }
}

// The time is read once so that all players are measured against the same moment.
void CServerQelAppInternal::UpdateClientGameObjects(int updateNow) {
    uint64_t now = m_cTimers.GetHighResolutionTimer();
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        UpdateClientGameObjectsForPlayer(m_lPlayerList.GetAtPos(pos), updateNow, now);
    }
}

void CServerQelAppInternal::UpdateClientGameObjectsForPlayer(CQVSPlayer* player, int updateNow,
                                                             uint64_t now) {
    // Lets a caller that forces an update pass 0 for the time; otherwise 0 would be stored as the
    // last update.
    if (updateNow && now == 0) {
        now = m_cTimers.GetHighResolutionTimer();
    }
    CQVSObject* controlled = player->GetGameObject();
    uint64_t area = controlled != nullptr && g_cServerQelAppServices.GetAreaId != nullptr
                        ? g_cServerQelAppServices.GetAreaId(controlled)
                        : kInternalNoObject;
    bool served = player->m_nLoginState == CQVSPlayer::LOGIN_IN_GAME;
    if (player->m_nLoginState == CQVSPlayer::LOGIN_LOADING && player->m_bModuleReady == 1) {
        // A loading player is served once its creature is on its way into an area.
        CQVSCreature* creature = controlled != nullptr ? controlled->AsQVSCreature() : nullptr;
        served = creature != nullptr && g_cServerQelAppServices.GetPendingAreaId != nullptr &&
                 g_cServerQelAppServices.GetPendingAreaId(creature) != kInternalNoObject;
    }
    if (!served) {
        return;
    }
    // A forced update ignores the interval but not the login check above.
    if (updateNow || now - player->m_nLastUpdateTime >= kObjectUpdateInterval) {
        m_pQVSMessage->SendServerToPlayerGameObjUpdate(player);
        // Control is announced only when it has changed since the last announcement and the object
        // is in an area. It follows the object update, so the client hears of the object first.
        if (controlled != nullptr && player->m_oidNWSObject != player->m_oidLastObjectControlled &&
            area != kInternalNoObject) {
            m_pQVSMessage->SendServerToPlayerGameObjUpdate_ObjControl(player, player->m_oidNWSObject);
            player->m_oidLastObjectControlled = player->m_oidNWSObject;
        }
        player->m_nLastUpdateTime = now;
    }
    // Control is withdrawn as soon as the object has no area, without waiting for the interval.
    // Storing the empty id keeps this from being sent every frame, and makes the next area entry
    // announce control again.
    if (area == kInternalNoObject && player->m_oidLastObjectControlled != kInternalNoObject) {
        m_pQVSMessage->SendServerToPlayerGameObjUpdate_ObjControl(player, kInternalNoObject);
        player->m_oidLastObjectControlled = kInternalNoObject;
        player->m_nLastUpdateTime = now;
    }
}

namespace {

// Without the hook no creature counts as a party member, and so IsDown is false for all of them.
int IsInParty(CQVSCreature* creature) {
    return g_cServerQelAppServices.GetIsInParty != nullptr ? g_cServerQelAppServices.GetIsInParty(creature)
                                                           : 0;
}

// Current hit points as the signed 16-bit value they are kept in.
int InternalCurrentHitPoints(CQVSCreature* creature) {
    int hitPoints = g_cServerQelAppServices.GetCurrentHitPoints != nullptr
                        ? g_cServerQelAppServices.GetCurrentHitPoints(creature)
                        : 1;
    // The cast brings back the sign if the hook returns the bare 16 bits: 65531 becomes -5, which
    // IsDown takes as down.
    return static_cast<int16_t>(hitPoints);
}

bool IsDown(CQVSCreature* creature) {
    return IsInParty(creature) && InternalCurrentHitPoints(creature) <= 0;
}

uint64_t AreaOf(CQVSObject* object) {
    return g_cServerQelAppServices.GetAreaId != nullptr ? g_cServerQelAppServices.GetAreaId(object)
                                                        : kInternalNoObject;
}

int GetSlot(int index, CServerPartySlot* slot) {
    return g_cServerQelAppServices.GetPartySlot != nullptr &&
           g_cServerQelAppServices.GetPartySlot(index, slot);
}

}  // namespace

// Counts the members who are up and down. With nobody up it starts the death sequence; with some
// down it adds up the time without a visible enemy and revives them once that exceeds
// kDeathSafeTime.
void CServerQelAppInternal::TempDeathUpdate() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    if (HookOr(services.GetGameOver, 0) || HookOr(services.GetAreaNotReadyToDisplay, 0) ||
        HookOr(services.GetModalPanelCount, 0) > 0) {
        // The skipped time counts into the next check.
        return;
    }
    uint32_t now = static_cast<uint32_t>(m_cTimers.GetHighResolutionTimer() / 1000);
    // Unsigned subtraction stays right when the 32-bit time wraps: from 4294967290 to 10 it gives
    // 16.
    uint32_t elapsed = now - m_nLastDeathCheckTime;
    m_nLastDeathCheckTime = now;
    int slots = HookOr(services.GetPartySlotCount, 0);
    int up = 0;
    int down = 0;
    int withoutServerCreature = 0;
    CQVSCreature* last = nullptr;
    for (int i = 0; i < slots; ++i) {
        CServerPartySlot slot;
        if (!GetSlot(i, &slot) || !slot.m_bHasClientCreature) {
            continue;
        }
        // A member whose server creature does not exist yet is neither up nor down, and holds back
        // the death sequence below.
        if (slot.m_pServerCreature == nullptr) {
            ++withoutServerCreature;
            continue;
        }
        last = slot.m_pServerCreature;
        IsDown(last) ? ++down : ++up;
    }
    if (slots >= 1 && withoutServerCreature == 0 && up == 0 && services.RunDeathSequence != nullptr) {
        services.RunDeathSequence();
    }
    // With nobody down the quiet time starts again from 0, which also clears it after a revival.
    if (down == 0) {
        m_nDeathSafeTimeAccumulator = 0;
        return;
    }
    // The place is examined only once per interval, since that walks through all objects of the
    // area. Between two examinations the quiet time keeps growing.
    m_nDeathCheckAccumulator += elapsed;
    if (m_nDeathCheckAccumulator > kDeathCheckInterval) {
        m_nDeathCheckAccumulator = 0;
        // At least one member is down at this point, so last is not null. It is the last member
        // counted, up or down, and stands for the whole party.
        if (PlaceIsUnsafe(last)) {
            m_nDeathSafeTimeAccumulator = 0;
            return;
        }
    }
    m_nDeathSafeTimeAccumulator += elapsed;
    if (m_nDeathSafeTimeAccumulator > kDeathSafeTime) {
        Revive(slots);
    }
}

// Looks for a creature outside the party whose reputation with the member is at or below
// kHostileReputation and for which IsPartyVisible holds. An unknown area gives 0, as does a
// missing visibility hook, so the quiet time then goes on.
int CServerQelAppInternal::PlaceIsUnsafe(CQVSCreature* member) {
    CQVSArea* area = member != nullptr ? GetAreaByGameObjectID(AreaOf(member)) : nullptr;
    if (area == nullptr) {
        return 0;
    }
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CQVSCreature* creature = GetCreatureByGameObjectID(area->m_aGameObjects[i]);
        if (creature == nullptr || IsInParty(creature)) {
            continue;
        }
        if (m_pFactionManager->GetReputation(creature->m_idSelf, member->m_idSelf) <= kHostileReputation &&
            g_cServerQelAppServices.IsPartyVisible != nullptr &&
            g_cServerQelAppServices.IsPartyVisible(creature)) {
            return 1;
        }
    }
    return 0;
}

// Brings every downed member back and gathers those who are too far off. The first member's
// position is read before the loop, so all distances refer to where that member stood at the
// start, even if the loop moves it.
void CServerQelAppInternal::Revive(int slotCount) {
    const float kStrayDistanceSquared = 1600.0f;
    Vector leader(0.0f, 0.0f, 0.0f);
    CServerPartySlot first;
    if (GetSlot(0, &first) && first.m_pServerCreature != nullptr) {
        leader = first.m_pServerCreature->m_vPosition;
    }
    for (int i = 0; i < slotCount; ++i) {
        CServerPartySlot slot;
        if (!GetSlot(i, &slot) || slot.m_pServerCreature == nullptr) {
            continue;
        }
        CQVSCreature* creature = slot.m_pServerCreature;
        if (IsDown(creature)) {
            // The creature is moved before it is resurrected, so it comes back to life at its new
            // place.
            MoveToSafeLocation(creature, creature->m_vPosition);
            if (g_cServerQelAppServices.Resurrect != nullptr) {
                g_cServerQelAppServices.Resurrect(creature);
            }
        }
        // In solo mode the others stay where the player left them.
        if (m_cPartyTable.m_bSoloMode) {
            continue;
        }
        Vector offset = creature->m_vPosition - leader;
        // Compares squares to avoid a root; 1600 is a distance of 40. An offset of (30, 30, 0)
        // gives 1800 and the member is moved, while (24, 32, 0) gives exactly 1600 and it stays.
        if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > kStrayDistanceSquared) {
            MoveToSafeLocation(creature, slot.m_vPartyPosition);
        }
    }
}

void CServerQelAppInternal::MoveToSafeLocation(CQVSCreature* creature, const Vector& around) {
    const float kSafeRadius = 5.0f;
    // Starts from the wanted position, so that this is used if ComputeSafeLocation writes no other
    // point.
    Vector point = around;
    ComputeSafeLocation(around, kSafeRadius, creature->m_idSelf, 0, &point);
    if (g_cServerQelAppServices.SetPosition != nullptr) {
        g_cServerQelAppServices.SetPosition(creature, point, 1, 1, 0);
    }
}

// Passes the party's places to the current area map. The slot index is kept as the map's index, so
// with slot 1 skipped the member in slot 2 still has mark 2. Without a module or map nothing
// happens.
void CServerQelAppInternal::UpdateMapData() {
    CQVSModule* module = GetModule();
    CQVSAreaMap* map = module != nullptr ? module->GetAreaMap() : nullptr;
    if (map == nullptr) {
        return;
    }
    int slots = HookOr(g_cServerQelAppServices.GetPartySlotCount, 0);
    for (int i = 0; i < slots; ++i) {
        CServerPartySlot slot;
        if (!GetSlot(i, &slot) || !slot.m_bHasClientCreature) {
            continue;
        }
        map->SetWorldPointExplored(slot.m_vPosition, 1);
        map->SetPartyMemberWorldLocation(i, slot.m_vPosition);
        map->SetPartyMemberWorldOrientation(i, slot.m_vOrientation);
    }
}
