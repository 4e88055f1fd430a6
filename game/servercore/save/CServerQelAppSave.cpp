/*
 * Saves the running game, writes the autosave of a module move and starts the load of a saved
 * game. A manual save has two halves: SaveGame checks the request, opens the partial folder and
 * fills the stall record, and StallEventSaveGame takes the paths from that record, writes
 * everything and commits or abandons the folder. In a module move, StorePlayerCharacters must come
 * before DoPCAutosave, which copies the "TEMP:pifo" it wrote. Both kinds of save pack the
 * game-in-progress folder into one capsule, so the current module has to be stored there first.
 */
#include "CServerQelAppSave.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "C2DA.h"
#include "CERFFile.h"
#include "CQVReentrantServerStats.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSModuleSave.h"
#include "CQVSMessage.h"
#include "CQVSModuleServices.h"
#include "CQVSPlayer.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"

namespace {

const char kSaveGameInProgress[] = "GAMEINPROGRESS:";
const char kSaveSaves[] = "SAVES:";
const uint16_t kTypeIfo = 2014;
const uint32_t kPlayerCharacterStructId = 0xBEAD;
const float kFrameTime = 1.0f / 30.0f;
const int kSoundModePauseAll = 3;

// Set when the screenshot of the armed save could not be written.
int s_bScreenshotFailed = 0;

// Null when no provider is installed. Both halves of a manual save then give up, as the record is
// what carries the paths from one to the other.
CQVReentrantServerStats* ServerSaveStallRecord() {
    return g_cServerQelAppServices.GetReentrantServerStats != nullptr
               ? g_cServerQelAppServices.GetReentrantServerStats()
               : nullptr;
}

void LoadBar(int value) {
    if (g_cQVSModuleServices.SetLoadBarProgress != nullptr) {
        g_cQVSModuleServices.SetLoadBarProgress(value, 1);
    }
    // The screen is updated by hand because a save runs through in a single call, during which the
    // bar would otherwise stand still.
    if (g_cQVSModuleServices.UpdateScreen != nullptr) {
        g_cQVSModuleServices.UpdateScreen(kFrameTime);
    }
}

void SetSoundMode(int mode) {
    if (g_cSaveGameServices.SetSoundMode != nullptr) {
        g_cSaveGameServices.SetSoundMode(mode);
    }
}

void SendSaveGameStatus(int status) {
    if (g_cSaveGameServices.SendSaveGameStatus != nullptr) {
        g_cSaveGameServices.SendSaveGameStatus(status);
    }
}

// Tells the saving player (null: every player, for the server's own
// saves) that the save failed: the saves are as they were and the game
// goes on.
void ReportSaveFailure(CQVSPlayer* player, int code) {
    if (g_cQVSModuleServices.SendSaveLoadStatus != nullptr) {
        g_cQVSModuleServices.SendSaveLoadStatus(player, 2, code);
    }
}

// The text after the last ':' of an alias path.
CQelString WithoutAlias(const CQelString& name) {
    const char* text = name.CStr();
    // "SAVES:000005 - test" gives "000005 - test"; a text without a colon comes back whole.
    const char* colon = std::strrchr(text, ':');
    return CQelString(colon != nullptr ? colon + 1 : text);
}

// The current module's name without its alias; "" without a module.
CQelString ModuleName(CServerQelAppInternal& app) {
    CQVSModule* module = app.GetModule();
    return module != nullptr ? WithoutAlias(module->m_sModuleName) : CQelString("");
}

int WriteWith(int (*write)(const CQelString&), const CQelString& folder) {
    // A writer that is not installed counts as a success, so its absence does not fail the save.
    return write == nullptr || write(folder);
}

// The fields every save description has, from the party table and the client.
void FillCommonInfo(CServerQelAppInternal& app, CSaveGameInfo* info) {
    const CSaveGameServices& s = g_cSaveGameServices;
    info->m_nTimePlayed = s.GetTimePlayed != nullptr ? s.GetTimePlayed() : 0;
    info->m_nCheatUsed = s.GetCheatUsed != nullptr ? s.GetCheatUsed() : 0;
    if (g_cServerQelAppServices.IsGameModded != nullptr && g_cServerQelAppServices.IsGameModded()) {
        // Added to what the party table reported, not put in its place: a 1 becomes 3.
        info->m_nCheatUsed |= 2;
    }
    info->m_nTimestamp = CSaveGameInfo::FileTimeNow();
    info->m_sPCName = app.m_cPartyTable.m_sPCName;
    info->m_nSaveNumber = s.GetSaveNumber != nullptr ? s.GetSaveNumber() : 0;
    info->m_nGameplayHint = s.GetGameplayHint != nullptr ? s.GetGameplayHint() : 0;
    for (int i = 0; i < CSaveGameInfo::kStoryHintCount; ++i) {
        info->m_nStoryHints[i] = s.GetStoryHint != nullptr ? s.GetStoryHint(i) : 0;
    }
}

// Slots without a server creature are skipped and keep their numbers.
void FillPortraits(CSaveGameInfo* info) {
    const CServerQelAppServices& app = g_cServerQelAppServices;
    int count = app.GetPartySlotCount != nullptr ? app.GetPartySlotCount() : 0;
    for (int slot = 0; slot < count && app.GetPartySlot != nullptr; ++slot) {
        CServerPartySlot record;
        if (!app.GetPartySlot(slot, &record) || record.m_pServerCreature == nullptr) {
            continue;
        }
        // A slot with a creature gets its entry even when no portrait service is installed; the
        // portrait is then an empty name.
        CResRef portrait = g_cSaveGameServices.GetPortrait != nullptr
                               ? g_cSaveGameServices.GetPortrait(slot, record.m_pServerCreature)
                               : CResRef();
        info->m_lPortraits.emplace_back(slot, portrait);
    }
}

CQVSPlayer* FirstPlayer(CServerQelAppInternal& app) {
    CQelLinkedListNode* head = app.m_lPlayerList.GetHeadPos();
    return head != nullptr ? app.m_lPlayerList.GetAtPos(head) : nullptr;
}

int WriteManualInfo(CServerQelAppInternal& app, const CQelString& folder) {
    CSaveGameInfo info;
    CQVSPlayer* player = FirstPlayer(app);
    // The area shown is that of the first player in the list. Without a player or without the
    // service the name stays empty, which does not fail the save.
    if (player != nullptr && g_cSaveGameServices.GetPlayerAreaName != nullptr) {
        info.m_sAreaName = g_cSaveGameServices.GetPlayerAreaName(player);
    }
    info.m_sLastModule = ModuleName(app);
    FillCommonInfo(app, &info);
    info.m_sSaveGameName = app.m_sSaveGameName;
    for (int i = 0; i < CSaveGameInfo::kLiveCount; ++i) {
        if (g_cSaveGameServices.GetLiveContentName != nullptr) {
            info.m_sLive[i] = g_cSaveGameServices.GetLiveContentName(i + 1);
        }
    }
    info.m_nLiveContent = CSaveGameInfo::LiveContentMask();
    FillPortraits(&info);
    return info.Write(folder);
}

void FillAutosaveTime(CServerQelAppInternal& app, MIREL_AUTOSAVE_PARAMS* params) {
    // The date and hour come from the module and the finer parts from the world timer; where
    // either is absent, its fields keep the values they had.
    if (CQVSModule* module = app.GetModule()) {
        params->m_nYear = module->m_nCurrentYear;
        params->m_nMonth = static_cast<uint8_t>(module->m_nCurrentMonth);
        params->m_nDay = static_cast<uint8_t>(module->m_nCurrentDay);
        params->m_nHour = static_cast<uint8_t>(module->m_nCurrentHour);
    }
    if (const CWorldTimer* timer = app.m_pWorldTimer) {
        unsigned day = 0, time = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
        timer->GetWorldTime(&day, &time);
        // Minute, second and millisecond are split from the same reading that is stored as the
        // paused time, so they agree with it. The timer's hour is dropped, as the module's hour is
        // the one stored.
        timer->ConvertFromTimeOfDay(time, &hour, &minute, &second, &millisecond);
        params->m_nMinute = static_cast<uint16_t>(minute);
        params->m_nSecond = static_cast<uint16_t>(second);
        params->m_nMillisecond = static_cast<uint16_t>(millisecond);
        params->m_nPausedDay = day;
        params->m_nPausedTime = time;
    }
}

int WriteAutosaveInfo(CServerQelAppInternal& app, const CQelString& folder, const CQelString& module,
                      C2DA* table, int step) {
    CSaveGameInfo info;
    info.m_bAutosave = 1;
    int strref = 0;
    // The table row is that of the module being entered, not the one being left. Without the
    // table, the row or the talk table the area name stays empty.
    if (table != nullptr && table->GetINTEntry(module, CQelString("AreaName"), &strref) &&
        g_pTlkTable != nullptr) {
        info.m_sAreaName = g_pTlkTable->GetSimpleString(static_cast<uint32_t>(strref));
    }
    info.m_sLastModule = module;
    FillCommonInfo(app, &info);
    info.m_sScreenshot = CServerQelAppSave::LoadScreenPicture(module);
    MIREL_AUTOSAVE_PARAMS& params = info.m_cAutosaveParams;
    if (g_cSaveGameServices.FillAutosaveParams != nullptr) {
        g_cSaveGameServices.FillAutosaveParams(module, &params);
    }
    // Waypoint and time are set after FillAutosaveParams, so they replace whatever the service put
    // into those fields.
    params.m_sStartWaypoint = app.m_sMoveToModuleStartWaypoint;
    FillAutosaveTime(app, &params);
    // step is the share of the bar this stage may fill, and the percentages carry on from the 5,
    // 10 and 15 of DoPCAutosave. The product is taken before the division, since 20 / 100 alone
    // would be 0 in integers; a step of 40 gives 8 here.
    LoadBar(step * 20 / 100);
    FillPortraits(&info);
    LoadBar(step * 25 / 100);
    return info.Write(folder);
}

bool GameInProgressIsEmpty() {
    std::string real;
    std::error_code error;
    // A path that cannot be resolved or read answers false, so the caller goes on to the import
    // instead of writing a capsule without entries.
    return CSaveGameFolder::RealPath(CQelString(kSaveGameInProgress), &real) &&
           std::filesystem::is_empty(real, error) && !error;
}

// The capsule "SAVEGAME" of every file of the game in progress, read back
// once written: header, keys, entry list and every entry against its file.
int PackGameInProgress(const CQelString& capsulePath, int base, int span) {
    // A game that has stored no module yet may have no such folder, and the steps below read it.
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->CreateDirectory2(CQelString(kSaveGameInProgress));
    }
    // Every file of the folder is packed: what a crash left half written
    // goes first.
    if (!QelRemoveUnfinishedWrites(CQelString(kSaveGameInProgress))) {
        return 0;
    }
    CERFFile capsule;
    if (!capsule.Create(capsulePath)) {
        return 0;
    }
    capsule.SetVersion("MOD V1.0");
    int ok = capsule.WriteHeader() && capsule.WriteStringTable();
    LoadBar(base);
    if (GameInProgressIsEmpty()) {
        // The folder lister finds nothing to list in an empty folder.
        ok = ok && capsule.SetNumEntries(0);
    } else {
        // base and span travel with the callback, so that UpdateLoadScreen can place the file
        // count within this stage's part of the bar.
        ok = ok && capsule.ImportFiles(CQelString(kSaveGameInProgress), nullptr,
                                       &CServerQelAppSave::UpdateLoadScreen, base, span);
    }
    ok = ok && capsule.Finish();
    // A second object reads the capsule from the disk, so the comparison with the folder does not
    // lean on what the writer still holds in memory.
    CERFFile written;
    return ok && written.Read(capsulePath) && written.ReadHeaderVariance(capsulePath) &&
           written.MatchesFolder(capsulePath, CQelString(kSaveGameInProgress));
}

