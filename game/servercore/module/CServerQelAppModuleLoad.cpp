/*
 * Finds the file a module is loaded from, tears down the running game and fills the stall record
 * that describes the load. A move between modules goes from StartNewModule through
 * ExecuteLoadModule to LoadModule; RunModule later takes a server in the loaded mode to the
 * running one. m_bLoadingModule bars a second StartNewModule while a load is under way, and
 * m_bDoingStartNewModule marks a move until RunModule clears it. Saved modules are looked up under
 * GAMEINPROGRESS:, while CURRENTGAME: is cleared on unload. The modulesave table steers which
 * saves are used, deleted or made.
 */
#include "CServerQelAppModuleLoad.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "C2DA.h"
#include "CFactionManager.h"
#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVReentrantServerStats.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQVSPlayer.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelModuleLoader.h"
#include "QelNames.h"
#include "CQelResMan.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"
#include "PVXPaths.h"

namespace {

int ServerModuleLoadTextLength(const CQelString& text) {
    return static_cast<int>(std::strlen(text.CStr()));
}

const uint64_t kServerModuleLoadNoObject = CGameObject::INVALID_OBJECT_ID;
const uint16_t kModuleLoadTypeMod = 2011;
const uint16_t kModuleLoadTypeSav = 2057;
const uint16_t kTypeVqm = 2062;
const uint16_t kModuleLoadTypeRim = 3002;
const uint16_t kTypeRsv = 3009;
// Save-load status codes sent to the player.
const int kStatusLoad = 1;
// Has the same value as kStatusLoad without a clash: kStatusLoad is the second argument of
// SendStatus, this one the third.
const int kStatusNoDiskSpace = 1;
const int kStatusNotFound = 3;
const CQelString kCurrentGame("CURRENTGAME:");
const CQelString kGameInProgress("GAMEINPROGRESS:");

CQVReentrantServerStats* ModuleLoadStallRecord() {
    return g_cServerQelAppServices.GetReentrantServerStats != nullptr
               ? g_cServerQelAppServices.GetReentrantServerStats()
               : nullptr;
}

// player may be null: StartNewModule and ExecuteLoadModule have no player to name.
void SendStatus(CQVSPlayer* player, int a, int b) {
    if (g_cQVSModuleServices.SendSaveLoadStatus != nullptr) {
        g_cQVSModuleServices.SendSaveLoadStatus(player, a, b);
    }
}

// 1 with the size when the file of that type opens.
int FileFound(const CQelString& path, uint16_t type, uint32_t* size) {
    CQelFile file(path, type, "rb");
    if (!file.FileOpened()) {
        return 0;
    }
    *size = file.GetSize();
    return 1;
}

// Writes out only on a hit, so a caller can try one place after another with the same Source.
int Probe(const CQelString& path, uint16_t type, CServerQelAppModuleLoad::Source* out) {
    uint32_t size = 0;
    if (!FileFound(path, type, &size)) {
        return 0;
    }
    out->m_sPath = path;
    out->m_nType = type;
    out->m_nSize = size;
    return 1;
}

// The service hook comes first when it is set; DiskFreeSpace is the fallback. A result of 0 means
// the space is unknown, not that the disk is full.
int FreeDiskSpace(const CQelString& aliasPath, unsigned long long* bytes) {
    return g_cQVSModuleServices.GetFreeDiskSpace != nullptr
               ? g_cQVSModuleServices.GetFreeDiskSpace(aliasPath, bytes)
               : CServerQelAppModuleLoad::DiskFreeSpace(aliasPath, bytes);
}

// A null result ends the list of override paths for FindModuleInModules.
const char* OverridePath(int index) {
    return g_pfnQelGetOverridePath != nullptr ? g_pfnQelGetOverridePath(index, false) : nullptr;
}

// Returns 0 when there is no resource manager or the table does not load; each caller then falls
// back to its own default.
int LoadModuleSave(C2DA& table) {
    table.SetResRef(CResRef("modulesave"));
    return g_pQelResMan != nullptr && table.Load2DArray();
}

}  // namespace

