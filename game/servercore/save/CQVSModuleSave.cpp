/*
 * Saves the running module into a capsule through three calls made in order: SaveModuleStart,
 * SaveModuleInProgress and SaveModuleFinish. The first opens the capsule and fills the IFO
 * structure in memory, the second hands the area to the GIT hook, and the last adds the ARE
 * resources, the player list and the IFO before writing the factions and finishing the capsule.
 * The capsule, the IFO and the player ids stay in members between the calls until Discard frees
 * them. m_bOk gathers failures across the steps and is not set back to 1, so one object serves one
 * save. A service hook that is null is skipped without failing the save.
 */
#include "CQVSModuleSave.h"

#include "CERFFile.h"
#include "CFactionManager.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVReentrantServerStats.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQVSPlayer.h"
#include "CQelResMan.h"
#include "CQelStringList.h"
#include "CResGFF.h"
#include "CSaveGameServices.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"

namespace {

// In the order they are written; the last two are read by the loader too.
const struct {
    // GFF labels hold at most 16 characters, and Mod_OnUnAqreItem already uses all 16.
    const char* label;
    // Index into the module's m_sScripts; SaveScripts looks the script up by this value, so the
    // rows need not follow the order of the constants.
    int script;
} kScriptFields[] = {
    {"Mod_OnHeartbeat", CQVSModule::SCRIPT_HEARTBEAT},
    {"Mod_OnUsrDefined", CQVSModule::SCRIPT_USER_DEFINED},
    {"Mod_OnClientEntr", CQVSModule::SCRIPT_CLIENT_ENTER},
    {"Mod_OnClientLeav", CQVSModule::SCRIPT_CLIENT_LEAVE},
    {"Mod_OnActvtItem", CQVSModule::SCRIPT_ACTIVATE_ITEM},
    {"Mod_OnAcquirItem", CQVSModule::SCRIPT_ACQUIRE_ITEM},
    {"Mod_OnUnAqreItem", CQVSModule::SCRIPT_UNACQUIRE_ITEM},
    {"Mod_OnModLoad", CQVSModule::SCRIPT_MODULE_LOAD},
    {"Mod_OnModStart", CQVSModule::SCRIPT_MODULE_START},
    {"Mod_OnPlrDeath", CQVSModule::SCRIPT_PLAYER_DEATH},
    {"Mod_OnPlrDying", CQVSModule::SCRIPT_PLAYER_DYING},
    {"Mod_OnSpawnBtnDn", CQVSModule::SCRIPT_SPAWN_BUTTON_DOWN},
    {"Mod_OnPlrRest", CQVSModule::SCRIPT_PLAYER_REST},
    {"Mod_OnPlrLvlUp", CQVSModule::SCRIPT_PLAYER_LEVEL_UP},
    {"Mod_OnEquipItem", CQVSModule::SCRIPT_EQUIP_ITEM},
};

// Gives null when the server has no such hook installed, so each caller tests the result before
// touching the counters.
CQVReentrantServerStats* ModuleSaveStallRecord() {
    return g_cServerQelAppServices.GetReentrantServerStats != nullptr
               ? g_cServerQelAppServices.GetReentrantServerStats()
               : nullptr;
}

// A missing hook counts as success: the caller's list element then stays in place with only the
// fields the caller wrote itself.
int SaveCreatureFields(CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
    return g_cSaveGameServices.SaveCreature == nullptr || g_cSaveGameServices.SaveCreature(creature, gff, s);
}

// The game has one player, the first the server took in.
uint8_t IsPrimaryPlayer(CServerQelAppInternal& app, CQVSPlayer* player) {
    // An empty player list has a null head, which gives 0 for whatever player is asked about.
    CQelLinkedListNode* head = app.m_lPlayerList.GetHeadPos();
    return head != nullptr && app.m_lPlayerList.GetAtPos(head) == player ? 1 : 0;
}

}  // namespace

// The application and the module are held by reference and must outlive this object. The three
// pointers start null, so Discard is harmless before SaveModuleStart has run.
CQVSModuleSave::CQVSModuleSave(CServerQelAppInternal& app, CQVSModule& module)
    : m_bOk(1), m_rApp(app), m_rModule(module), m_pCapsule(nullptr), m_pIFO(nullptr), m_pPlayerIds(nullptr) {}

CQVSModuleSave::~CQVSModuleSave() {
    Discard();
}

