// The module's staged load: the module information ("IFO "), the calendar,
// factions and limbo creatures at the start, one area per step, the module
// load event at the finish.
#include <cstring>

#include "CFactionManager.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVReentrantServerStats.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"

namespace {

// Builds the module's state from its information resource in three calls that must come in order:
// LoadModuleStart, LoadModuleInProgress, LoadModuleFinish. The start binds the resource and passes
// its top struct through the Read helpers, which fill the module's fields; the area step then
// depends on the area name, area id and save flag they left there. The resource stays held after a
// successful start, and either a failed area step or the finish releases it. Progress goes to the
// stall record and to a load bar callback, both of which may be absent. Two further methods pack
// the loaded state for messages.
int ModuleLoadTextLength(const CQelString& text) {
    return static_cast<int>(std::strlen(text.CStr()));
}

const uint64_t kModuleLoadNoObject = CGameObject::INVALID_OBJECT_ID;
// Passed in place of a total by the area step and the finish; the start is the one stage that
// sends a real total.
const uint32_t kUnchangedTotal = 0xFFFFFFFF;
const uint32_t kCreatureStructId = 4;

// The module scripts in the order of CQVSModule::Script.
const char* const kModuleLoadScriptLabels[CQVSModule::SCRIPT_COUNT] = {
    "Mod_OnHeartbeat",  "Mod_OnUsrDefined", "Mod_OnModLoad",    "Mod_OnModStart",   "Mod_OnClientEntr",
    "Mod_OnClientLeav", "Mod_OnActvtItem",  "Mod_OnAcquirItem", "Mod_OnUnAqreItem", "Mod_OnPlrDeath",
    "Mod_OnPlrDying",   "Mod_OnSpawnBtnDn", "Mod_OnPlrRest",    "Mod_OnPlrLvlUp",   "Mod_OnEquipItem"};

// The record is fetched anew at each stage and may be null, so callers test the result before
// touching it.
CQVReentrantServerStats* StallRecord() {
    return g_cServerQelAppServices.GetReentrantServerStats != nullptr
               ? g_cServerQelAppServices.GetReentrantServerStats()
               : nullptr;
}

void SendStallUpdate(uint32_t progress, uint32_t total) {
    if (g_cQVSModuleServices.SendLoadBarUpdateStallEvent != nullptr) {
        g_cQVSModuleServices.SendLoadBarUpdateStallEvent(progress, total);
    }
}

// The found flag is dropped, so a caller cannot tell an absent field from one that holds the
// default. Passing the member's current value as def keeps that value when the field is missing.
CQelString ReadString(CResGFF* gff, CResStruct* s, const char* label, const CQelString& def = CQelString()) {
    int found = 0;
    return gff->ReadFieldCQelString(s, label, found, def);
}

CResRef ReadResRef(CResGFF* gff, CResStruct* s, const char* label) {
    int found = 0;
    return gff->ReadFieldCResRef(s, label, found, CResRef());
}

// 1 when the creature holds its id in the object table. An id that another
// object already holds is refused: the table keeps the first holder.
int RegisterCreature(CGameObjectArray* table, CQVSCreature* creature) {
    if (table == nullptr) {
        return 0;
    }
    CGameObject* holder = nullptr;
    if (table->GetGameObject(creature->m_idSelf, holder) == CGameObjectArray::SUCCESS) {
        // An object that entered itself in the table while being constructed is found here and
        // counts as registered; adding it a second time is not attempted.
        return holder == creature;
    }
    uint64_t id = creature->m_idSelf;
    // A creature without an id has no position to ask for, so it goes in through AddInternalObject
    // with a local copy of the id. One with a saved id must land at exactly that id, because other
    // saved data may refer to it.
    if (id == kModuleLoadNoObject) {
        return table->AddInternalObject(id, creature, 0) == CGameObjectArray::SUCCESS;
    }
    return table->AddObjectAtPos(id, creature) == CGameObjectArray::SUCCESS;
}

}  // namespace

