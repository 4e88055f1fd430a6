/*
 * Passes the server's public calls on to one internal object, which holds the state and is created
 * and deleted with this one. Saving and loading go to CServerQelAppSave instead, which is given
 * that same internal object. A few calls do some work here: height and room queries pick the
 * current area, the difficulty query picks its level, and the position and clear-actions calls
 * look up a creature and change it. The getters and setters near the end read and write the
 * internal object's fields directly, without checks or side effects of their own.
 */
#include "CServerQelApp.h"

#include "CQVSCombatRound.h"

#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSObjectActionHandlers.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppSave.h"
#include "CServerQelAppServices.h"

// The internal object is handed this pointer before m_pcInternal is set. Its constructor must
// therefore not call back into the forwarding methods, which would go through an unset pointer.
CServerQelApp::CServerQelApp() : m_pcInternal(new CServerQelAppInternal(this)) {}

// The sole owner deletes it; the class cannot be copied, so no second object can hold the same
// pointer by copying. Pointers into the internal object end here too.
CServerQelApp::~CServerQelApp() {
    delete m_pcInternal;
}

void CServerQelApp::StartServices() {
    m_pcInternal->StartServices();
}

int CServerQelApp::Initialize() {
    return m_pcInternal->Initialize();
}

int CServerQelApp::MainLoop() {
    // The frame may end by destroying this server: nothing follows it here.
    return m_pcInternal->MainLoop();
}

// The internal object itself stays allocated after this call and after StopServices; the
// destructor deletes it.
void CServerQelApp::Uninitialize() {
    m_pcInternal->Uninitialize();
}

void CServerQelApp::StopServices() {
    m_pcInternal->StopServices();
}

// The bits form a mask, so 3 asks about time stop and pause in one call.
int CServerQelApp::GetPauseState(unsigned char bits) {
    return m_pcInternal->GetPauseState(bits);
}

void CServerQelApp::SetPauseState(unsigned char bits, int on) {
    m_pcInternal->SetPauseState(bits, on);
}

int CServerQelApp::GetActivePauseState() {
    return m_pcInternal->GetActivePauseState();
}

void CServerQelApp::TogglePauseState(unsigned char bits) {
    m_pcInternal->TogglePauseState(bits);
}

void CServerQelApp::AddToExclusionList(uint64_t id, unsigned char bits) {
    m_pcInternal->AddToExclusionList(id, bits);
}

void CServerQelApp::RemoveFromExclusionList(uint64_t id, unsigned char bits) {
    m_pcInternal->RemoveFromExclusionList(id, bits);
}

CQelLinkedList<uint64_t>* CServerQelApp::GetActiveExclusionList() {
    return m_pcInternal->GetActiveExclusionList();
}

CWorldTimer* CServerQelApp::GetActiveTimer(uint64_t id) {
    return m_pcInternal->GetActiveTimer(id);
}

// The save code works on the internal object itself, passed by reference, so whatever it arms or
// changes there is seen by the later frames of this server.
int CServerQelApp::SaveGame(uint32_t number, const CQelString& name, CQVSPlayer* player, int flag) {
    return CServerQelAppSave::SaveGame(*m_pcInternal, number, name, player, flag);
}

int CServerQelApp::LoadGame(uint32_t number, const CQelString& saveName, const CQelString& module,
                            CQVSPlayer* player) {
    return CServerQelAppSave::LoadGame(*m_pcInternal, number, saveName, module, player);
}

// Players join and leave with the players' own operations.
void CServerQelApp::PlayerListChange(uint32_t playerId, int change, int flag) {
    m_pcInternal->PlayerListChange(playerId, change, flag);
}

uint32_t CServerQelApp::GetApplicationId() {
    // The id comes from outside the server through the services table; 0 stands for an entry that
    // has not been filled in.
    return g_cServerQelAppServices.GetApplicationId != nullptr ? g_cServerQelAppServices.GetApplicationId()
                                                               : 0;
}

CGameObject* CServerQelApp::GetGameObject(uint64_t id) {
    return m_pcInternal->GetGameObject(id);
}

CQVSArea* CServerQelApp::GetAreaByGameObjectID(uint64_t id) {
    return m_pcInternal->GetAreaByGameObjectID(id);
}

CQVSCreature* CServerQelApp::GetCreatureByGameObjectID(uint64_t id) {
    return m_pcInternal->GetCreatureByGameObjectID(id);
}

CQVSItem* CServerQelApp::GetItemByGameObjectID(uint64_t id) {
    return m_pcInternal->GetItemByGameObjectID(id);
}

CQVSTrigger* CServerQelApp::GetTriggerByGameObjectID(uint64_t id) {
    return m_pcInternal->GetTriggerByGameObjectID(id);
}