void EndSave(CQVReentrantServerStats* stats, int ok) {
    // Ends the pause that SaveGame began. Sound and screen are restored whether or not the save
    // succeeded.
    SetSoundMode(0);
    if (g_cSaveGameServices.HideLoadScreen != nullptr) {
        g_cSaveGameServices.HideLoadScreen();
    }
    if (g_cServerQelAppServices.EndModuleEntryPresentation != nullptr) {
        g_cServerQelAppServices.EndModuleEntryPresentation();
    }
    // The outcome is reported once per save: a record already marked finished gets no second
    // message.
    if (stats->m_bFinished) {
        return;
    }
    stats->m_bFinished = 1;
    CServerQelAppInternal* app = CServerQelAppInternal::s_pInternal;
    if (ok) {
        // Status 1 closes the status 0 sent at the start of the stall event. It goes out on
        // success alone; after a failure the players get the write error instead.
        SendSaveGameStatus(1);
    } else {
        stats->m_nErrorCode = CServerQelAppSave::SAVE_ERROR_WRITE;
        ReportSaveFailure(nullptr, CServerQelAppSave::SAVE_ERROR_WRITE);
    }
    if (app != nullptr && app->m_pQVSMessage != nullptr) {
        app->m_pQVSMessage->SendServerToPlayerLoadBar_EndStallEvent(
            CQVReentrantServerStats::KIND_SAVE_GAME, ok ? 0 : CServerQelAppSave::SAVE_ERROR_WRITE);
    }
}

