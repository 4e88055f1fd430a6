// The facade's pause, frame, module, player and lookup operations: each
// forwards to the implementation object.
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CServerQelApp.h"
#include "CGameObject.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCPlayer.h"

int CClientQelApp::GetPauseState(uint8_t bits) {
    return m_pcInternal->GetPauseState(bits);
}

int CClientQelApp::GetActivePauseState() {
    return m_pcInternal->GetActivePauseState();
}

void CClientQelApp::SetPauseState(uint8_t level, int on, CQelLinkedList<uint64_t>* list) {
    m_pcInternal->SetPauseState(level, on, list);
}

CWorldTimer* CClientQelApp::GetActiveTimer(uint64_t id) {
    return m_pcInternal->GetActiveTimer(id);
}

// Reads the stored pointer straight from the implementation, whereas GetActiveTimer asks the
// implementation to resolve an object id to a timer.
CWorldTimer* CClientQelApp::GetLevelOneTimer() {
    return m_pcInternal->m_pLevelOneTimer;
}

CWorldTimer* CClientQelApp::GetAnimationTimer() {
    return m_pcInternal->m_pAnimationTimer;
}

int CClientQelApp::IsOnExclusionList(uint64_t id) {
    return m_pcInternal->IsOnExclusionList(id);
}

void CClientQelApp::AddToPauseExclusionList(uint64_t id) {
    m_pcInternal->AddToPauseExclusionList(id);
}

void CClientQelApp::ClearPauseExclusionList() {
    m_pcInternal->ClearPauseExclusionList();
}

int CClientQelApp::GetPausedByCombat() {
    return m_pcInternal->GetPausedByCombat();
}

void CClientQelApp::SetPausedByCombat(int on, uint8_t reason, int force) {
    m_pcInternal->SetPausedByCombat(on, reason, force);
}

void CClientQelApp::SetAutoPaused(int on, uint8_t reason) {
    m_pcInternal->SetAutoPaused(on, reason);
}

int CClientQelApp::GetAutoPaused() {
    return m_pcInternal->GetAutoPaused();
}

void CClientQelApp::DelayNextEnemyAutoPause() {
    m_pcInternal->DelayNextEnemyAutoPause();
}

int CClientQelApp::GetTogglePauseAtEndOfFrame() {
    return m_pcInternal->GetTogglePauseAtEndOfFrame();
}

int CClientQelApp::GetSoundPausedByCombat() {
    return m_pcInternal->m_bSoundPausedByCombat;
}

// The implementation's stall takes the facade as an argument, so this object passes itself along.
void CClientQelApp::StallServerCode() {
    m_pcInternal->StallServerCode(this);
}

void CClientQelApp::SetGameSpeed(float speed) {
    m_pcInternal->SetGameSpeed(speed);
}

// Only stores the flag. SetGameSpeed, by contrast, runs implementation code with the new speed.
void CClientQelApp::SetGuiGameSlow(int on) {
    m_pcInternal->m_bSlowGame = on;
}

void CClientQelApp::SetAreaNotReadyToDisplay(int on) {
    m_pcInternal->m_bAreaNotReady = on;
}

int CClientQelApp::GetAreaNotReadyToDisplay() {
    return m_pcInternal->m_bAreaNotReady;
}

// Records the request and does nothing else here. All three values are overwritten on each call,
// so a call that turns the flag off also replaces the delay and the death message choice.
void CClientQelApp::SetEndGamePending(int on, float delay, int showDeathMessage) {
    m_pcInternal->m_bEndGamePending = on;
    m_pcInternal->m_fEndGameDelay = delay;
    m_pcInternal->m_bShowDeathMessage = showDeathMessage;
}

CQVCModule* CClientQelApp::GetModule() {
    return m_pcInternal->m_pModule;
}

// The camera belongs to the module, so the module is tested first. Null means either that no
// module is loaded or that the module has no camera yet.
COzmObject* CClientQelApp::GetModuleCamera() {
    return m_pcInternal->m_pModule != nullptr ? m_pcInternal->m_pModule->m_pCamera : nullptr;
}

CQVCModule* CClientQelApp::CreateModule() {
    return m_pcInternal->CreateModule();
}

void CClientQelApp::UnloadModule() {
    m_pcInternal->UnloadModule();
}