CQVSPlaceable* CServerQelApp::GetPlaceableByGameObjectID(uint64_t id) {
    return m_pcInternal->GetPlaceableByGameObjectID(id);
}

CQVSDoor* CServerQelApp::GetDoorByGameObjectID(uint64_t id) {
    return m_pcInternal->GetDoorByGameObjectID(id);
}

CQVSAreaOfEffectObject* CServerQelApp::GetAreaOfEffectByGameObjectID(uint64_t id) {
    return m_pcInternal->GetAreaOfEffectByGameObjectID(id);
}

CQVSWaypoint* CServerQelApp::GetWaypointByGameObjectID(uint64_t id) {
    return m_pcInternal->GetWaypointByGameObjectID(id);
}

CQVSEncounter* CServerQelApp::GetEncounterByGameObjectID(uint64_t id) {
    return m_pcInternal->GetEncounterByGameObjectID(id);
}

CQVSStore* CServerQelApp::GetStoreByGameObjectID(uint64_t id) {
    return m_pcInternal->GetStoreByGameObjectID(id);
}

CQVSSoundObject* CServerQelApp::GetSoundObjectByGameObjectID(uint64_t id) {
    return m_pcInternal->GetSoundObjectByGameObjectID(id);
}

void CServerQelApp::ClearAreaCache() {
    m_pcInternal->ClearAreaCache();
}

CQVSModule* CServerQelApp::GetModule() {
    return m_pcInternal->GetModule();
}

void CServerQelApp::ClearLastModuleFound() {
    m_pcInternal->ClearLastModuleFound();
}

CQelString CServerQelApp::GetModuleName() {
    return m_pcInternal->GetModuleName();
}

int CServerQelApp::GetModuleLanguage() {
    return m_pcInternal->GetModuleLanguage();
}

CQVSPlayer* CServerQelApp::GetClientObjectByObjectId(uint64_t id) {
    return m_pcInternal->GetClientObjectByObjectId(id);
}

void* CServerQelApp::GetClientObjectByPlayerId(uint32_t playerId, int selector) {
    return m_pcInternal->GetClientObjectByPlayerId(playerId, selector);
}

int CServerQelApp::GetPlayerLanguage(uint32_t playerId) {
    return m_pcInternal->GetPlayerLanguage(playerId);
}

uint64_t CServerQelApp::GetFirstPCObject() {
    return m_pcInternal->GetFirstPCObject();
}

uint64_t CServerQelApp::GetPlayerCreatureId() {
    return m_pcInternal->GetPlayerCreatureId();
}

uint64_t CServerQelApp::ClientToServerObjectId(uint64_t id) {
    return m_pcInternal->ClientToServerObjectId(id);
}

int CServerQelApp::GetFactionOfObject(uint64_t id, int32_t* faction) {
    return m_pcInternal->GetFactionOfObject(id, faction);
}

int CServerQelApp::IsActionsPending(uint64_t id) {
    return m_pcInternal->IsActionsPending(id);
}

int CServerQelApp::ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId, int flag,
                                       Vector* out) {
    return m_pcInternal->ComputeSafeLocation(position, radius, creatureId, flag, out);
}

float CServerQelApp::ComputeHeight(const CQelString&, const Vector& point, int flag) {
    // The area is looked up anew on each call, so the answer follows the current area even when
    // the caller names another one.
    CQVSArea* area = m_pcInternal->GetCurrentArea();
    return area != nullptr ? area->ComputeHeight(point, flag) : 0.0f;
}

int CServerQelApp::GetRoomIndex(const CQelString&, const Vector& point, int flag) {
    CQVSArea* area = m_pcInternal->GetCurrentArea();
    // Without an area the answer is -1 rather than the 0 used for a missing height, so callers
    // must test for a negative index before using it.
    return area != nullptr ? area->GetRoomIndex(point, flag) : -1;
}

int CServerQelApp::GetDifficultyOption(int option) {
    CServerInfo* info = m_pcInternal->m_pServerInfo;
    // The server info is required even when the level will come from the services table, so a null
    // info gives 0 in both cases.
    if (g_pRules == nullptr || info == nullptr) {
        return 0;
    }
    // The level from the services table wins when that entry is filled; the level stored in the
    // server info is only the fallback. It is chosen on each call, so a changed level takes effect
    // at the next query.
    const int level = g_cServerQelAppServices.GetDifficultyLevel != nullptr
                          ? g_cServerQelAppServices.GetDifficultyLevel()
                          : info->m_nDifficultyLevel;
    return g_pRules->GetDifficultyOption(option, level);
}