// Each pointer is cleared after its delete because Discard runs again from the destructor, and
// because a null m_pCapsule is how the later steps recognise that no save is open.
void CQVSModuleSave::Discard() {
    delete m_pCapsule;
    m_pCapsule = nullptr;
    delete m_pIFO;
    m_pIFO = nullptr;
    delete m_pPlayerIds;
    m_pPlayerIds = nullptr;
}

// Returns 0 on any failure, but only a failed Create or CreateGFFFile discards the capsule and so
// makes the later steps return 0 at once. After any other failure the capsule stays open, the
// later steps still run, and SaveModuleFinish sees m_bOk at 0 and leaves out the final writes.
int CQVSModuleSave::SaveModuleStart(const CQelString& /*alias*/, const CQelString& capsuleName) {
    m_rModule.m_bIsSaveGame = 1;
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->RemoveFile(capsuleName, kTypeRsv);
    }
    // The capsule of the game in progress is replaced only once the new one
    // is complete.
    m_pCapsule = new CERFFile();
    if (!m_pCapsule->Create(capsuleName)) {
        m_bOk = 0;
        Discard();
        return 0;
    }
    m_pCapsule->SetVersion("MOD V1.0");
    m_bOk &= m_pCapsule->WriteHeader() && m_pCapsule->WriteStringTable() && m_pCapsule->SetNumEntries(3);
    m_pPlayerIds = new CQelArrayList<uint64_t>();
    m_pIFO = new CResGFF();
    // The root struct is a member, not a local, because SaveModuleFinish adds the player list to
    // it long after this call has returned.
    if (!m_pIFO->CreateGFFFile(&m_cTop, "IFO ", "V2.0")) {
        m_bOk = 0;
        Discard();
        return 0;
    }
    m_bOk &= SaveModuleIFOStart(m_pIFO, &m_cTop);
    return m_bOk;
}

// The && chains stop at the first part that fails, so nothing after it is written. For example, if
// SaveLists returns 0, the scripts, the area, both variable tables and the event queue are all
// left out.
int CQVSModuleSave::SaveModuleIFOStart(CResGFF* gff, CResStruct* top) {
    int ok = SaveIdentity(gff, top) && SaveCalendar(gff, top) && SaveLimboCreatures(gff, top) &&
             SaveLists(gff, top) && SaveScripts(gff, top) && SaveAreaAndTokens(gff, top);
    ok = ok && m_rModule.m_cScriptVarTable.SaveVarTable(gff, top) &&
         m_rModule.m_cVarTable.SaveVarTable(gff, top);
    // Without an AI master there is no event queue to write, and ok keeps the value it had.
    if (ok && m_rApp.m_pServerAIMaster != nullptr) {
        ok = m_rApp.m_pServerAIMaster->SaveEventQueue(gff, top);
    }
    return ok;
}

int CQVSModuleSave::SaveIdentity(CResGFF* gff, CResStruct* top) {
    CQVSModule& m = m_rModule;
    // Gathering with &= instead of && means every later field is still attempted after one fails;
    // a single 0 keeps the result at 0.
    int ok = gff->WriteFieldVOID(top, m.m_pModuleId, sizeof(m.m_pModuleId), "Mod_ID");
    ok &= gff->WriteFieldINT(top, m.m_nCreatorId, "Mod_Creator_ID");
    ok &= gff->WriteFieldDWORD(top, m.m_nVersion, "Mod_Version");
    ok &= gff->WriteFieldCQelLocString(top, m.m_lsModuleName, "Mod_Name");
    ok &= gff->WriteFieldCQelLocString(top, m.m_lsModuleDescription, "Mod_Description");
    ok &= gff->WriteFieldBYTE(top, 1, "Mod_IsSaveGame");
    ok &= gff->WriteFieldBYTE(top, static_cast<uint8_t>(m.m_bIsVQMFile), "Mod_IsVQMFile");
    // The resource name is written only for a VQM module, so a reader has to look at Mod_IsVQMFile
    // before expecting it.
    if (m.m_bIsVQMFile) {
        ok &= gff->WriteFieldCQelString(top, m.m_sVQMResName, "Mod_VQMResName");
    }
    ok &= gff->WriteFieldCQelString(top, CQelString(""), "Mod_Hak");
    ok &= gff->WriteFieldDWORD64(top, CGameEffect::m_nNextID, "Mod_Effect_NxtId");
    const CGameObjectArray* table = m_rApp.m_pGameObjectArray;
    // The next-id counters are stored as they stand, two for characters and two for other objects;
    // with no object array all four are written as 0.
    ok &= gff->WriteFieldDWORD(top, table != nullptr ? table->m_nNextCharArrayID[0] : 0, "Mod_NextCharId0");
    ok &= gff->WriteFieldDWORD(top, table != nullptr ? table->m_nNextCharArrayID[1] : 0, "Mod_NextCharId1");
    ok &= gff->WriteFieldDWORD(top, table != nullptr ? table->m_nNextObjectArrayID[0] : 0, "Mod_NextObjId0");
    ok &= gff->WriteFieldDWORD(top, table != nullptr ? table->m_nNextObjectArrayID[1] : 0, "Mod_NextObjId1");
    ok &= gff->WriteFieldCQelString(top, m.m_sTag, "Mod_Tag");
    ok &= gff->WriteFieldCResRef(top, m.m_cEntryArea, "Mod_Entry_Area");
    ok &= gff->WriteFieldFLOAT(top, m.m_fEntryX, "Mod_Entry_X");
    ok &= gff->WriteFieldFLOAT(top, m.m_fEntryY, "Mod_Entry_Y");
    ok &= gff->WriteFieldFLOAT(top, m.m_fEntryZ, "Mod_Entry_Z");
    ok &= gff->WriteFieldFLOAT(top, m.m_fEntryDirX, "Mod_Entry_Dir_X");
    ok &= gff->WriteFieldFLOAT(top, m.m_fEntryDirY, "Mod_Entry_Dir_Y");
    return ok;
}