// On success the module information stays demanded for the later stages. Errors before the demand
// return at once, while a failed parse after it releases the resource first. Factions and limbo
// creatures load only once the module information has been accepted.
int CQVSModule::LoadModuleStart(const CQelString& name, int loadingFromSavedGame) {
    if (g_pQelResMan == nullptr) {
        return LOAD_ERROR_NO_MODULE_INFORMATION;
    }
    g_pQelResMan->FreeChunk();
    CQelString path = CQelString("CURRENTGAME:") + name;
    // When the path is unchanged its resource sources are already in place and are not added
    // again. On a change, the old sources must go while m_sResourcePath still names them, so the
    // removal comes before the assignment.
    if (path != m_sResourcePath) {
        if (ModuleLoadTextLength(m_sResourcePath) > 0) {
            RemoveModuleResources(m_sResourcePath);
        }
        m_sResourcePath = path;
        AddModuleResources(m_sResourcePath);
    }
    // Binding follows the source change above so that the lookup sees the sources of this module
    // and not those of the previous path.
    BindModuleInformation();
    if (m_pRes == nullptr || m_pRes->Demand() == nullptr) {
        return LOAD_ERROR_NO_MODULE_INFORMATION;
    }
    m_bReleased = 0;
    CResStruct top;
    if (!m_pRes->m_bLoaded || !m_pRes->GetTopLevelStruct(&top) ||
        !ReadModuleInformation(m_pRes, &top, loadingFromSavedGame)) {
        ReleaseModuleInformation();
        return LOAD_ERROR_NO_MODULE_INFORMATION;
    }
    LoadFactions();
    // The result is not tested: creatures that cannot be restored are skipped and do not fail the
    // load.
    LoadLimboCreatures(m_pRes, &top, 1);
    if (CQVReentrantServerStats* stats = StallRecord()) {
        stats->m_nProgress = 0;
        // The total is 1 because ReadModuleInformation accepts exactly one area, so the single
        // area step takes the progress from 0 to 1.
        stats->m_nTotal = 1;
    }
    SendStallUpdate(0, 1);
    return 0;
}

// Two different flags steer the reading. The file's own Mod_IsSaveGame decides whether saved ids
// and saved state are read, while loadingFromSavedGame decides where the calendar comes from. A
// module holding a save can therefore be entered by a module move: its state comes from the file
// and its time from the server.
int CQVSModule::ReadModuleInformation(CResGFF* gff, CResStruct* top, int loadingFromSavedGame) {
    int found = 0;
    // Read before everything else because ReadAreaList and the saved state below depend on it. The
    // current value is the default, so a file without the field leaves the flag as it was.
    m_bIsSaveGame = gff->ReadFieldBYTE(top, "Mod_IsSaveGame", found, static_cast<uint8_t>(m_bIsSaveGame));
    m_bIsVQMFile = gff->ReadFieldBYTE(top, "Mod_IsVQMFile", found, static_cast<uint8_t>(m_bIsVQMFile));
    if (m_bIsVQMFile == 1) {
        m_sVQMResName = ReadString(gff, top, "Mod_VQMResName", m_sVQMResName);
    }
    ReadIdentity(gff, top);
    m_nMinutesPerHour = gff->ReadFieldBYTE(top, "Mod_MinPerHour", found, 0);
    m_nDawnHour = gff->ReadFieldBYTE(top, "Mod_DawnHour", found, 0);
    m_nDuskHour = gff->ReadFieldBYTE(top, "Mod_DuskHour", found, 0);
    ReadCalendar(gff, top, loadingFromSavedGame);
    m_nXPScale = gff->ReadFieldBYTE(top, "Mod_XPScale", found, 10);
    ReadLists(gff, top);
    for (int i = 0; i < SCRIPT_COUNT; ++i) {
        // The label table and m_sScripts share the index, so a new Script value needs its label at
        // the same position. A missing field gives an empty resource reference.
        ReadResRef(gff, top, kModuleLoadScriptLabels[i]).CopyToString(m_sScripts[i]);
    }
    // The module has exactly one area; a list of any other length would load
    // no area or the same one several times.
    int areaCount = 0;
    if (!ReadAreaList(gff, top, &areaCount) || areaCount != 1) {
        return 0;
    }
    // Applied only after the area list has passed, so a rejected module leaves the world timer
    // untouched. It also needs the minutes per hour and the dawn and dusk hours read above.
    ApplyCalendar();
    if (m_bIsSaveGame) {
        ReadSavedGameState(gff, top);
    }
    return 1;
}