// A failed store of a module move leaves the write error in the stall
// record, where the load that follows reports it; the players are told, as
// the move stops and the game goes on where it is.
int ReportWriteFailure(int ok) {
    CQVReentrantServerStats* stats = ServerSaveStallRecord();
    if (!ok && stats != nullptr) {
        stats->m_nErrorCode = CServerQelAppSave::SAVE_ERROR_WRITE;
    }
    if (!ok) {
        ReportSaveFailure(nullptr, CServerQelAppSave::SAVE_ERROR_WRITE);
    }
    return ok ? 1 : 0;
}

}  // namespace

void CServerQelAppSave::InstallModuleServices() {
    // Lambdas without captures turn into the plain function pointers the table holds, which is why
    // each looks up the application when it is called.
    g_cQVSModuleServices.StorePlayerCharacters = [] {
        CServerQelAppInternal* app = CServerQelAppInternal::s_pInternal;
        // Not passed through ReportWriteFailure, because 0 can also mean that no player has a
        // creature to store, which is no error.
        return app != nullptr ? StorePlayerCharacters(*app) : 0;
    };
    g_cQVSModuleServices.StoreCurrentModule = [] {
        CServerQelAppInternal* app = CServerQelAppInternal::s_pInternal;
        // Without an application there is nothing to store, and that counts as success; the same
        // holds for the autosave below.
        return ReportWriteFailure(app == nullptr || StoreCurrentModule(*app));
    };
    g_cQVSModuleServices.DoPCAutosave = [](const CQelString& name, C2DA* table) {
        CServerQelAppInternal* app = CServerQelAppInternal::s_pInternal;
        return ReportWriteFailure(app == nullptr || DoPCAutosave(*app, name, table));
    };
}