int CQVSModuleSave::SaveCalendar(CResGFF* gff, CResStruct* top) {
    CQVSModule& m = m_rModule;
    int ok = gff->WriteFieldBYTE(top, m.m_nMinutesPerHour, "Mod_MinPerHour");
    ok &= gff->WriteFieldBYTE(top, m.m_nDawnHour, "Mod_DawnHour");
    ok &= gff->WriteFieldBYTE(top, m.m_nDuskHour, "Mod_DuskHour");
    // The start fields receive the current year, month, day and hour, not the values the module
    // first began with.
    ok &= gff->WriteFieldDWORD(top, m.m_nCurrentYear, "Mod_StartYear");
    ok &= gff->WriteFieldBYTE(top, static_cast<uint8_t>(m.m_nCurrentMonth), "Mod_StartMonth");
    ok &= gff->WriteFieldBYTE(top, static_cast<uint8_t>(m.m_nCurrentDay), "Mod_StartDay");
    ok &= gff->WriteFieldBYTE(top, static_cast<uint8_t>(m.m_nCurrentHour), "Mod_StartHour");
    ok &= gff->WriteFieldDWORD(top, m.m_nTransitionTime, "Mod_Transition");
    unsigned day = 0, time = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    uint32_t pausedDay = 0, pausedTime = 0;
    // Only the minute, second and millisecond are taken from the converted time; the day and the
    // hour it yields are not written. If the timer gives 13:05:30, Mod_StartMinute becomes 5 and
    // Mod_StartSecond 30, while Mod_StartHour still comes from m_nCurrentHour. With no timer,
    // these fields and both pause fields are written as 0.
    if (const CWorldTimer* timer = m_rApp.m_pWorldTimer) {
        timer->GetWorldTime(&day, &time);
        timer->ConvertFromTimeOfDay(time, &hour, &minute, &second, &millisecond);
        pausedDay = timer->m_nPausedDay;
        pausedTime = timer->m_nPausedTime;
    }
    ok &= gff->WriteFieldWORD(top, static_cast<uint16_t>(minute), "Mod_StartMinute");
    ok &= gff->WriteFieldWORD(top, static_cast<uint16_t>(second), "Mod_StartSecond");
    ok &= gff->WriteFieldWORD(top, static_cast<uint16_t>(millisecond), "Mod_StartMiliSec");
    ok &= gff->WriteFieldDWORD(top, pausedDay, "Mod_PauseDay");
    ok &= gff->WriteFieldDWORD(top, pausedTime, "Mod_PauseTime");
    ok &= gff->WriteFieldBYTE(top, m.m_nXPScale, "Mod_XPScale");
    return ok;
}