void CServerQelApp::UpDatePlayerPosition(uint64_t clientId, const Vector& position, const Vector& orientation) {
    // The caller passes a client id, which has to be turned into the server's id before the
    // lookup. Most other calls here, such as ClearAllActions, take the server id as it is, so the
    // two kinds must not be mixed.
    CQVSCreature* creature =
        m_pcInternal->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(clientId));
    if (creature != nullptr) {
        creature->SetPosition(position, 1, 1, 0);
        creature->SetOrientation(orientation);
    }
}

// Works in stages: the creature's own queue, then the combat round's queue, then each remembered
// target. Clearing the queues alone would leave target ids behind that still point at whatever the
// removed actions were aimed at.
void CServerQelApp::ClearAllActions(uint64_t id) {
    CQVSCreature* creature = m_pcInternal->GetCreatureByGameObjectID(id);
    if (creature == nullptr) {
        return;
    }
    creature->ClearAllActions(1);
    // Looks the creature up again by id, since that method can also be called alone, and leaves
    // the round's queue as it was when its table entry is not filled. The targets below are
    // cleared either way.
    ClearAllQueuedCombatActions(id);
    // A creature may have no combat round; the remaining targets belong to the creature itself and
    // are cleared regardless.
    if (creature->m_pcCombatRound != nullptr) {
        creature->m_pcCombatRound->m_oidRoundTarget = CGameObject::INVALID_OBJECT_ID;
    }
    creature->SetAttemptedAttackTarget(CGameObject::INVALID_OBJECT_ID);
    // The attack and power targets its cleared actions were aimed at.
    creature->m_oidAttackTarget = CGameObject::INVALID_OBJECT_ID;
    creature->m_oidAttemptedSpellTarget = CGameObject::INVALID_OBJECT_ID;
    creature->m_oidSpellTarget = CGameObject::INVALID_OBJECT_ID;
}

void CServerQelApp::ClearAllQueuedCombatActions(uint64_t id) {
    CQVSCreature* creature = m_pcInternal->GetCreatureByGameObjectID(id);
    const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
    // Both the creature and the table entry can be null. The round's actions are cleared through
    // the action handlers' table, so until that entry is installed this call does nothing.
    if (creature != nullptr && calls.ClearCombatRoundActions != nullptr) {
        calls.ClearCombatRoundActions(creature);
    }
}

uint64_t CServerQelApp::GetSystemTimeAsDWORD64() {
    return m_pcInternal->GetSystemTimeAsDWORD64();
}

void CServerQelApp::UpdateClientGameObjects(int updateNow) {
    m_pcInternal->UpdateClientGameObjects(updateNow);
}

void CServerQelApp::Shutdown(int graceful, int collect) {
    m_pcInternal->Shutdown(graceful, collect);
}

int CServerQelApp::HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) {
    return m_pcInternal->HandleMessage(playerId, frame, size, flag);
}

int CServerQelApp::ContinueMessageProcessing() {
    return m_pcInternal->ContinueMessageProcessing();
}

CQelLocString* CServerQelApp::GetModuleDescription() {
    return m_pcInternal->GetModuleDescription();
}

// Can be null: GetDifficultyOption tests the same pointer before using it. The caller gets the
// server's own object, not a copy, and must not delete it.
CServerInfo* CServerQelApp::GetServerInfo() {
    return m_pcInternal->m_pServerInfo;
}

CServerAIMaster* CServerQelApp::GetServerAIMaster() {
    return m_pcInternal->m_pServerAIMaster;
}

CQVSMessage* CServerQelApp::GetQVSMessage() {
    return m_pcInternal->m_pQVSMessage;
}

CGameObjectArray* CServerQelApp::GetObjectArray() {
    return m_pcInternal->m_pGameObjectArray;
}

// This and the next two getters each return one fixed timer whatever the pause state;
// GetActiveTimer is the call that takes an object id.
CWorldTimer* CServerQelApp::GetWorldTimer() {
    return m_pcInternal->m_pWorldTimer;
}

CWorldTimer* CServerQelApp::GetTimestopTimer() {
    return m_pcInternal->m_pTimestopTimer;
}

CWorldTimer* CServerQelApp::GetPauseTimer() {
    return m_pcInternal->m_pPauseTimer;
}

CFactionManager* CServerQelApp::GetFactionManager() {
    return m_pcInternal->m_pFactionManager;
}

CNetLayer* CServerQelApp::GetNetLayer() {
    return m_pcInternal->m_pNetLayer;
}

// The table is a member of the internal object, so the address is never null while the server
// exists. It is no longer valid once the server is destroyed, so do not keep it across games.
CQVGlobalVariableTable* CServerQelApp::GetGlobalVariableTable() {
    return &m_pcInternal->m_cGlobalVariableTable;
}