// Names are joined into alias paths later, so anything that is not a resource name is turned away
// here. The lower-case result is what the other methods work with; out is left alone on failure.
int CServerQelAppModuleLoad::ValidModuleName(const CQelString& name, CQelString* out) {
    if (!QelIsResourceName(name)) {
        return 0;
    }
    *out = name.LowerCase();
    return 1;
}

int CServerQelAppModuleLoad::FindModuleInModules(const CQelString& name, Source* out) {
    // Type is the outer loop, so a MOD in any of these places wins over a RIM in any of them. With
    // a RIM in the first override path and a MOD under MODULES:, the MOD is taken.
    for (uint16_t type : {kModuleLoadTypeMod, kModuleLoadTypeRim}) {
        for (int i = 0; const char* path = OverridePath(i); ++i) {
            CQelString file;
            file.Format("%s\\modules\\%s", path, name.CStr());
            if (Probe(file, type, out)) {
                return 1;
            }
        }
        if (Probe(CQelString("MODULES:") + name, type, out)) {
            return 1;
        }
    }
    return 0;
}

// The order of the searches is the rule for which file wins. A saved state in the game in progress
// comes first, so a visited module resumes where it was left, unless modulesave keeps the module
// out of saves. VQMFILES:, the LIVE aliases and the module directories follow.
int CServerQelAppModuleLoad::FindModuleSource(const CQelString& name, Source* out) {
    if (IncludeModuleInSave(name)) {
        for (uint16_t type : {kTypeRsv, kModuleLoadTypeSav}) {
            if (Probe(kGameInProgress + name, type, out)) {
                return 1;
            }
        }
    }
    if (Probe(CQelString("VQMFILES:") + name, kTypeVqm, out)) {
        return 1;
    }
    // Aliases without a path are passed over. Here the alias is the outer loop, so a RIM under
    // LIVE1 wins over a MOD under LIVE2, unlike the order in FindModuleInModules.
    for (int live = 1; live <= 6 && g_pQelBase != nullptr; ++live) {
        CQelString alias;
        alias.Format("LIVE%d", live);
        if (ServerModuleLoadTextLength(g_pQelBase->m_pcAliasList->GetAliasPath(alias, 0)) == 0) {
            continue;
        }
        for (uint16_t type : {kModuleLoadTypeMod, kModuleLoadTypeRim}) {
            if (Probe(alias + CQelString(":MODULES\\") + name, type, out)) {
                return 1;
            }
        }
    }
    return FindModuleInModules(name, out);
}

// Clearing m_bLoadingModule lets StartNewModule accept a request again. The return value is 0 so
// that LoadModule can return this call directly.
int CServerQelAppModuleLoad::Fail(CServerQelAppInternal& app, CQVSPlayer* player, int status) {
    SendStatus(player, kStatusLoad, status);
    app.m_bLoadingModule = 0;
    return 0;
}