int CQVSModuleSave::SaveLimboCreatures(CResGFF* gff, CResStruct* top) {
    CResList list;
    // The list is added before the loop, so it exists in the IFO even when no creature is in
    // limbo.
    if (!gff->AddList(&list, top, "Creature List")) {
        return 0;
    }
    int ok = 1;
    for (int i = 0; i < m_rModule.m_aLimboCreatures.m_nCount && ok; ++i) {
        uint64_t id = m_rModule.m_aLimboCreatures[i];
        CQVSCreature* creature = m_rApp.GetCreatureByGameObjectID(id);
        // An id that no longer resolves to a creature is passed over and does not fail the save,
        // so the list can be shorter than m_aLimboCreatures.
        if (creature == nullptr) {
            continue;
        }
        CResStruct element;
        // The element must be added first, since the writes that follow go into the struct it sets
        // up. ObjectId keeps only the low 32 bits of the id.
        ok = gff->AddListElement(&element, &list, 4) &&
             gff->WriteFieldDWORD(&element, static_cast<uint32_t>(id), "ObjectId") &&
             SaveCreatureFields(creature, gff, &element);
    }
    return ok;
}

int CQVSModuleSave::SaveLists(CResGFF* gff, CResStruct* top) {
    CResList list;
    int ok = gff->AddList(&list, top, "Mod_Expan_List");
    for (CQelLinkedListNode* pos = m_rModule.m_lExpansionList.GetHeadPos(); ok && pos != nullptr;
         pos = pos->m_pNext) {
        VQModuleExpansion_st* expansion = m_rModule.m_lExpansionList.GetAtPos(pos);
        CResStruct element;
        ok = gff->AddListElement(&element, &list, 0) &&
             gff->WriteFieldCQelLocString(&element, expansion->m_lsName, "Expansion_Name") &&
             gff->WriteFieldINT(&element, expansion->m_nId, "Expansion_ID");
    }
    // The same list variable is used again for the second list, which is possible because all
    // expansions have been written by now. A failed expansion leaves ok at 0, so neither this list
    // nor its loop is started.
    ok = ok && gff->AddList(&list, top, "Mod_CutSceneList");
    for (CQelLinkedListNode* pos = m_rModule.m_lCutSceneList.GetHeadPos(); ok && pos != nullptr;
         pos = pos->m_pNext) {
        VQModuleCutScene_st* cutScene = m_rModule.m_lCutSceneList.GetAtPos(pos);
        CResStruct element;
        ok = gff->AddListElement(&element, &list, 1) &&
             gff->WriteFieldCResRef(&element, cutScene->m_cName, "CutScene_Name") &&
             gff->WriteFieldDWORD(&element, cutScene->m_nId, "CutScene_ID");
    }
    return ok;
}

int CQVSModuleSave::SaveScripts(CResGFF* gff, CResStruct* top) {
    int ok = 1;
    // All script fields are attempted even if one fails, but the start movie below is written only
    // when every one of them succeeded.
    for (const auto& field : kScriptFields) {
        ok &= gff->WriteFieldCResRef(top, CResRef(m_rModule.m_sScripts[field.script]), field.label);
    }
    return ok && gff->WriteFieldCResRef(top, m_rModule.m_cStartMovie, "Mod_StartMovie");
}

int CQVSModuleSave::SaveAreaAndTokens(CResGFF* gff, CResStruct* top) {
    CResList list;
    CResStruct element;
    if (CQVReentrantServerStats* stats = ModuleSaveStallRecord()) {
        // Sets the total that SaveModuleInProgress later sends with its load bar event, so this
        // has to happen in the start step.
        stats->m_nTotal = 1;
    }
    // The area list gets exactly one element, for the module's single current area.
    int ok = gff->AddList(&list, top, "Mod_Area_list") && gff->AddListElement(&element, &list, 6) &&
             gff->WriteFieldCResRef(&element, m_rModule.m_cAreaName, "Area_Name") &&
             gff->WriteFieldDWORD(&element, static_cast<uint32_t>(m_rModule.m_oidArea), "ObjectId");
    ok = ok && gff->AddList(&list, top, "Mod_Tokens");
    if (ok && g_pTlkTable != nullptr) {
        for (const CTlkTableCustomToken& token : g_pTlkTable->m_lstCustomTokens) {
            // Reserved tokens are left out, and the bound itself is reserved: a token with an id
            // equal to CUSTOMTOKEN_RESERVED_END is skipped, while the next id up is saved.
            if (token.m_nId <= CTlkTable::CUSTOMTOKEN_RESERVED_END) {
                continue;
            }
            // After a failure the loop still walks the remaining tokens, but ok short-circuits
            // each one and nothing more is written.
            ok = ok && gff->AddListElement(&element, &list, 7) &&
                 gff->WriteFieldDWORD(&element, static_cast<uint32_t>(token.m_nId), "Mod_TokensNumber") &&
                 gff->WriteFieldCQelString(&element, token.m_sText, "Mod_TokensValue");
        }
    }
    return ok;
}