CQelString CServerQelAppSave::LoadScreenPicture(const CQelString& module) {
    const uint16_t kTypeTga = 3;
    const uint16_t kTypeTpc = 3007;
    C2DA table;
    table.SetResRef(CResRef("loadscreens"));
    // The picture is looked for in three places, the most specific first: the module's row in the
    // table, a picture named "load_" and the module, then the "DEFAULT" row. An empty text means
    // that none of them had one.
    int haveTable = g_pQelResMan != nullptr && table.Load2DArray();
    CQelString picture;
    if (haveTable && table.GetCQelStringEntry(module, CQelString("BMPResRef"), &picture)) {
        return picture;
    }
    CResRef own(CQelString("load_") + module);
    unsigned kind = 0;
    // The name may have 16 characters, of which "load_" takes five, so module names of up to 11
    // characters are looked up this way and longer ones go on to the "DEFAULT" row.
    if (g_pQelResMan != nullptr && std::strlen((CQelString("load_") + module).CStr()) <= 16 &&
        (g_pQelResMan->Exists(own, kTypeTga, &kind) || g_pQelResMan->Exists(own, kTypeTpc, &kind))) {
        return CQelString("load_") + module;
    }
    if (haveTable && table.GetCQelStringEntry(CQelString("DEFAULT"), CQelString("BMPResRef"), &picture)) {
        return picture;
    }
    return CQelString("");
}