// Prepares a load but does not read the module: the result is the filled stall record. On success
// m_bLoadingModule is still 1 on return, which keeps StartNewModule from starting another move.
int CServerQelAppModuleLoad::LoadModule(CServerQelAppInternal& app, const CQelString& requested,
                                        CQVSPlayer* player) {
    CQelString name;
    CQVReentrantServerStats* stats = ModuleLoadStallRecord();
    if (!ValidModuleName(requested, &name) || stats == nullptr || g_pQelResMan == nullptr) {
        return Fail(app, player, kStatusNotFound);
    }
    if (g_cServerQelAppServices.ResetAchievementsOnLoad != nullptr) {
        g_cServerQelAppServices.ResetAchievementsOnLoad();
    }
    app.m_bLoadingModule = 1;
    // The source is found before anything of the running game is dropped.
    Source source;
    if (!FindModuleSource(name, &source)) {
        return Fail(app, player, kStatusNotFound);
    }
    if (app.m_oidModule != kServerModuleLoadNoObject) {
        UnloadModule(app);
    }
    // When the directory is not created, its contents are cleared instead, so that files of an
    // earlier module do not mix with the new one.
    if (!g_pQelResMan->CreateDirectory2(kCurrentGame)) {
        g_pQelResMan->CleanDirectory(kCurrentGame, 1, 1);
    }
    SetEstimatedSaveSize(app, source.m_nType);
    unsigned long long free = 0;
    // The check counts only when the free space could be read; otherwise the load goes on. The old
    // module is already unloaded by now, so a refusal here leaves no module in place.
    if (FreeDiskSpace(kCurrentGame, &free) && free < source.m_nSize) {
        return Fail(app, player, kStatusNoDiskSpace);
    }
    // SAV and RSV files hold a module's saved state, and the load is recorded as a different kind
    // for them.
    bool saved = source.m_nType == kModuleLoadTypeSav || source.m_nType == kTypeRsv;
    stats->m_sModuleName = name;
    stats->m_sSourcePath = source.m_sPath;
    stats->m_sDestinationPath = kCurrentGame + name;
    stats->m_nResourceType = source.m_nType;
    // The path, type and kind are set above and below together with a reset of the progress and
    // error fields, so nothing of an earlier load shows through in this one.
    stats->m_bActive = 1;
    stats->m_nKind =
        saved ? CQVReentrantServerStats::KIND_SAVED_MODULE_LOAD : CQVReentrantServerStats::KIND_MODULE_LOAD;
    stats->m_bSkipOneFrame = 1;
    stats->m_bFinished = 0;
    stats->m_nErrorCode = 0;
    stats->m_nProgress = 0;
    stats->m_nTotal = 0;
    if (g_cQVSModuleServices.SendLoadBarStartStallEvent != nullptr) {
        g_cQVSModuleServices.SendLoadBarStartStallEvent(stats->m_nKind);
    }
    return 1;
}

int CServerQelAppModuleLoad::ExecuteLoadModule(CServerQelAppInternal& app, const CQelString& name) {
    if (g_cQVSModuleServices.SendStartStartNewModule != nullptr) {
        g_cQVSModuleServices.SendStartStartNewModule();
    }
    if (g_cQVSModuleServices.PrepareClientForLoad != nullptr) {
        g_cQVSModuleServices.PrepareClientForLoad();
    }
    // The timer is paused before the snapshot, so the time recorded is the one it stopped at.
    if (app.m_pWorldTimer != nullptr) {
        app.m_pWorldTimer->PauseWorldTimer();
        app.m_pWorldTimer->SetSnapshotTime();
    }
    return LoadModule(app, name, nullptr);
}