void CQVSModule::ReadIdentity(CResGFF* gff, CResStruct* top) {
    int found = 0;
    // The id is read into a local buffer of the same size and copied only when the field exists,
    // so a file without Mod_ID keeps the id the module already has.
    uint8_t id[sizeof(m_pModuleId)];
    gff->ReadFieldVOID(top, id, sizeof(id), "Mod_ID", found);
    if (found) {
        std::memcpy(m_pModuleId, id, sizeof(id));
    }
    m_nCreatorId = gff->ReadFieldINT(top, "Mod_Creator_ID", found, 0);
    m_nVersion = gff->ReadFieldDWORD(top, "Mod_Version", found, 0);
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server != nullptr && server->m_pServerInfo != nullptr) {
        // The server is given the name the module was created with, not the localized Mod_Name
        // read just below.
        server->m_pServerInfo->SetModuleName(m_sModuleName);
    }
    m_lsModuleName = gff->ReadFieldCQelLocString(top, "Mod_Name", found);
    m_lsModuleDescription = gff->ReadFieldCQelLocString(top, "Mod_Description", found);
    m_cStartMovie = ReadResRef(gff, top, "Mod_StartMovie");
    m_sTag = ReadString(gff, top, "Mod_Tag").LowerCase();
    m_cEntryArea = ReadResRef(gff, top, "Mod_Entry_Area");
    m_fEntryX = gff->ReadFieldFLOAT(top, "Mod_Entry_X", found, 0.0f);
    m_fEntryY = gff->ReadFieldFLOAT(top, "Mod_Entry_Y", found, 0.0f);
    m_fEntryZ = gff->ReadFieldFLOAT(top, "Mod_Entry_Z", found, 0.0f);
    m_fEntryDirX = gff->ReadFieldFLOAT(top, "Mod_Entry_Dir_X", found, 0.0f);
    m_fEntryDirY = gff->ReadFieldFLOAT(top, "Mod_Entry_Dir_Y", found, 0.0f);
    // At this point found reports on Mod_Entry_Dir_Y, the last field read. Without it the entry
    // direction becomes (1, 0), a unit vector, where the read defaults would have left a zero
    // vector that points nowhere.
    if (!found) {
        m_fEntryDirX = 1.0f;
        m_fEntryDirY = 0.0f;
    }
}

// The start of the calendar: the saved game's date, or else the time the
// pending module move carries over from the module being left.
void CQVSModule::ReadCalendar(CResGFF* gff, CResStruct* top, int loadingFromSavedGame) {
    // The file's start fields are ignored on this path, and m_nTransitionTime is left as it was.
    // Without a server object the calendar fields keep their present values.
    if (!loadingFromSavedGame) {
        if (CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal) {
            m_nCurrentYear = server->m_nMoveToYear;
            m_nStartMonth = server->m_nMoveToMonth;
            m_nStartDay = server->m_nMoveToDay;
            m_nStartHour = server->m_nMoveToHour;
            m_nStartMinute = server->m_nMoveToMinute;
            m_nStartSecond = server->m_nMoveToSecond;
            m_nStartMillisecond = server->m_nMoveToMillisecond;
            m_nPausedTimeOfDay = server->m_nMoveToPausedTimeOfDay;
            m_nPausedCalendarDay = server->m_nMoveToPausedCalendarDay;
        }
        return;
    }
    int found = 0;
    // Missing fields fall back one by one: a file with none of them starts in year 1340, month 6,
    // day 1, hour 23, with minutes, seconds, milliseconds and both pause values at 0.
    m_nCurrentYear = gff->ReadFieldDWORD(top, "Mod_StartYear", found, 1340);
    m_nStartMonth = gff->ReadFieldBYTE(top, "Mod_StartMonth", found, 6);
    m_nStartDay = gff->ReadFieldBYTE(top, "Mod_StartDay", found, 1);
    m_nStartHour = gff->ReadFieldBYTE(top, "Mod_StartHour", found, 23);
    m_nTransitionTime = gff->ReadFieldDWORD(top, "Mod_Transition", found, 0);
    m_nStartMinute = gff->ReadFieldWORD(top, "Mod_StartMinute", found, 0);
    m_nStartSecond = gff->ReadFieldWORD(top, "Mod_StartSecond", found, 0);
    m_nStartMillisecond = gff->ReadFieldWORD(top, "Mod_StartMiliSec", found, 0);
    m_nPausedTimeOfDay = gff->ReadFieldDWORD(top, "Mod_PauseTime", found, 0);
    m_nPausedCalendarDay = gff->ReadFieldDWORD(top, "Mod_PauseDay", found, 0);
}