void CClientQelApp::CleanUpModuleServices() {
    m_pcInternal->CleanUpModuleServices();
}

int CClientQelApp::StartNewGame(const CQelString& module) {
    return m_pcInternal->StartNewGame(module);
}

int CClientQelApp::SetPlayerCreature(uint64_t id) {
    return m_pcInternal->SetPlayerCreature(id);
}

uint64_t CClientQelApp::GetPlayerCreatureId() {
    return m_pcInternal->m_oidPlayerCreature;
}

CQVCCreature* CClientQelApp::GetPlayerCreature() {
    return m_pcInternal->GetPlayerCreature();
}

// Goes to the server application instead of the implementation object. The id passed in is a
// client id and must be translated by ClientToServerObjectId before the server can use it. Returns
// 0 when there is no server application.
int CClientQelApp::CreatureAcquireItem(uint64_t id, const CQelString& templateName) {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr ? server->CreatureAcquireItem(server->ClientToServerObjectId(id), templateName) : 0;
}

int CClientQelApp::IsPlayerCreature(CQVCCreature* creature) {
    return m_pcInternal->IsPlayerCreature(creature);
}

void CClientQelApp::ClearCachedCreatures(CQVCCreature* creature) {
    m_pcInternal->ClearCachedCreatures(creature);
}

CQVCPlayer* CClientQelApp::GetPlayerByPlayerID(uint32_t playerId) {
    return m_pcInternal->GetPlayerByPlayerID(playerId);
}

CQVCPlayer* CClientQelApp::GetPlayerByGameObjectID(uint64_t id) {
    return m_pcInternal->GetPlayerByGameObjectID(id);
}

// The implementation takes a second argument that callers of the facade can't choose; it is fixed
// at 0 here.
int CClientQelApp::AddPlayer(CQVCPlayer* player) {
    return m_pcInternal->AddPlayer(player, 0);
}

// The request goes out through the message object. A return of 0 can mean that there is no message
// object, in which case nothing was sent.
int CClientQelApp::SendSaveGameRequest(uint32_t number, const CQelString& first, const CQelString& second) {
    CQVCMessage* message = m_pcInternal->m_pQVCMessage;
    return message != nullptr ? message->SendPlayerToServerModule_SaveGame(number, first, second) : 0;
}

// Follows the same path and null rule as SendSaveGameRequest, with the load message instead.
int CClientQelApp::SendLoadGameRequest(uint32_t number, const CQelString& first, const CQelString& second) {
    CQVCMessage* message = m_pcInternal->m_pQVCMessage;
    return message != nullptr ? message->SendPlayerToServerModule_LoadGame(number, first, second) : 0;
}

void CClientQelApp::SetCanSendDialog(int on) {
    m_pcInternal->SetCanSendDialog(on);
}

int CClientQelApp::GetCanSendDialog() {
    return m_pcInternal->m_bCanSendDialog;
}

void CClientQelApp::ServerModeChange(uint8_t mode) {
    m_pcInternal->m_nServerMode = mode;
}

// Stores the name and raises the flag that GetPlayerCharacterSet reports. The flag stays up until
// GetPlayerCharacterName is called.
void CClientQelApp::SetPlayerCharacterName(const CQelString& name) {
    m_pcInternal->m_sPlayerCharacterName = name;
    m_pcInternal->m_bPlayerCharacterSet = 1;
}

// Reading the name also consumes it: the flag drops while the text stays. A caller that needs to
// know whether a name was set must ask GetPlayerCharacterSet first, because after this call it
// answers 0 until the next SetPlayerCharacterName.
CQelString CClientQelApp::GetPlayerCharacterName() {
    m_pcInternal->m_bPlayerCharacterSet = 0;
    return m_pcInternal->m_sPlayerCharacterName;
}

int CClientQelApp::GetPlayerCharacterSet() {
    return m_pcInternal->m_bPlayerCharacterSet;
}

int CClientQelApp::GetLoadFromIFO() {
    return m_pcInternal->m_bLoadFromIFO;
}

void CClientQelApp::SetLoadFromIFO(int on) {
    m_pcInternal->m_bLoadFromIFO = on;
}

void CClientQelApp::SetInStartNewModule(int on) {
    m_pcInternal->m_bInStartNewModule = on;
}