int CServerQelAppSave::UpdateLoadScreen(int done, int total, int base, int span) {
    float value = static_cast<float>(base);
    // With base 30 and span 60, file 5 of 20 puts the bar at 30 + 60 * 5 / 20 = 45. A total of 0
    // stays at base, which avoids the division by zero.
    if (total > 0) {
        value += static_cast<float>(span) * static_cast<float>(done) / static_cast<float>(total);
    }
    LoadBar(static_cast<int>(value));
    return 0;
}

int CServerQelAppSave::SaveGame(CServerQelAppInternal& app, uint32_t number, const CQelString& name,
                                CQVSPlayer* player, int /*flag*/) {
    const CSaveGameServices& s = g_cSaveGameServices;
    if (s.ResetDriveAcceleration != nullptr) {
        s.ResetDriveAcceleration();
    }
    SetSoundMode(kSoundModePauseAll);
    CQVReentrantServerStats* stats = ServerSaveStallRecord();
    CQelString folderName;
    // Everything that can refuse the save without touching the disk is asked first. A folder whose
    // name differs in letter case alone is refused as well, since the save list would show the
    // result under the other spelling.
    if (stats == nullptr || g_pQelResMan == nullptr || !CSaveGameFolder::FolderName(number, name, &folderName) ||
        CSaveGameFolder::HasCaseTwin(folderName)) {
        ReportSaveFailure(player, SAVE_ERROR_WRITE);
        return 0;
    }
    g_pQelResMan->CreateDirectory2(CQelString(kSaveSaves));
    CQelString folder = CQelString(kSaveSaves) + folderName;
    unsigned long long free = 0;
    // When the free space cannot be read the check is passed over, and a full disk then shows up
    // as a failed write.
    if (CSaveGameFolder::FreeSpace(&free) && g_pQelBase != nullptr &&
        free + g_pQelBase->GetDirectorySize(folder) < app.m_nEstimatedSaveSize) {
        ReportSaveFailure(player, 1);
        return 0;
    }
    // A saves folder that cannot be written (read-only, or not a folder).
    CQelString partial;
    if (!CSaveGameFolder::Begin(folderName, &partial)) {
        ReportSaveFailure(player, SAVE_ERROR_WRITE);
        return 0;
    }
    // Cleared before it is filled, so that no finished mark or error code of an earlier save is
    // taken for this one's.
    stats->Reset();
    stats->m_bActive = 1;
    stats->m_nKind = CQVReentrantServerStats::KIND_SAVE_GAME;
    stats->m_bSkipOneFrame = 1;
    // These three texts are the hand-over to StallEventSaveGame: the final folder, the partial
    // folder and the capsule inside it. The first two have no closing separator, and the stall
    // event adds the one it needs.
    stats->m_sModuleName = folder;
    stats->m_sDestinationPath = partial;
    stats->m_sSourcePath = partial + CQelString("\\SAVEGAME");
    if (g_cQVSModuleServices.SendLoadBarStartStallEvent != nullptr) {
        g_cQVSModuleServices.SendLoadBarStartStallEvent(CQVReentrantServerStats::KIND_SAVE_GAME);
    }
    // Cleared for every save, because without a screenshot service the flag is not set below and
    // would keep an earlier save's failure.
    s_bScreenshotFailed = 0;
    std::string real;
    if (CSaveGameFolder::RealPath(partial, &real) && s.WriteScreenshot != nullptr) {
        // The picture is taken now because the second half of the save puts up the load screen. A
        // failure does not stop anything yet: the flag is read just before the commit and fails
        // the save there.
        s_bScreenshotFailed = !s.WriteScreenshot(real + "/Screen");
    }
    if (number != 0) {
        if (s.DrawGui != nullptr) {
            s.DrawGui();
        }
        if (g_cQVSModuleServices.UpdateScreen != nullptr) {
            g_cQVSModuleServices.UpdateScreen(kFrameTime);
        }
    }
    // A save by hand starts the count towards the next timed autosave afresh.
    app.m_nAutoSaveAccumulated = 0;
    app.m_bAutoSaveElapsed = 0;
    // The save is prepared, not written: success or failure is settled in StallEventSaveGame.
    return 1;
}