int CServerQelAppModuleLoad::StartNewModule(CServerQelAppInternal& app, const CQelString& requested) {
    // Refuses a request while another load is under way. From the point where both flags are set
    // below, each failing exit has to clear them, or later moves would be refused here.
    if (app.m_bLoadingModule) {
        return 0;
    }
    CQelString name;
    if (!ValidModuleName(requested, &name)) {
        SendStatus(nullptr, kStatusLoad, kStatusNotFound);
        return 0;
    }
    const CQVSModuleServices& services = g_cQVSModuleServices;
    if (services.PrepareClientForModule != nullptr) {
        services.PrepareClientForModule(name);
    }
    Source source;
    // Only tells whether the module exists in the module directories; the source found is dropped.
    // LoadModule searches again with FindModuleSource and may pick a saved state instead.
    if (!FindModuleInModules(name, &source)) {
        return 0;
    }
    app.m_bLoadingModule = 1;
    app.m_bDoingStartNewModule = 1;
    // The exit scripts run while the creatures still stand in their areas and before anything is
    // stored, so what the scripts change can still be saved.
    ForceRunAreaOnExitScripts(app);
    if (services.StorePlayerCharacters != nullptr && !services.StorePlayerCharacters()) {
        app.m_bDoingStartNewModule = 0;
        app.m_bLoadingModule = 0;
        return 0;
    }
    // A module or autosave that could not be written stops the move: the
    // game in progress and the last autosave stay as they were.
    if (services.StoreCurrentModule != nullptr && !services.StoreCurrentModule()) {
        app.m_bDoingStartNewModule = 0;
        app.m_bLoadingModule = 0;
        return 0;
    }
    C2DA table;
    // The cleanup comes after the current module is stored and before the autosave, so the
    // autosave is made with the deleted group already gone.
    int haveTable = LoadModuleSave(table);
    if (haveTable) {
        DoModuleEnterSaveCleanup(name, table);
    }
    // With no module running there is nothing to autosave. Without a modulesave table the autosave
    // is made regardless. AutoSaveOnEnteringModule also resets the autosave timing when it says
    // yes, so it should be called once per move.
    if (app.m_oidModule != kServerModuleLoadNoObject &&
        (!haveTable || AutoSaveOnEnteringModule(app, name, table)) && services.DoPCAutosave != nullptr &&
        !services.DoPCAutosave(name, haveTable ? &table : nullptr)) {
        app.m_bDoingStartNewModule = 0;
        app.m_bLoadingModule = 0;
        return 0;
    }
    // LoadModule has already cleared m_bLoadingModule if it failed, so only the other flag is left
    // to clear. On success m_bDoingStartNewModule stays set for RunModule.
    int result = ExecuteLoadModule(app, name);
    if (!result) {
        app.m_bDoingStartNewModule = 0;
    }
    return result;
}

// Works only from the loaded mode, so a second call returns 0 and does not announce or move
// players again.
int CServerQelAppModuleLoad::RunModule(CServerQelAppInternal& app) {
    if (app.m_nServerMode != CServerQelAppInternal::SERVER_MODE_LOADED) {
        return 0;
    }
    app.m_nServerMode = CServerQelAppInternal::SERVER_MODE_RUNNING;
    if (app.m_pQVSMessage != nullptr) {
        app.m_pQVSMessage->SendServerToPlayerServerStatus_Status(
            static_cast<uint32_t>(CNetLayer::PLAYERID_ALL_PLAYERS));
        app.m_pQVSMessage->SendServerToServerAdminServerStatus(
            static_cast<uint32_t>(CNetLayer::PLAYERID_ALL_SERVERADMINS));
    }
    const CQVSModuleServices& services = g_cQVSModuleServices;
    for (CQelLinkedListNode* pos = app.m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = app.m_lPlayerList.GetAtPos(pos);
        // Players whose login state is LOGIN_NONE, the state UnloadModule leaves them in, are not
        // moved.
        if (player->m_nLoginState != CQVSPlayer::LOGIN_NONE && services.MovePlayerToArea != nullptr) {
            services.MovePlayerToArea(player);
        }
    }
    CQVSModule* module = app.GetModule();
    CQelLinkedListNode* first = app.m_lPlayerList.GetHeadPos();
    // Builds the party from the save only when a saved game was loaded directly. During a move
    // between modules this is left out, so the flag must be read here before it is cleared below.
    if (module != nullptr && module->m_bIsSaveGame && !app.m_bDoingStartNewModule && first != nullptr &&
        services.LoadPrimaryPlayerAndCreateParty != nullptr) {
        services.LoadPrimaryPlayerAndCreateParty(app.m_lPlayerList.GetAtPos(first));
    }
    if (app.m_bDoingStartNewModule) {
        if (services.SendEndStartNewModule != nullptr) {
            services.SendEndStartNewModule(1);
        }
        app.m_bDoingStartNewModule = 0;
    }
    return 1;
}

namespace {

// The list owns its elements: each is taken off the head and then freed, which leaves the list
// empty and usable.
template <typename T>
void ModuleLoadDeleteAll(CQelLinkedList<T>& list) {
    while (list.Count() > 0) {
        delete list.RemoveHead();
    }
}

}  // namespace