// Also the address of a member, with the same lifetime as the global variable table.
CQVPartyTable* CServerQelApp::GetPartyTable() {
    return &m_pcInternal->m_cPartyTable;
}

int CServerQelApp::GetServerMode() {
    return m_pcInternal->m_nServerMode;
}

int CServerQelApp::GetDebugMode() {
    return m_pcInternal->m_nDebugMode;
}

int CServerQelApp::GetMoveToModulePending() {
    return m_pcInternal->m_bMoveToModulePending;
}

// Returned by value, so the caller's string does not depend on the server living on.
CQelString CServerQelApp::GetMoveToModuleStartWaypoint() {
    return m_pcInternal->m_sMoveToModuleStartWaypoint;
}

int CServerQelApp::GetLoadingModule() {
    return m_pcInternal->m_bLoadingModule;
}

int CServerQelApp::GetAutoSavePending() {
    return m_pcInternal->m_bAutoSavePending;
}

int CServerQelApp::GetLoadFromSaveGame() {
    return m_pcInternal->m_bLoadFromSaveGame;
}

int CServerQelApp::GetButtonMashCheck() {
    return m_pcInternal->m_nButtonMashCheck;
}

CQelString CServerQelApp::GetLastConversation() {
    return m_pcInternal->m_sLastConversation;
}

int CServerQelApp::GetActionConversation() {
    return m_pcInternal->m_bActionConversation;
}

uint32_t CServerQelApp::GetMoveToPausedCalendarDay() {
    return m_pcInternal->m_nMoveToPausedCalendarDay;
}

uint32_t CServerQelApp::GetMoveToPausedTimeOfDay() {
    return m_pcInternal->m_nMoveToPausedTimeOfDay;
}

void CServerQelApp::SetDebugMode(int mode) {
    m_pcInternal->m_nDebugMode = mode;
}

// Stores only the flag. The module name and the start waypoint have setters of their own, and
// clearing the flag leaves both strings in place, so a later request has to set them again or it
// inherits the old ones.
void CServerQelApp::SetMoveToModulePending(int pending) {
    m_pcInternal->m_bMoveToModulePending = pending;
}

// This class has no getter for the name; code that needs it reads the field on the internal
// object.
void CServerQelApp::SetMoveToModuleString(const CQelString& name) {
    m_pcInternal->m_sMoveToModuleName = name;
}

void CServerQelApp::SetMoveToModuleStartWaypoint(const CQelString& tag) {
    m_pcInternal->m_sMoveToModuleStartWaypoint = tag;
}

void CServerQelApp::SetExportAllCharactersPending(int pending) {
    m_pcInternal->m_bExportAllCharactersPending = pending;
}

void CServerQelApp::SetLoadingModule(int loading) {
    m_pcInternal->m_bLoadingModule = loading;
}

// The value is kept as given, not reduced to 0 or 1, and the getter returns it unchanged. Callers
// should therefore test for non-zero rather than compare with 1; the other flags here work the
// same way.
void CServerQelApp::SetAutoSavePending(int pending) {
    m_pcInternal->m_bAutoSavePending = pending;
}

void CServerQelApp::SetLoadFromSaveGame(int fromSave) {
    m_pcInternal->m_bLoadFromSaveGame = fromSave;
}

void CServerQelApp::SetButtonMashCheck(int value) {
    m_pcInternal->m_nButtonMashCheck = value;
}

// Separate from the flag SetLoadingModule writes; setting one does not change the other.
void CServerQelApp::SetDoingStartNewModule(int doing) {
    m_pcInternal->m_bDoingStartNewModule = doing;
}

void CServerQelApp::SetLastConversation(const CQelString& name) {
    m_pcInternal->m_sLastConversation = name;
}

void CServerQelApp::SetActionConversation(int on) {
    m_pcInternal->m_bActionConversation = on;
}

void CServerQelApp::SetIgnoreConversationStartRange(int on) {
    m_pcInternal->m_bIgnoreConversationStartRange = on;
}

// Day and time of day are two independent fields. Setting one leaves the other at its earlier
// value, so a full moment needs both calls.
void CServerQelApp::SetMoveToPausedCalendarDay(uint32_t day) {
    m_pcInternal->m_nMoveToPausedCalendarDay = day;
}

void CServerQelApp::SetMoveToPausedTimeOfDay(uint32_t time) {
    m_pcInternal->m_nMoveToPausedTimeOfDay = time;
}

// Only stores the name and starts no save; SaveGame takes a name as an argument of its own.
void CServerQelApp::SetSaveGameName(const CQelString& name) {
    m_pcInternal->m_sSaveGameName = name;
}