int CServerQelAppSave::StallEventSaveGame(CServerQelAppInternal& app) {
    CQVReentrantServerStats* stats = ServerSaveStallRecord();
    if (stats == nullptr) {
        return 0;
    }
    if (g_cSaveGameServices.ShowLoadScreen != nullptr) {
        g_cSaveGameServices.ShowLoadScreen(ModuleName(app));
    }
    LoadBar(0);
    // Taking the alias off the final folder's path gives back the very name Begin received, which
    // Commit and Abandon need to find the partial folder.
    const CQelString folderName = WithoutAlias(stats->m_sModuleName);
    const CQelString partial = stats->m_sDestinationPath + CQelString("\\");
    SendSaveGameStatus(0);
    // The module has to be stored before anything is packed, as the capsule is made from the
    // folder it is written into. From here on ok guards each step: after a failure the remaining
    // writes are skipped while the bar still moves to its end.
    int ok = StoreCurrentModule(app);
    LoadBar(5);
    ok = ok && WriteWith(g_cSaveGameServices.SavePartyTable, partial);
    LoadBar(10);
    ok = ok && WriteWith(g_cSaveGameServices.SaveGlobalVariables, partial);
    LoadBar(15);
    LoadBar(20);
    ok = ok && WriteManualInfo(app, partial);
    LoadBar(25);
    // Start 30 and span 60 let the import move the bar from 30 to 90.
    ok = ok && PackGameInProgress(stats->m_sSourcePath, 30, 60);
    LoadBar(100);
    // The commit stands last in the chain, so the old save is not touched until the screenshot is
    // known to be good and the new description has been read back from the disk.
    ok =
        ok && !s_bScreenshotFailed && CSaveGameInfo::ReadBack(partial) && CSaveGameFolder::Commit(folderName);
    if (!ok) {
        // This also covers a commit that failed, after which the partial folder may still be
        // there.
        CSaveGameFolder::Abandon(folderName);
    }
    EndSave(stats, ok);
    return ok;
}

int CServerQelAppSave::StoreCurrentModule(CServerQelAppInternal& app) {
    CQVSModule* module = app.GetModule();
    if (module == nullptr) {
        // Having no module, or one that saves leave out, is a success with nothing to do; a 0
        // would fail the whole save.
        return 1;
    }
    CQelString name = ModuleName(app);
    if (!CServerQelAppModuleLoad::IncludeModuleInSave(name)) {
        return 1;
    }
    CQelString alias(kSaveGameInProgress);
    CQelString capsule = alias + name;
    CQVSModuleSave save(app, *module);
    // The three results are not looked at one by one, because m_bOk gathers them: the first failed
    // write clears it.
    save.SaveModuleStart(alias, capsule);
    save.SaveModuleInProgress();
    save.SaveModuleFinish(alias, capsule);
    return save.m_bOk;
}