// Takes the running game apart in a fixed order: players and their creatures first, then the
// module, then the remaining objects with their table. The players themselves stay in the list,
// reset to a state without login or object.
int CServerQelAppModuleLoad::UnloadModule(CServerQelAppInternal& app) {
    const CQVSModuleServices& services = g_cQVSModuleServices;
    if (services.RestoreSoundModeAfterCombat != nullptr) {
        services.RestoreSoundModeAfterCombat();
    }
    app.SetPauseState(CServerQelAppInternal::PAUSE_PAUSE, 0);
    app.SetPauseState(CServerQelAppInternal::PAUSE_TIME_STOP, 0);
    ModuleLoadDeleteAll(app.m_lPauseExclusionList);
    ModuleLoadDeleteAll(app.m_lTimestopExclusionList);
    for (CQelLinkedListNode* pos = app.m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = app.m_lPlayerList.GetAtPos(pos);
        if (services.SendModuleDumpPlayer != nullptr) {
            services.SendModuleDumpPlayer(player);
        }
        CQVSObject* controlled = player->GetGameObject();
        if (CQVSCreature* creature = controlled != nullptr ? controlled->AsQVSCreature() : nullptr) {
            CGameObject* holder = nullptr;
            // The table entry is removed only if it holds this very creature, since the id might
            // belong to another object. It has to go before the delete, or the table would keep a
            // pointer to freed memory.
            if (app.m_pGameObjectArray != nullptr &&
                app.m_pGameObjectArray->GetGameObject(creature->m_idSelf, holder) ==
                    CGameObjectArray::SUCCESS &&
                holder == creature) {
                app.m_pGameObjectArray->Delete(creature->m_idSelf);
            }
            delete creature;
            // The creature is gone, so the player must not go on naming it by id.
            player->m_oidNWSObject = kServerModuleLoadNoObject;
        }
        if (services.ClearPlayerOnDestroyGame != nullptr) {
            services.ClearPlayerOnDestroyGame(player);
        }
        player->m_nLoginState = CQVSPlayer::LOGIN_NONE;
        player->m_bModuleReady = 0;
        player->m_oidLastObjectControlled = kServerModuleLoadNoObject;
        if (app.m_pQVSMessage != nullptr) {
            app.m_pQVSMessage->SendServerToPlayerGameObjUpdate_ObjControl(player, kServerModuleLoadNoObject);
        }
    }
    if (services.ClearClientParty != nullptr) {
        services.ClearClientParty();
    }
    if (services.UnloadClientModule != nullptr) {
        services.UnloadClientModule();
    }
    app.m_cPartyTable.ClearInventory();
    if (g_pTlkTable != nullptr) {
        g_pTlkTable->ClearCustomTokens();
    }
    CGameObject* module = nullptr;
    // The module leaves the table before it is freed, so that destroying the old table below does
    // not free it a second time.
    if (app.m_pGameObjectArray != nullptr && app.m_oidModule != kServerModuleLoadNoObject &&
        app.m_pGameObjectArray->GetGameObject(app.m_oidModule, module) == CGameObjectArray::SUCCESS) {
        app.m_pGameObjectArray->Delete(app.m_oidModule);
        delete module;
    }
    app.m_oidModule = kServerModuleLoadNoObject;
    // Both caches could otherwise still answer with the module or areas of the game that has just
    // been removed.
    app.ClearLastModuleFound();
    app.ClearAreaCache();
    app.m_nServerMode = CServerQelAppInternal::SERVER_MODE_NONE;
    delete app.m_pFactionManager;
    // A fresh manager is set at once, so m_pFactionManager is not left dangling while the old
    // objects are destroyed below.
    app.m_pFactionManager = new CFactionManager();
    // The new table is in place before the old one destroys what it holds,
    // so that no destructor finds itself in the table being emptied.
    CGameObjectArray* old = app.m_pGameObjectArray;
    app.m_pGameObjectArray = new CGameObjectArray(1);
    delete old;
    // Queued events may still name objects that no longer exist, so they are dropped before the
    // next module starts.
    if (app.m_pServerAIMaster != nullptr) {
        app.m_pServerAIMaster->ClearEventQueue();
    }
    // LoadModule creates the directory again after this call.
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->NukeDirectory(kCurrentGame, 1, 1);
    }
    return 1;
}