// Copies the start values into the current ones, derives the day state, then pushes the same
// moment into the server's world timer. Without a timer only the module's own fields are set and
// the last-update stamps stay as they were.
void CQVSModule::ApplyCalendar() {
    m_nCurrentMonth = m_nStartMonth;
    m_nCurrentDay = m_nStartDay;
    m_nCurrentHour = m_nStartHour;
    m_nDayState = ComputeDayState(m_nCurrentHour, m_nDawnHour, m_nDuskHour);
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CWorldTimer* timer = server != nullptr ? server->m_pWorldTimer : nullptr;
    if (timer == nullptr) {
        return;
    }
    timer->SetMinutesPerHour(m_nMinutesPerHour);
    timer->SetWorldTime(m_nCurrentYear, m_nCurrentMonth, m_nCurrentDay, m_nCurrentHour, m_nStartMinute,
                        m_nStartSecond, m_nStartMillisecond, 1);
    timer->m_nPausedDay = m_nPausedCalendarDay;
    timer->m_nPausedTime = m_nPausedTimeOfDay;
    // The time stop and pause timers are reset from the world timer, so this has to follow
    // SetWorldTime and the paused values; done earlier, they would start from the previous time.
    if (server->m_pTimestopTimer != nullptr) {
        server->m_pTimestopTimer->ResetTimer(timer);
    }
    if (server->m_pPauseTimer != nullptr) {
        server->m_pPauseTimer->ResetTimer(timer);
    }
    unsigned day = 0;
    unsigned time = 0;
    // The stamps are read back from the timer instead of being computed here, so they are in the
    // timer's own day and time units and match the moment just set.
    timer->GetWorldTime(&day, &time);
    m_nLastTimeUpdateDay = day;
    m_nLastTimeUpdateTime = time;
}

// Each heap entry is handed to its list by pointer. Entries are appended without clearing the
// lists, so reading the information twice into one module would double them. A missing list adds
// nothing.
void CQVSModule::ReadLists(CResGFF* gff, CResStruct* top) {
    CResList list;
    CResStruct element;
    int found = 0;
    if (gff->GetList(&list, top, "Mod_Expan_List")) {
        uint32_t count = gff->GetListCount(&list);
        // The loop stops at the first element that cannot be fetched; the entries before it are
        // kept.
        for (uint32_t i = 0; i < count && gff->GetListElement(&element, &list, i); ++i) {
            auto* expansion = new VQModuleExpansion_st;
            expansion->m_lsName = gff->ReadFieldCQelLocString(&element, "Expansion_Name", found);
            expansion->m_nId = gff->ReadFieldINT(&element, "Expansion_ID", found, 0);
            m_lExpansionList.AddTail(expansion);
        }
    }
    if (gff->GetList(&list, top, "Mod_CutSceneList")) {
        uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count && gff->GetListElement(&element, &list, i); ++i) {
            auto* cutScene = new VQModuleCutScene_st;
            cutScene->m_cName = ReadResRef(gff, &element, "CutScene_Name");
            cutScene->m_nId = gff->ReadFieldDWORD(&element, "CutScene_ID", found, 0);
            m_lCutSceneList.AddTail(cutScene);
        }
    }
}

// Returns 1 in every case, even without the list; the caller judges by the count, which is 0 then.
int CQVSModule::ReadAreaList(CResGFF* gff, CResStruct* top, int* count) {
    CResList list;
    CResStruct element;
    *count = 0;
    if (!gff->GetList(&list, top, "Mod_Area_list")) {
        return 1;
    }
    // The count is capped at 2, which is enough to tell one area from several: 1 stays 1, while 5
    // becomes 2. The cap also keeps a huge unsigned count from turning negative in the int.
    uint32_t n = gff->GetListCount(&list);
    *count = n > 2 ? 2 : static_cast<int>(n);
    if (n > 0 && gff->GetListElement(&element, &list, 0)) {
        m_cAreaName = ReadResRef(gff, &element, "Area_Name");
        // Only a save carries the area's object id. For a fresh module the id is taken from the
        // new area in LoadModuleInProgress.
        if (m_bIsSaveGame) {
            int found = 0;
            m_oidArea =
                gff->ReadFieldDWORD(&element, "ObjectId", found, static_cast<uint32_t>(kModuleLoadNoObject));
        }
    }
    return 1;
}