// Builds a separate GFF with its own root and writes it to the game in progress directly, not into
// the capsule. A missing hook leaves its list empty without failing. The file is written only if
// both lists succeeded.
int CQVSModuleSave::SaveModuleFAC() {
    CResGFF gff;
    CResStruct top;
    CResList list;
    if (!gff.CreateGFFFile(&top, "FAC ", "V2.0")) {
        return 0;
    }
    const CSaveGameServices& services = g_cSaveGameServices;
    CFactionManager* factions = m_rApp.m_pFactionManager;
    int ok = gff.AddList(&list, &top, "FactionList") &&
             (services.SaveFactions == nullptr || services.SaveFactions(factions, &gff, &list));
    ok = ok && gff.AddList(&list, &top, "RepList") &&
         (services.SaveReputations == nullptr || services.SaveReputations(factions, &gff, &list));
    return ok && gff.WriteGFFFile(CQelString("GAMEINPROGRESS:REPUTE"), kTypeFac);
}

// Returns 1 whenever a capsule is open, even if the GIT hook fails; that failure is kept in m_bOk
// and stops the final writes in SaveModuleFinish.
int CQVSModuleSave::SaveModuleInProgress() {
    if (m_pCapsule == nullptr) {
        return 0;
    }
    CQVSArea* area = m_rApp.GetAreaByGameObjectID(m_rModule.m_oidArea);
    if (area != nullptr && g_cSaveGameServices.SaveGIT != nullptr) {
        // The id list created in SaveModuleStart is handed over here and read again by
        // SavePlayers. No other step in between touches it, so if this call is skipped,
        // Mod_PlayerList comes out empty.
        m_bOk &= g_cSaveGameServices.SaveGIT(area, m_pCapsule, CQelString("tmpgit"), m_pPlayerIds);
    }
    if (CQVReentrantServerStats* stats = ModuleSaveStallRecord()) {
        stats->m_nProgress = 1;
        if (g_cQVSModuleServices.SendLoadBarUpdateStallEvent != nullptr) {
            g_cQVSModuleServices.SendLoadBarUpdateStallEvent(1, static_cast<uint32_t>(stats->m_nTotal));
        }
    }
    return 1;
}

// The return value says only that a save was open. Whether it succeeded is in m_bOk, which Discard
// leaves alone.
int CQVSModuleSave::SaveModuleFinish(const CQelString& alias, const CQelString& /*capsuleName*/) {
    if (m_pCapsule == nullptr) {
        return 0;
    }
    // The ARE resources are copied into the capsule only when the module is not a VQM file.
    if (!m_rModule.m_bIsVQMFile) {
        m_bOk &= SaveStatic(m_pCapsule, "ARE ", kTypeAre, 1);
    }
    m_bOk &= SaveModuleIFOFinish(m_pIFO, &m_cTop, m_pCapsule, alias, m_pPlayerIds);
    // The factions are replaced only once the capsule is written out, and
    // the capsule only once the factions are.
    m_bOk = m_bOk && SaveModuleFAC() && m_pCapsule->Finish();
    Discard();
    return 1;
}

// Copies every resource of one type that belongs to the loaded module into the capsule. Finding no
// resource manager, no module or no names counts as success, since there is then nothing to copy.
int CQVSModuleSave::SaveStatic(CERFFile* capsule, const char* fileType, uint16_t resourceType, int isGff) {
    if (g_pQelResMan == nullptr) {
        return 1;
    }
    CRes* module = g_pQelResMan->GetResObject(CResRef("Module"), kTypeIfo);
    CQelStringList* names = module != nullptr ? g_pQelResMan->GetResOfType(resourceType, module) : nullptr;
    // The module object is needed only to select the names, so the reference from GetResObject is
    // given back before the copying starts.
    if (module != nullptr) {
        g_pQelResMan->ReleaseResObject(module);
    }
    if (names == nullptr) {
        return 1;
    }
    int result = 1;
    for (int i = 0; i < names->GetCount(); ++i) {
        CResRef name(*names->GetString(i));
        CRes* res = g_pQelResMan->GetResObject(name, resourceType);
        // Records who owns res: an object made here is deleted at the end of the pass, while one
        // obtained from the manager is only released back to it.
        bool created = res == nullptr;
        if (created) {
            res = isGff ? new CResGFF(resourceType, fileType, name) : new CRes();
            // A CResGFF receives its name and type in its constructor; a plain CRes has to be tied
            // to them through SetResObject before Demand can load it.
            if (!isGff) {
                g_pQelResMan->SetResObject(name, resourceType, res);
            }
        }
        if (res->Demand() != nullptr) {
            // Copied byte for byte: the description is not changed by play.
            char text[17];
            name.CopyToString(text);
            result &= capsule->WriteResource(text, resourceType, res, 0, nullptr);
            res->Release();
        } else {
            // A resource that cannot be loaded fails the result, but the loop goes on with the
            // others. Release is not called here because Demand returned nothing to release.
            result = 0;
        }
        if (created) {
            delete res;
        } else {
            g_pQelResMan->ReleaseResObject(res);
        }
    }
    // The list returned by GetResOfType belongs to the caller.
    delete names;
    return result;
}

