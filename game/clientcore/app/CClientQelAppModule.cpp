// The client module's life, the start of a new game on the in-process
// server, the return to the main menu, the player's creature and the
// players' records, and the typed lookups of client objects by id.
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "C2DA.h"
#include "CNetLayer.h"
#include "CQVCArea.h"
#include "CQVCAreaServices.h"
#include "CQVCCreature.h"
#include "CQVCJournal.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCPlaceable.h"
#include "CQVCPlayer.h"
#include "CQVParty.h"
#include "CQVPlayerControl.h"
#include "CQVReentrantServerStats.h"
#include "CQelInput.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"
#include "QelNames.h"
#include "STR_RES.h"

namespace {

// This id has bit 31 clear, so marking it as a client id would turn it into 0xFF000000 and every
// comparison with "no object" would fail. ServerToClientObjectId therefore passes it through
// unchanged.
constexpr uint64_t kModuleNoObject = 0x7F000000;
constexpr uint32_t kNoTriggerName = 1421;
// Object types of the client object table.
enum : uint8_t {
    kTypeArea = 4,
    kTypeCreature = 5,
    kTypeItem = 6,
    kTypeTrigger = 7,
    kTypePlaceable = 9,
    kTypeDoor = 10,
};

// A missing table and a failed fetch both give an empty string, so callers can test the text
// alone.
CQelString TalkText(uint32_t stringRef) {
    STR_RES entry;
    if (g_pTlkTable == nullptr || !g_pTlkTable->Fetch(stringRef, entry, 0))
        return CQelString();
    return CQelString(entry.szText);
}

// The talk-table text the "Placeables" row names in its "StrRef" column.
CQelString PlaceableAppearanceName(int row) {
    // The table is a local built and loaded on each call, and a failed load or an unreadable cell
    // ends in an empty name.
    C2DA table(CResRef("placeables"));
    int stringRef = 0;
    if (!table.Load2DArray() || !table.GetINTEntry(row, CQelString("StrRef"), &stringRef))
        return CQelString();
    return TalkText(static_cast<uint32_t>(stringRef));
}

bool Empty(const CQelString& text) {
    return text.CStr()[0] == '\0';
}

}  // namespace

// Client ids are server ids with bit 31 set: 0x12 becomes 0x80000012. An id that already has the
// bit is unchanged, so converting twice does no harm.
uint64_t ServerToClientObjectId(uint64_t id) {
    return id == kModuleNoObject ? id : (id | 0x80000000u);
}

// Null means either that the hook is not installed or that the hook returned no server; callers
// have to test the result before using it.
CServerQelApp* CClientQelAppInternal::Server() {
    return g_cClientShellServices.GetServer != nullptr ? g_cClientShellServices.GetServer() : nullptr;
}

CQVReentrantServerStats* CClientQelAppInternal::StallRecord() {
    return g_cClientShellServices.GetReentrantServerStats != nullptr ? g_cClientShellServices.GetReentrantServerStats()
                                                                     : nullptr;
}

CQVCModule* CClientQelAppInternal::CreateModule() {
    // A module made while another is current replaces it.
    delete m_pModule;
    // The app owns the module and the caller only borrows the pointer, which dies with the next
    // CreateModule or UnloadModule.
    m_pModule = new CQVCModule();
    return m_pModule;
}

// The player, party, pause and auto-pause state is reset on every call, but the object table and
// the journals only when a module was loaded. A second call in a row therefore does not rebuild
// the table.
void CClientQelAppInternal::UnloadModule() {
    if (g_cQVCAreaServices.SetClearColor != nullptr)
        g_cQVCAreaServices.SetClearColor("0 0 0");
    m_oidPlayerCreature = kModuleNoObject;
    if (m_pParty != nullptr)
        m_pParty->ClearParty();
    if (m_pPlayerControl != nullptr)
        m_pPlayerControl->Initialize();
    SetPausedByCombat(0, 0, 0);
    SetPauseState(2, 0, nullptr);
    SetPauseState(1, 0, nullptr);
    ClearPauseExclusionList();
    if (m_pModule != nullptr) {
        delete m_pModule;
        // Nulled at once, so that code reached from the clean-up below finds no module instead of
        // a deleted one.
        m_pModule = nullptr;
        if (g_cClientShellServices.RemovePlayerFromClientObjectTables != nullptr)
            g_cClientShellServices.RemovePlayerFromClientObjectTables(0);
        delete m_pGameObjectArray;
        // The table stays null while the services are cleaned up. GetTypedObject and GetObjectName
        // test for that, so a lookup made meanwhile fails without touching freed memory.
        m_pGameObjectArray = nullptr;
        CleanUpModuleServices();
        // A new table replaces the old one, so ids from the module just left no longer resolve and
        // the next module has a table to fill.
        m_pGameObjectArray = new CGameObjectArray(1);
        m_bAreaNotReady = 1;
        // The mini-game that took the player creature out of its scene
        // went with the module.
        m_oidDetachedPlayerCreature = kModuleNoObject;
    }
    m_fEnemyAutoPauseDelay = 0.0f;
    m_fPendingAutoPauseCountdown = 0.0f;
    m_fEnemySightedHold = 0.0f;
    m_fMineSightedHold = 0.0f;
    m_nPendingAutoPauseReason = kNoPendingReason;
    // Clears only the lowest bit and keeps the others: a value of 3 becomes 2.
    m_nAutoPaused &= static_cast<uint8_t>(~1u);
    m_bCombatMode = 0;
    m_bEnemySighted = 0;
    m_bMineSighted = 0;
}