// Keeps a private copy of the bytes, so the caller may release its buffer afterwards.
void CClientQelApp::SetCharacterFile(uint32_t length, const uint8_t* bytes, int flag) {
    CClientQelAppInternal& in = *m_pcInternal;
    // Cleared before the null test, so that a call with null bytes leaves none of the previous
    // file's content behind.
    in.m_lstCharacterFile.clear();
    if (bytes != nullptr) {
        in.m_lstCharacterFile.assign(bytes, bytes + length);
        // A zero byte follows the data and isn't counted in the stored length: 3 bytes in give a
        // 4-byte buffer and a length of 3. Code that takes the size from the buffer itself would
        // read one byte too many.
        in.m_lstCharacterFile.push_back(0);
    }
    in.m_nCharacterFileLength = length;
    in.m_nCharacterFileFlag = flag;
}

int CClientQelApp::GetInStartNewModule() {
    return m_pcInternal->m_bInStartNewModule;
}

// Hands out the address of the implementation's own list, not a copy. Changes made through it
// affect the client directly, and the pointer must not outlive the implementation object.
CQelLinkedList<CQVCPlayer>* CClientQelApp::GetPlayerList() {
    return &m_pcInternal->m_lPlayers;
}

void CClientQelApp::EmptyHitcheckIgnoreList() {
    m_pcInternal->m_aHitcheckIgnoreList.SetSize(0);
}

void CClientQelApp::EndLoadBar() {}

void CClientQelApp::SetStallError(int32_t error) {
    m_pcInternal->m_nStallError = error;
}

namespace {

// Object types of the client object table.
enum : uint8_t {
    // These values are passed to GetTypedObject as the wanted type, so they must stay equal to the
    // type numbers the client's objects carry.
    kArea = 4,
    kCreature = 5,
    kItem = 6,
    kTrigger = 7,
    kProjectile = 8,
    kPlaceable = 9,
    kDoor = 10,
    kAreaOfEffect = 11,
    kSoundObject = 16,
};

// The object of the id when it has the type and is of the class the
// conversion gives; null.
template <typename T>
T* TypedObject(CClientQelAppInternal* app, uint64_t id, uint8_t type, T* (CGameObject::*as)()) {
    // The lookup gets both id and type, and its result may be null, so it has to be tested before
    // the member call below.
    CGameObject* object = app->GetTypedObject(id, type);
    // The conversion arrives as a pointer to member and is called on the found object. T is
    // deduced from it, so &CGameObject::AsQVCItem makes the result a CQVCItem pointer without a
    // cast.
    return object != nullptr ? (object->*as)() : nullptr;
}

}  // namespace

// The type constant and the conversion have to name the same kind of object. The compiler checks
// the conversion against the return type but can't check the constant, so take care when copying
// one of these lookups for a new type.
CQVCItem* CClientQelApp::GetItemByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kItem, &CGameObject::AsQVCItem);
}

CQVCCreature* CClientQelApp::GetCreatureByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kCreature, &CGameObject::AsQVCCreature);
}

CQVCArea* CClientQelApp::GetAreaByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kArea, &CGameObject::AsQVCArea);
}

CQVCTrigger* CClientQelApp::GetTriggerByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kTrigger, &CGameObject::AsQVCTrigger);
}

CQVCProjectile* CClientQelApp::GetProjectileByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kProjectile, &CGameObject::AsQVCProjectile);
}

CQVCPlaceable* CClientQelApp::GetPlaceableByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kPlaceable, &CGameObject::AsQVCPlaceable);
}

CQVCDoor* CClientQelApp::GetDoorByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kDoor, &CGameObject::AsQVCDoor);
}

CQVCAreaOfEffectObject* CClientQelApp::GetAreaOfEffectByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kAreaOfEffect, &CGameObject::AsQVCAreaOfEffectObject);
}

CQVCSoundObject* CClientQelApp::GetSoundObjectByGameObjectID(uint64_t id) {
    return TypedObject(m_pcInternal, id, kSoundObject, &CGameObject::AsQVCSoundObject);
}

// The name is returned through out; the int is the implementation's own result, passed on
// unchanged.
int CClientQelApp::GetObjectName(uint64_t id, CQelString& out) {
    return m_pcInternal->GetObjectName(id, out);
}