int CQVSModuleSave::SaveModuleIFOFinish(CResGFF* gff, CResStruct* top, CERFFile* capsule,
                                        const CQelString& alias, CQelArrayList<uint64_t>* ids) {
    // The players must go in before the IFO is written to the capsule, since anything added to the
    // structure afterwards would not be in the copy. If they fail, the IFO is not written at all.
    int ok = SavePlayers(gff, top, alias, ids);
    ok = ok && capsule->WriteResource("Module", kTypeIfo, gff, 1, nullptr);
    return ok;
}

// Writes one list element for each saved id that still has both a creature and a player. Ids
// lacking either are skipped without failing, and a null or empty id list gives an empty
// Mod_PlayerList and a result of 1.
int CQVSModuleSave::SavePlayers(CResGFF* gff, CResStruct* top, const CQelString& /*alias*/,
                                CQelArrayList<uint64_t>* ids) {
    CResList list;
    if (!gff->AddList(&list, top, "Mod_PlayerList")) {
        return 0;
    }
    const CSaveGameServices& services = g_cSaveGameServices;
    int ok = 1;
    for (int i = 0; ids != nullptr && i < ids->m_nCount && ok; ++i) {
        CQVSCreature* creature = m_rApp.GetCreatureByGameObjectID((*ids)[i]);
        if (creature == nullptr) {
            continue;
        }
        CQVSPlayer* player = m_rApp.GetClientObjectByObjectId(creature->m_idSelf);
        CServerPartySlot slot;
        // When no client controls this creature, the player is looked up through the creature in
        // party slot 0 instead. Only the player is replaced: the names, ObjectId and creature
        // fields below still come from the creature in the id list.
        if (player == nullptr && g_cServerQelAppServices.GetPartySlot != nullptr &&
            g_cServerQelAppServices.GetPartySlot(0, &slot) && slot.m_pServerCreature != nullptr) {
            player = m_rApp.GetClientObjectByObjectId(
                CServerQelAppInternal::ClientToServerObjectId(slot.m_pServerCreature->m_idSelf));
        }
        if (player == nullptr) {
            if (services.DumpToLog != nullptr) {
                services.DumpToLog(creature);
            }
            continue;
        }
        // Only a character that came from the server vault is stored there;
        // for any other the store does nothing, which is no failure.
        const int fromVault = player->m_nCharacterType == CQVSPlayer::CHARACTER_SERVER_VAULT ||
                              player->m_nCharacterType == CQVSPlayer::CHARACTER_PLAYER_FOLDER;
        // A store that returns 0 stops the save only for the two character types tested above; for
        // any other type the 0 is ignored and the element is written as usual.
        if (services.SaveServerCharacter != nullptr && !services.SaveServerCharacter(player) && fromVault) {
            ok = 0;
            break;
        }
        // Without the name hook both strings keep their default state and are still written, so
        // each element has the same set of fields.
        CQelLocString first, last;
        if (services.GetCreatureNames != nullptr) {
            services.GetCreatureNames(creature, &first, &last);
        }
        CResStruct element;
        ok = gff->AddListElement(&element, &list, kPlayerListStructId) &&
             gff->WriteFieldCQelString(&element, player->GetPlayerName(), "Mod_CommntyName") &&
             gff->WriteFieldBYTE(&element, IsPrimaryPlayer(m_rApp, player), "Mod_IsPrimaryPlr") &&
             gff->WriteFieldCQelLocString(&element, first, "Mod_FirstName") &&
             gff->WriteFieldCQelLocString(&element, last, "Mod_LastName") &&
             gff->WriteFieldDWORD(&element, static_cast<uint32_t>(creature->m_idSelf), "ObjectId") &&
             SaveCreatureFields(creature, gff, &element);
    }
    return ok;
}