int CServerQelAppModuleLoad::CopyModuleToCurrentGame(const CQelString& source, const CQelString& destination,
                                                     uint16_t type) {
    if (g_pQelResMan == nullptr) {
        return 0;
    }
    // The resource manager removes a copy that breaks off.
    return g_pQelResMan->FileCopy(source, destination, type, type);
}

// The default is 1: without a table, or without an entry for the module, its saved state is used.
// Only a readable IncludeInSave of 0 turns that off.
int CServerQelAppModuleLoad::IncludeModuleInSave(const CQelString& name) {
    C2DA table;
    if (!LoadModuleSave(table)) {
        return 1;
    }
    int include = 0;
    if (!table.GetINTEntry(name, CQelString("IncludeInSave"), &include)) {
        return 1;
    }
    return include != 0;
}

// An empty name counts as visited and returns at once, without the rumble call. Otherwise the
// answer follows the first step of FindModuleSource: the module must be included in saves and have
// an RSV or SAV file in the game in progress.
int CServerQelAppModuleLoad::GetModulePreviouslyVisited(const CQelString& requested) {
    if (ServerModuleLoadTextLength(requested) == 0) {
        return 1;
    }
    CQelString name;
    int visited = 0;
    if (ValidModuleName(requested, &name) && IncludeModuleInSave(name)) {
        uint32_t size = 0;
        visited = FileFound(kGameInProgress + name, kTypeRsv, &size) ||
                  FileFound(kGameInProgress + name, kModuleLoadTypeSav, &size);
    }
    if (g_cQVSModuleServices.UnpauseRumble != nullptr) {
        g_cQVSModuleServices.UnpauseRumble();
    }
    return visited;
}

// Covers only creatures that players control. A player without a creature, or whose area id does
// not resolve, is passed over.
void CServerQelAppModuleLoad::ForceRunAreaOnExitScripts(CServerQelAppInternal& app) {
    for (CQelLinkedListNode* pos = app.m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObject* controlled = app.m_lPlayerList.GetAtPos(pos)->GetGameObject();
        CQVSCreature* creature = controlled != nullptr ? controlled->AsQVSCreature() : nullptr;
        CQVSArea* area = creature != nullptr ? app.GetAreaByGameObjectID(creature->GetAreaId()) : nullptr;
        if (area != nullptr) {
            area->RunOnExitScript(creature->m_idSelf);
        }
    }
}

// Only names that are resource names are removed, and only from the game in
// progress.
void CServerQelAppModuleLoad::DoModuleEnterSaveCleanup(const CQelString& name, C2DA& table) {
    int group = 0;
    // A module without a readable DeleteSaveGroupOnEnter deletes nothing.
    if (g_pQelResMan == nullptr || !table.GetINTEntry(name, CQelString("DeleteSaveGroupOnEnter"), &group)) {
        return;
    }
    for (int row = 0; row < table.GetNumRows(); ++row) {
        int rowGroup = 0;
        CQelString module;
        CQelString safe;
        // With a group of 3, each row whose SaveGroup is 3 loses its SAV file, the entered
        // module's own row included if it is in that group. Rows without a readable SaveGroup are
        // skipped, so the starting value 0 does not match group 0 by accident.
        if (table.GetINTEntry(row, CQelString("SaveGroup"), &rowGroup) && rowGroup == group &&
            table.GetCQelStringEntry(row, CQelString("ModuleName"), &module) &&
            ValidModuleName(module, &safe)) {
            g_pQelResMan->RemoveFile(kGameInProgress + safe, kModuleLoadTypeSav);
        }
    }
}