int CServerQelAppSave::StorePlayerCharacters(CServerQelAppInternal& app) {
    const CSaveGameServices& s = g_cSaveGameServices;
    CResGFF gff;
    CResStruct top;
    CResList list;
    if (!gff.CreateGFFFile(&top, "IFO ", "V2.0") || !gff.AddList(&list, &top, "Mod_PlayerList")) {
        return 0;
    }
    int stored = 0;
    int ok = 1;
    // The characters stored now are the players' own, not a resumed
    // autosave's.
    app.m_nResumedCharacterNext = -1;
    for (CQelLinkedListNode* pos = app.m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = app.m_lPlayerList.GetAtPos(pos);
        // Reset before the creature is looked up, so a player without one does not keep the index
        // of an earlier store.
        player->m_nSavedCharacterIndex = -1;
        CQVSCreature* creature = app.GetCreatureByGameObjectID(player->m_oidPCObject);
        if (creature == nullptr) {
            continue;
        }
        CResStruct element;
        ok = ok && gff.AddListElement(&element, &list, kPlayerCharacterStructId);
        // Runs before SaveCreature, so that the creature is written without the actions it had
        // pending.
        if (s.ClearAllActions != nullptr) {
            s.ClearAllActions(creature);
        }
        ok = ok && (s.SaveCreature == nullptr || s.SaveCreature(creature, &gff, &element));
        // The index is the character's position in "Mod_PlayerList", so players without a creature
        // leave no gap: if the second of three has none, the indices are 0, -1 and 1. Counting
        // goes on after a failed write, which does no harm because the function then answers 0.
        player->m_nSavedCharacterIndex = stored++;
    }
    // A character that cannot be written would be lost in the next module.
    if (stored > 0 && (!ok || !gff.WriteGFFFile(CQelString("TEMP:pifo"), kTypeIfo))) {
        return 0;
    }
    if (s.UpdatePartyMembersAndInventory != nullptr) {
        s.UpdatePartyMembersAndInventory();
    }
    return stored > 0;
}

int CServerQelAppSave::DoPCAutosave(CServerQelAppInternal& app, const CQelString& module, C2DA* table) {
    const CSaveGameServices& s = g_cSaveGameServices;
    if (s.ShowLoadScreen != nullptr) {
        s.ShowLoadScreen(module);
    }
    LoadBar(0);
    if (s.StopRumble != nullptr) {
        s.StopRumble();
    }
    if (s.DrawGui != nullptr) {
        s.DrawGui();
    }
    CQelString folderName, partial;
    // The number and name are fixed, so each autosave resolves to the same folder and replaces the
    // one before it.
    if (g_pQelResMan == nullptr ||
        !CSaveGameFolder::FolderName(kAutosaveNumber, CQelString("AUTOSAVE"), &folderName)) {
        return 0;
    }
    g_pQelResMan->CreateDirectory2(CQelString(kSaveSaves));
    if (!CSaveGameFolder::Begin(folderName, &partial)) {
        return 0;
    }
    // The area left behind, as its camera shows it, is the autosave's
    // picture; without one the load screen shows the module's load-screen
    // picture the summary names.
    std::string real;
    if (CSaveGameFolder::RealPath(partial, &real) && s.WriteScreenshot != nullptr) {
        s.WriteScreenshot(real + "/Screen");
    }
    // Without the service the share is 0, and the bar stays at 0 throughout the autosave.
    const int step = g_cQVSModuleServices.GetLoadStep != nullptr ? g_cQVSModuleServices.GetLoadStep(0) : 0;
    const CQelString folder = partial + CQelString("\\");
    LoadBar(step * 5 / 100);
    // The party table goes through its Info writer here, not the one a manual save uses.
    int ok = WriteWith(s.SavePartyTableInfo, folder);
    LoadBar(step * 10 / 100);
    ok = ok && WriteWith(s.SaveGlobalVariables, folder);
    LoadBar(step * 15 / 100);
    ok = ok && WriteAutosaveInfo(app, folder, module, table, step);
    // With a step of 10 the import starts at 3 and spans 6, which leaves the bar at 9 until the
    // stage ends at 10.
    ok = ok && PackGameInProgress(folder + CQelString("SAVEGAME"), step * 30 / 100, step * 60 / 100);
    ok = ok &&
         g_pQelResMan->FileCopy(CQelString("TEMP:pifo"), folder + CQelString("pifo"), kTypeIfo, kTypeIfo);
    LoadBar(step);
    // As in a manual save, the description must read back before the commit may replace the older
    // folder.
    ok = ok && CSaveGameInfo::ReadBack(folder) && CSaveGameFolder::Commit(folderName);
    if (!ok) {
        CSaveGameFolder::Abandon(folderName);
    }
    return ok;
}