void CQVSModule::ReadSavedGameState(CResGFF* gff, CResStruct* top) {
    int found = 0;
    // A save without the counter keeps the running one: ids stay unique and
    // never 0, which marks an effect without an id.
    uint64_t nextEffectId = gff->ReadFieldDWORD64(top, "Mod_Effect_NxtId", found, CGameEffect::m_nNextID);
    // A stored 0 is raised to 1, so the next effect cannot receive the value that means no id. A
    // stored 500 continues at 500.
    CGameEffect::m_nNextID = nextEffectId != 0 ? nextEffectId : 1;
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr) {
        // The id counters are taken over before the limbo creatures and the area are made, so
        // objects created later in the load draw on the saved counters. An absent field sets its
        // counter to 0.
        table->m_nNextCharArrayID[0] = gff->ReadFieldDWORD(top, "Mod_NextCharId0", found, 0);
        table->m_nNextCharArrayID[1] = gff->ReadFieldDWORD(top, "Mod_NextCharId1", found, 0);
        table->m_nNextObjectArrayID[0] = gff->ReadFieldDWORD(top, "Mod_NextObjId0", found, 0);
        table->m_nNextObjectArrayID[1] = gff->ReadFieldDWORD(top, "Mod_NextObjId1", found, 0);
    }
    ReadPlayerList(gff, top);
    CResList list;
    CResStruct element;
    if (gff->GetList(&list, top, "Mod_Tokens")) {
        uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count && gff->GetListElement(&element, &list, i); ++i) {
            uint32_t number = gff->ReadFieldDWORD(&element, "Mod_TokensNumber", found, 0);
            CQelString value = ReadString(gff, &element, "Mod_TokensValue");
            // The reserved tokens are never saved, so a file cannot set them.
            if (number > static_cast<uint32_t>(CTlkTable::CUSTOMTOKEN_RESERVED_END) && number <= 0x7FFFFFFF &&
                g_pTlkTable != nullptr) {
                // The upper bound 0x7FFFFFFF is the largest value that survives the cast to int:
                // 0x80000000 would become negative and is skipped. The value is read even for a
                // token that is then dropped.
                g_pTlkTable->SetCustomToken(static_cast<int>(number), value);
            }
        }
    }
    m_cScriptVarTable.LoadVarTable(gff, top);
    m_cVarTable.LoadVarTable(gff, top);
    if (server != nullptr && server->m_pServerAIMaster != nullptr) {
        // The saved events enter the queue here, before LoadModuleFinish adds the module's own
        // event.
        server->m_pServerAIMaster->LoadEventQueue(gff, top);
    }
}

// The order of the entries matters: PackPlayerCharacterListIntoMessage names each one by its
// position in this list, so sorting or dropping entries here would change which character a name
// refers to.
void CQVSModule::ReadPlayerList(CResGFF* gff, CResStruct* top) {
    CResList list;
    CResStruct element;
    int found = 0;
    if (!gff->GetList(&list, top, "Mod_PlayerList")) {
        return;
    }
    uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count && gff->GetListElement(&element, &list, i); ++i) {
        auto* item = new VQPlayerListItem_st;
        item->m_sCommunityName = ReadString(gff, &element, "Mod_CommntyName");
        item->m_lsFirstName = gff->ReadFieldCQelLocString(&element, "Mod_FirstName", found);
        item->m_lsLastName = gff->ReadFieldCQelLocString(&element, "Mod_LastName", found);
        item->m_bPrimaryPlayer = gff->ReadFieldBYTE(&element, "Mod_IsPrimaryPlr", found, 0);
        m_lPlayerList.AddTail(item);
    }
}