// The journals and the in-game GUI are emptied or shut down but not deleted here, so their
// pointers remain for the next module.
void CClientQelAppInternal::CleanUpModuleServices() {
    if (m_pWorldJournal != nullptr)
        m_pWorldJournal->DeleteAllEntries();
    if (m_pQuestJournal != nullptr)
        m_pQuestJournal->ClearAll();
    if (m_pInGameGui != nullptr)
        m_pInGameGui->ShutDown();
}

void CClientQelAppInternal::LeaveGameInPlay() {
    // The client's area goes first: the server's module closes its files,
    // and the area's models and textures come from them.
    if (m_pModule != nullptr) {
        if (CQVCArea* area = m_pModule->m_pArea) {
            // The table entry is removed while the area still exists, because UnloadArea is called
            // through the same pointer right after.
            if (m_pGameObjectArray != nullptr)
                m_pGameObjectArray->DeleteObject(area->m_idSelf, area);
            area->UnloadArea();
        }
        UnloadModule();
    }
    // The server is destroyed even when no client module was loaded, and always after the client
    // side has been released.
    if (g_cClientShellServices.DestroyServer != nullptr)
        g_cClientShellServices.DestroyServer();
}

// The game is torn down before the menu is displayed, so the menu never comes up over a module
// that is still loaded. The sound mode is reset before the menu music starts.
void CClientQelAppInternal::ShutDownToMainMenu(CClientQelApp* facade) {
    LeaveGameInPlay();
    facade->DisplayMainMenu(0);
    m_nSoundMode = 0;
    if (g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(0, 0);
    m_bStartMenuMusicOnMovieEnd = 1;
    StartMenuMusic(0, CQelSound::CMAX_VOLUME, 2);
}

// The first call creates the player control; later calls point the existing one at the new
// creature and camera. The id is stored even when there is no party, in which case the result is
// 0.
int CClientQelAppInternal::SetPlayerCreature(uint64_t id) {
    m_oidPlayerCreature = id;
    // Null when no module is loaded, and handed on to the control as it is.
    COzmCamera* camera = m_pModule != nullptr ? m_pModule->Camera() : nullptr;
    if (m_pPlayerControl == nullptr) {
        m_pPlayerControl = new CQVPlayerControlCamRelative(id, camera);
        // The control gets the address of the app's own selection, not a copy, so the app object
        // must outlive it. Later calls keep the control and need not set this again.
        m_pPlayerControl->m_pLastTarget = &m_oidLastTarget;
    } else {
        m_pPlayerControl->SetPlayer(id);
        m_pPlayerControl->SetCamera(camera);
    }
    return m_pParty != nullptr ? m_pParty->AddCharacter(id) : 0;
}

// Either axis differing from exactly zero counts as input; no dead zone is applied here.
int CClientQelAppInternal::GetPlayerMovementInput() {
    return m_pPlayerControl != nullptr &&
                   (m_pPlayerControl->GetUpDown() != 0.0f || m_pPlayerControl->GetLeftRight() != 0.0f)
               ? 1
               : 0;
}

// The type tag is checked as well as the id, so an id that belongs to another kind of object gives
// null just as an unknown id does.
CGameObject* CClientQelAppInternal::GetTypedObject(uint64_t id, uint8_t type) {
    CGameObject* object = nullptr;
    if (m_pGameObjectArray == nullptr || m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS ||
        object == nullptr || object->m_nObjectType != type)
        return nullptr;
    return object;
}

// The object table is searched only when the player's id differs from the cached one. The result
// is kept under that id until the id changes or ClearCachedCreatures drops it.
CQVCCreature* CClientQelAppInternal::GetPlayerCreature() {
    if (m_oidCachedCreature == m_oidPlayerCreature)
        return m_pCachedCreature;
    CGameObject* object = GetTypedObject(m_oidPlayerCreature, kTypeCreature);
    m_oidCachedCreature = m_oidPlayerCreature;
    m_pCachedCreature = object != nullptr ? object->AsQVCCreature() : nullptr;
    return m_pCachedCreature;
}

void CClientQelAppInternal::ClearCachedCreatures(CQVCCreature* creature) {
    // Other creatures leave the cache alone. Resetting the id along with the pointer makes the
    // next GetPlayerCreature search the table again for a real player id.
    if (creature != nullptr && creature == m_pCachedCreature) {
        m_oidCachedCreature = kModuleNoObject;
        m_pCachedCreature = nullptr;
    }
}

int CClientQelAppInternal::IsPlayerCreature(CQVCCreature* creature) {
    if (creature == nullptr)
        return 0;
    // The client's own id decides once it is set. Before that the server's player creature is
    // asked for, and its id must be converted because creature ids here are client ids.
    if (m_oidPlayerCreature != kModuleNoObject)
        return creature->m_idSelf == m_oidPlayerCreature;
    CServerQelApp* server = Server();
    return server != nullptr && creature->m_idSelf == ServerToClientObjectId(server->GetPlayerCreatureId());
}

CQVCPlayer* CClientQelAppInternal::GetPlayerByPlayerID(uint32_t playerId) {
    // Uses find rather than the index operator, which would add a null record for an unknown id.
    auto found = m_mPlayersById.find(playerId);
    return found != m_mPlayersById.end() ? found->second : nullptr;
}

// Matches the player object's id, not the id of the creature being played; GetObjectName compares
// that other id.
CQVCPlayer* CClientQelAppInternal::GetPlayerByGameObjectID(uint64_t id) {
    for (CQelLinkedListNode* pos = m_lPlayers.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVCPlayer* player = m_lPlayers.GetAtPos(pos);
        if (player != nullptr && player->m_oidPlayerObject == id)
            return player;
    }
    return nullptr;
}

int CClientQelAppInternal::GetObjectName(uint64_t id, CQelString& out) {
    // Cleared first, so a return of 0 leaves an empty string and not the caller's old text.
    out = CQelString();
    CGameObject* object = nullptr;
    if (m_pGameObjectArray == nullptr || m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        // An id with no object in the table can still be a player's character, whose name is kept
        // in the player record.
        for (CQelLinkedListNode* pos = m_lPlayers.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            CQVCPlayer* player = m_lPlayers.GetAtPos(pos);
            if (player != nullptr && player->m_oidCharacterCreature == id) {
                out = player->m_sCharacterName;
                return 1;
            }
        }
        return 0;
    }
    CQVCObject* twin = object->AsQVCObject();
    if (twin == nullptr)
        return 0;
    switch (object->m_nObjectType) {
        case kTypeCreature:
        case kTypeItem:
        case kTypeDoor:
            out = twin->GetName();
            return 1;
        case kTypeTrigger:
            out = twin->GetName();
            // A trigger without a name gets the generic talk-table text. The result is 1 even if
            // that text is empty too.
            if (Empty(out))
                out = TalkText(kNoTriggerName);
            return 1;
        case kTypePlaceable:
            out = twin->GetName();
            // An unnamed placeable takes the name of its appearance: its appearance number is the
            // row looked up in the placeables table.
            if (Empty(out)) {
                CQVCPlaceable* placeable = object->AsQVCPlaceable();
                out = placeable != nullptr ? PlaceableAppearanceName(placeable->m_nAppearance) : CQelString();
            }
            return 1;
        default:
            return 0;
    }
}

void CClientQelAppInternal::SetCanSendDialog(int on) {
    m_bCanSendDialog = on;
    // The time is stamped whether sending is being allowed or stopped, and is 0 when there is no
    // pause timer.
    m_nCanSendDialogTime = m_pPauseTimer != nullptr ? m_pPauseTimer->GetSnapshotTime() / 1000 : 0;
}

void CClientQelAppInternal::EndModuleEntryPresentation() {
    if (m_pModule != nullptr && m_pModule->m_pArea != nullptr)
        m_pModule->m_pArea->StartSounds();
    // The fade-in starts only when no dialog is running and no hold is set. Otherwise the hold
    // flag is set and the fade is left for later, so the world does not appear early behind a
    // dialog.
    if (m_pInGameGui != nullptr && !m_pInGameGui->m_bInGameScreen) {
        if (m_pInGameGui->GetGlobalDialogState() != 0 || m_pInGameGui->m_bHoldWorldFadeIn)
            m_pInGameGui->m_bHoldWorldFadeIn = 1;
        else
            m_pInGameGui->StartGlobalFade(1, 0.5f, 1.0f, Vector(0.0f, 0.0f, 0.0f));
    }
    SetCanSendDialog(1);
    if (g_pQelInput != nullptr)
        g_pQelInput->EndAttemptedBind();
    if (m_pInGameGui != nullptr)
        m_pInGameGui->SetGlobalUnpauseableState(0);
    m_nSoundMode = 0;
    if (g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(0, 0);
}