int CServerQelAppModuleLoad::AutoSaveOnEnteringModule(CServerQelAppInternal& app, const CQelString& name,
                                                      C2DA& table) {
    CQelString text;
    int yes = 0;
    // A missing entry and "force" both save without regard to the elapsed time. "no" rules the
    // save out, and other values can lead to one only once m_bAutoSaveElapsed is set.
    if (!table.GetCQelStringEntry(name, CQelString("AutoSaveOnEnter"), &text) ||
        text.CompareNoCase("force")) {
        yes = 1;
    } else if (text.CompareNoCase("no")) {
        yes = 0;
    } else if (app.m_bAutoSaveElapsed) {
        yes = !text.CompareNoCase("yes") ||
              (g_cQVSModuleServices.GetAutoSaveOption != nullptr && g_cQVSModuleServices.GetAutoSaveOption());
    }
    // A yes starts the autosave interval over, before the caller has made the save.
    if (yes) {
        app.m_nAutoSaveAccumulated = 0;
        app.m_bAutoSaveElapsed = 0;
    }
    return yes;
}

// Adds up the files of the game in progress to estimate the next save. When the directory cannot
// be listed or is empty, a fixed estimate is used.
void CServerQelAppModuleLoad::SetEstimatedSaveSize(CServerQelAppInternal& app, uint16_t type) {
    const uint32_t kEmptyEstimate = 3750000;
    const uint32_t kUnknownFile = 2500000;
    CQelArrayList<CQelString> files;
    if (g_pQelBase == nullptr || !g_pQelBase->GetDirectoryList(&files, kGameInProgress, 0xFFFF, 0, 0) ||
        files.m_nCount == 0) {
        app.m_nEstimatedSaveSize = kEmptyEstimate;
        return;
    }
    uint32_t sum = 0;
    for (int i = 0; i < files.m_nCount; ++i) {
        const CQelString& file = files[i];
        uint32_t size = kUnknownFile;
        // Splits off a dot and a three-letter extension: "abc.sav" has 7 characters and gives
        // "sav" and "abc". Names of 4 characters or fewer have no stem left and count as
        // kUnknownFile.
        if (ServerModuleLoadTextLength(file) > 4) {
            uint16_t fileType = g_pQelBase->GetResTypeFromExtension(file.Right(3));
            CQelString stem = file.Left(ServerModuleLoadTextLength(file) - 4);
            if (!FileFound(kGameInProgress + stem, fileType, &size)) {
                size = kUnknownFile;
            }
        }
        sum += size;
    }
    // A module not loaded from a saved state adds a file to the save, so one more file of unknown
    // size is counted.
    if (type != kModuleLoadTypeSav && type != kTypeRsv) {
        sum += kUnknownFile;
    }
    // Adds a ninth on top of the sum. A single file of 2000000 bytes and a MOD source make
    // 4500000, which gives 5000000.
    app.m_nEstimatedSaveSize = sum * 10 / 9;
}

// Turns the alias path into a real path and asks the file system about it. Each failure returns 0
// with bytes untouched, and LoadModule then skips its space check.
int CServerQelAppModuleLoad::DiskFreeSpace(const CQelString& aliasPath, unsigned long long* bytes) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr) {
        return 0;
    }
    std::string real;
    CQelString resolved = g_pQelBase->m_pcAliasList->ResolveFileName(aliasPath, 0xFFFF);
    if (ServerModuleLoadTextLength(resolved) == 0 || !PVX::TranslatePath(resolved.CStr(), real)) {
        return 0;
    }
    std::error_code error;
    // The overload with an error code reports a missing path without throwing.
    std::filesystem::space_info space = std::filesystem::space(real, error);
    if (error) {
        return 0;
    }
    *bytes = space.available;
    return 1;
}