int CServerQelAppSave::HasEnoughDiskSpaceForSaveGame() {
    // The space is read of the saves folder itself, which the first save of
    // a fresh installation makes.
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->CreateDirectory2(CQelString(kSaveSaves));
    }
    unsigned long long free = 0;
    // Space that cannot be read counts as not enough here, whereas SaveGame goes on without the
    // figure.
    return CSaveGameFolder::FreeSpace(&free) && free > kMinimumFreeSpace;
}

int CServerQelAppSave::IsListedSave(uint32_t number, const CQelString& saveName) {
    CQelString folderName;
    CQelArrayList<CQelString> folders;
    // FolderName cleans or refuses the text before it is compared, so what matches is a direct
    // child of "SAVES:". A folder list that cannot be read answers 0 as well, and nothing is
    // loaded.
    if (!CSaveGameFolder::FolderName(number, saveName, &folderName) || g_pQelBase == nullptr ||
        !g_pQelBase->GetDirectoryList(&folders, CQelString(kSaveSaves), 0xFFFF, 1, 0)) {
        return 0;
    }
    for (int i = 0; i < folders.m_nCount; ++i) {
        // Letter case need not agree for a save to count as listed.
        if (folders[i].CompareNoCase(folderName)) {
            return 1;
        }
    }
    return 0;
}

int CServerQelAppSave::LoadGame(CServerQelAppInternal& app, uint32_t number, const CQelString& saveName,
                                const CQelString& module, CQVSPlayer* player) {
    // Only a save that is there is loaded: the name comes from the client.
    if (!IsListedSave(number, saveName)) {
        return 0;
    }
    const CSaveGameServices& s = g_cSaveGameServices;
    if (g_cQVSModuleServices.SetLoadBarProgress != nullptr) {
        g_cQVSModuleServices.SetLoadBarProgress(10, 1);
    }
    // The shares of the five load stages add up to 99.
    static const int kStepWeights[] = {10, 20, 23, 23, 23};
    for (int i = 0; i < 5 && s.SetLoadStep != nullptr; ++i) {
        s.SetLoadStep(i, kStepWeights[i]);
    }
    CQelString folderName;
    if (!CSaveGameFolder::FolderName(number, saveName, &folderName)) {
        return 0;
    }
    CQelString folder = CQelString(kSaveSaves) + folderName;
    if (g_pQelResMan != nullptr) {
        // The folder serves as a resource directory just for the two reads below and is taken out
        // again afterwards, so that later lookups do not find its files.
        g_pQelResMan->AddResourceDirectory(folder);
    }
    // The readers join file names directly to this text and need the closing separator, while the
    // resource directory is added and removed without it.
    CQelString files = folder + CQelString("\\");
    if (s.LoadPartyTableInfo != nullptr) {
        s.LoadPartyTableInfo(files);
    }
    if (s.LoadGlobalVariables != nullptr) {
        s.LoadGlobalVariables(files);
    }
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->RemoveResourceDirectory(folder);
    }
    if (s.SetKeepPartyPlacement != nullptr) {
        s.SetKeepPartyPlacement();
    }
    app.m_nAutoSaveAccumulated = 0;
    app.m_bAutoSaveElapsed = 0;
    // The module load comes last, when the party table and the global variables of the save have
    // been read, so that it starts from the saved values. Its answer is the answer of the whole
    // load.
    return CServerQelAppModuleLoad::LoadModule(app, module, player);
}