// Factions from the game in progress ("REPUTE"), else from the faction
// table, else the defaults.
void CQVSModule::LoadFactions() {
    const unsigned short kTypeFac = 2038;
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr || g_pQelResMan == nullptr) {
        return;
    }
    const CQVSModuleServices& services = g_cQVSModuleServices;
    CFactionManager* factions = server->m_pFactionManager;
    int loaded = 0;
    // The game in progress is made available only around the lookup and is taken away again on
    // every path below, whether or not the factions loaded. Returning between the two calls would
    // leave it in place.
    if (services.AddGameInProgress != nullptr) {
        services.AddGameInProgress();
    }
    if (g_pQelResMan->Exists(CResRef("REPUTE"), kTypeFac, kQelSourceDirectory)) {
        // This object lives inside the block, so it is gone before RemoveGameInProgress takes its
        // source away.
        CResGFF repute(kTypeFac, "FAC ", CResRef("REPUTE"));
        CResStruct top;
        CResList list;
        if (repute.m_bLoaded && repute.GetTopLevelStruct(&top) &&
            repute.GetList(&list, &top, "FactionList") && services.LoadFactionsFromSaveGame != nullptr &&
            services.LoadFactionsFromSaveGame(factions, &repute, &list)) {
            // Set once the faction list itself has loaded. Reputations do not affect it, so a
            // missing reputation list does not send the load back to the faction table.
            loaded = 1;
            // A file without "RepList" still gets the table's matrix.
            const int hasCells = repute.GetList(&list, &top, "RepList");
            if (services.LoadReputationsFromSaveGame != nullptr) {
                services.LoadReputationsFromSaveGame(factions, &repute, hasCells ? &list : nullptr);
            }
        }
    }
    if (services.RemoveGameInProgress != nullptr) {
        services.RemoveGameInProgress();
    }
    if (loaded) {
        return;
    }
    // Reached when the game in progress gave no factions. Reputations are loaded only on top of a
    // faction table that loaded; if that fails too, the defaults are created.
    if (services.LoadFactions != nullptr && services.LoadFactions(factions)) {
        if (services.LoadReputations != nullptr) {
            services.LoadReputations(factions);
        }
    } else if (services.CreateDefaultFactions != nullptr) {
        services.CreateDefaultFactions(factions);
    }
}

// Returns 1 even when the list is absent or some creatures are refused; each element stands alone
// and a bad one is passed over. A creature is added to limbo only after it is registered and its
// data has loaded.
int CQVSModule::LoadLimboCreatures(CResGFF* gff, CResStruct* s, int restore) {
    CResList list;
    CResStruct element;
    if (!gff->GetList(&list, s, "Creature List")) {
        return 1;
    }
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count && gff->GetListElement(&element, &list, i); ++i) {
        // Elements with another struct id are skipped without ending the loop, so the creatures
        // after them still load.
        if (gff->GetElementType(&element) != kCreatureStructId) {
            continue;
        }
        int found = 0;
        uint64_t id =
            gff->ReadFieldDWORD(&element, "ObjectId", found, static_cast<uint32_t>(kModuleLoadNoObject));
        // A saved id another object holds is refused before the creature is
        // made: a new object registers itself and would shadow the holder.
        CGameObject* holder = nullptr;
        if (id != kModuleLoadNoObject && table != nullptr &&
            table->GetGameObject(id, holder) == CGameObjectArray::SUCCESS) {
            continue;
        }
        auto* creature = new CQVSCreature(id);
        int registered = RegisterCreature(table, creature);
        if (!registered || g_cQVSModuleServices.LoadCreature == nullptr ||
            !g_cQVSModuleServices.LoadCreature(creature, gff, &element, restore)) {
            // The table entry must go before the object does, or the table would keep a pointer to
            // freed memory. An unregistered creature is not removed, since its id may belong to
            // another object.
            if (registered) {
                table->DeleteObject(creature->m_idSelf, creature);
            }
            delete creature;
            continue;
        }
        if (restore && g_cQVSModuleServices.SetSpawnedIn != nullptr) {
            g_cQVSModuleServices.SetSpawnedIn(creature);
        }
        Vector facing(gff->ReadFieldFLOAT(&element, "XOrientation", found, 0.0f),
                      gff->ReadFieldFLOAT(&element, "YOrientation", found, 0.0f),
                      gff->ReadFieldFLOAT(&element, "ZOrientation", found, 0.0f));
        creature->SetOrientation(facing);
        // The id is taken from the creature, not from the file, because an element without a saved
        // id has none to offer.
        AddObjectToLimbo(creature->m_idSelf);
    }
    return 1;
}

// The step number serves only the progress report; the area comes from m_cAreaName whatever the
// step. A missing object table fails the load, because the area then cannot be found registered.
int CQVSModule::LoadModuleInProgress(int step) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    uint64_t id = m_bIsSaveGame ? m_oidArea : kModuleLoadNoObject;
    // The area enters itself into the object table. A saved area id already
    // held by another object is refused before the area is made, as the
    // table would let the area stand in front of that object.
    CGameObject* holder = nullptr;
    int taken = m_bIsSaveGame && table != nullptr && table->GetGameObject(id, holder) == CGameObjectArray::SUCCESS;
    // With a taken id no area is made; the null pointer leaves registered at 0 and leads into the
    // failure branch below.
    CQVSArea* area = taken ? nullptr : s_pfnNewArea(m_cAreaName, id);
    int registered = 0;
    if (table != nullptr && area != nullptr) {
        CGameObject* entry = nullptr;
        // Finding some object under the area's id is not enough: it must be this very area, or the
        // cleanup below could remove another object's entry.
        registered =
            table->GetGameObject(area->m_idSelf, entry) == CGameObjectArray::SUCCESS && entry == area;
    }
    // The registered test comes first and guards the call, since area may be null here. On failure
    // the information and the resource sources are given up, and the table entry is removed before
    // the area is deleted; deleting null does nothing.
    if (!registered || !area->LoadArea(m_bIsSaveGame)) {
        ReleaseModuleInformation();
        RemoveModuleResources(m_sResourcePath);
        if (registered) {
            table->Delete(area->m_idSelf);
        }
        delete area;
        return LOAD_ERROR_AREA;
    }
    if (!m_bIsSaveGame) {
        // A fresh area received its id on creation, so it is recorded now. For a save, m_oidArea
        // already holds the id the area was made with.
        m_oidArea = area->m_idSelf;
    }
    if (CQVReentrantServerStats* stats = StallRecord()) {
        // Step 0 reports 1, which equals the total set at the start.
        stats->m_nProgress = step + 1;
    }
    SendStallUpdate(static_cast<uint32_t>(step + 1), kUnchangedTotal);
    return 0;
}

// Reports full progress, queues the module's event and releases the information held since the
// start. A missing stats record reports 1, the total the start announced.
int CQVSModule::LoadModuleFinish() {
    CQVReentrantServerStats* stats = StallRecord();
    uint32_t total = 1;
    if (stats != nullptr) {
        stats->m_nProgress = stats->m_nTotal;
        total = static_cast<uint32_t>(stats->m_nTotal);
    }
    SendStallUpdate(total, kUnchangedTotal);
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server != nullptr && server->m_pServerAIMaster != nullptr) {
        auto* event = new CScriptEvent();
        event->m_nType = 17;
        // The event is queued with no delay and handled later through the event queue, not inside
        // this call. The module's own id fills both object arguments. The pointer passes to the
        // queue and must not be deleted here.
        server->m_pServerAIMaster->AddEventDeltaTime(0, 0, m_idSelf, m_idSelf,
                                                     CServerAIMaster::EVENT_SIGNAL_EVENT, event);
        server->m_pServerAIMaster->LoadReputationAdjustments();
    }
    ReleaseModuleInformation();
    return 0;
}

// The fields carry no labels, so their order and types are the format and the reader must take
// them in the same sequence.
int CQVSModule::PackModuleIntoMessage(uint32_t) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSMessage* message = server != nullptr ? server->m_pQVSMessage : nullptr;
    if (message == nullptr) {
        return 0;
    }
    const char* path = m_sResourcePath.CStr();
    // For "CURRENTGAME:abc" the text written is "abc". A path without a colon is written whole.
    const char* colon = std::strchr(path, ':');
    message->WriteCQelString(CQelString(colon != nullptr ? colon + 1 : path));
    message->WriteCQelLocStringServer(m_lsModuleName, 0);
    message->WriteBYTE(m_nMinutesPerHour);
    message->WriteCResRef(CResRef());
    message->WriteCResRef(m_cStartMovie);
    return 1;
}

// Entries are appended to the caller's list without clearing it. Only the names and the position
// come from the saved list; type, portrait and classes keep the struct's defaults. The player is
// not used.
void CQVSModule::PackPlayerCharacterListIntoMessage(CQVSPlayer*,
                                                    CQelArrayList<VQPlayerCharacterList_st>& list) {
    int index = 0;
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext, ++index) {
        VQPlayerListItem_st* item = m_lPlayerList.GetAtPos(pos);
        VQPlayerCharacterList_st entry;
        entry.m_lsFirstName = item->m_lsFirstName;
        entry.m_lsLastName = item->m_lsLastName;
        CQelString number;
        // The position in decimal becomes the entry name, so the third saved player is "2".
        // ModuleEntryIndex turns such a name back into the index, so the count must advance for
        // every node.
        number.Format("%i", index);
        entry.m_cResRef = CResRef(number);
        list.Add(entry);
    }
}
