#include "CQVSPlayer.h"

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CLastUpdateObject.h"
#include "CNetLayer.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVRules.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CQelFile.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "PVXPaths.h"
#include "QelNames.h"

CQVSPlayer::Calls CQVSPlayer::s_cCalls;

namespace {

const uint64_t kPlayerNoObject = CGameObject::INVALID_OBJECT_ID;

CServerQelAppInternal* PlayerServer() {
    return CServerQelAppInternal::s_pInternal;
}

// The row of "ranges" a player character's perception comes from.
constexpr int kPlayerPlayerRangesRow = 12;
// How far a character sees while the rules give no player row.
constexpr float kCharacterRange = 250.0f;

// A new character creature sees and hears as the player row of "ranges"
// says, as far as a viewer that is no creature while the rules lack that
// row; a character file read later gives its own ranges.
void GivePlayerRanges(CQVSCreature* creature) {
    C2DA* ranges = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pRangesTable
                                                                            : nullptr;
    float spot = 0.0f;
    float listen = 0.0f;
    if (ranges == nullptr ||
        !ranges->GetFLOATEntry(kPlayerPlayerRangesRow, CQelString("PrimaryRange"), &spot) ||
        !ranges->GetFLOATEntry(kPlayerPlayerRangesRow, CQelString("SecondaryRange"), &listen)) {
        spot = kCharacterRange;
        listen = kCharacterRange;
    }
    creature->m_fSpotRange = spot;
    creature->m_fListenRange = listen;
}

}  // namespace

CQVSPlayer::CQVSPlayer(uint32_t playerId)
    : m_nPlayerID(playerId),
      m_nLanguage(0),
      m_nAreaTransition(-1),
      m_bCheatFlag(0),
      m_nLoginState(LOGIN_NONE),
      m_oidNWSObject(kPlayerNoObject),
      m_nLastUpdateTime(0),
      m_oidLastObjectControlled(kPlayerNoObject),
      m_oidPCObject(kPlayerNoObject),
      m_bAllowedToSave(1),
      m_bRestoredFromPlayerList(0),
      m_nPlayerListIndex(-1),
      m_bPlayModuleCharacterListSubscribed(0),
      m_pJournalState(new CQVSPlayerJournalState()),
      m_pCharSheetGUI(new CQVSPlayerCharSheetGUI()),
      m_pInventoryGUI(new CQVSPlayerInventoryGUI()),
      m_pContainerGUI(new CQVSPlayerContainerGUI()),
      m_pPlayerLastUpdateObject(nullptr),
      m_nCharacterType(CHARACTER_NONE),
      m_bModuleReady(0),
      m_nSavedCharacterIndex(-1) {}

CQVSPlayer::~CQVSPlayer() {
    DeleteLastUpdateObjects();
    while (m_lLastUpdatePartyObjects.Count() > 0) {
        delete m_lLastUpdatePartyObjects.RemoveHead();
    }
    delete m_pJournalState;
    delete m_pCharSheetGUI;
    delete m_pInventoryGUI;
    delete m_pContainerGUI;
    delete m_pPlayerLastUpdateObject;
}

void CQVSPlayer::DeleteLastUpdateObjects() {
    while (m_lLastUpdateObjects.Count() > 0) {
        delete m_lLastUpdateObjects.RemoveHead();
    }
    m_aUnsentObjectUpdate.clear();
}

CQVSObject* CQVSPlayer::GetGameObject() {
    CServerQelAppInternal* server = PlayerServer();
    CGameObject* object = server != nullptr ? server->GetGameObject(m_oidNWSObject) : nullptr;
    if (object == nullptr || object->m_nObjectType <= CGameObject::OBJECT_TYPE_AREA) {
        return nullptr;
    }
    return object->AsQVSObject();
}

CQVSCreature* CQVSPlayer::GetCreature() {
    CQVSObject* object = GetGameObject();
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

void CQVSPlayer::SetGameObject(CQVSObject* object) {
    CQVSObject* previous = GetGameObject();
    CQVSArea* oldArea = previous != nullptr ? previous->GetArea() : nullptr;
    if (object != nullptr) {
        if (object->m_idSelf != m_oidNWSObject) {
            m_pJournalState->m_bFullUpdate = 1;
            ClearPlayerLastUpdateObject();
        }
        m_oidNWSObject = object->m_idSelf;
        // The party's shared items belong to the creature the player steers.
        CServerQelAppInternal* server = PlayerServer();
        if (CItemRepository* items = server != nullptr ? server->m_cPartyTable.FindPartyItems() : nullptr) {
            items->SetParentId(m_oidNWSObject);
        }
    } else {
        m_oidNWSObject = kPlayerNoObject;
    }
    // The creature the player steers is the player-controlled one: a new
    // game's or a loaded game's character as well as one the party table
    // switches to (without the mark a new game's character never counted as
    // the player's: a failed path kept it waiting seconds, a reach it could
    // not make kept the player's next orders behind it).
    CQVSCreature* was = previous != nullptr ? previous->AsQVSCreature() : nullptr;
    CQVSCreature* now = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (was != nullptr && was != now) {
        was->m_bPlayerControlled = 0;
    }
    if (now != nullptr) {
        now->m_bPlayerControlled = 1;
    }
    CQVSArea* newArea = object != nullptr && PlayerServer() != nullptr ? object->GetArea() : nullptr;
    if (newArea != oldArea) {
        if (newArea != nullptr) {
            newArea->IncrementPlayersInArea();
        }
        if (oldArea != nullptr) {
            oldArea->DecrementPlayersInArea();
        }
    }
}

CQelString CQVSPlayer::GetPlayerName() {
    CServerQelAppInternal* server = PlayerServer();
    CNetLayerPlayerInfo* info = server != nullptr && server->m_pNetLayer != nullptr
                                    ? server->m_pNetLayer->GetPlayerInfo(m_nPlayerID)
                                    : nullptr;
    return info != nullptr ? info->m_sPlayerName : CQelString();
}

void CQVSPlayer::SetAreaTransitionBMP(int transition, const CQelString& bitmap) {
    m_nAreaTransition = transition;
    if (transition == 1) {
        m_sAreaTransitionBMP = bitmap;
    }
}

int CQVSPlayer::PermittedToDisplayCharacterSheet(uint64_t id) {
    CServerQelAppInternal* server = PlayerServer();
    if (server == nullptr || server->GetCreatureByGameObjectID(id) == nullptr) {
        return 0;
    }
    CQVSObject* own = GetGameObject();
    return own != nullptr && own->AsQVSCreature() != nullptr && own->m_idSelf == id;
}

CLastUpdateObject* CQVSPlayer::GetLastUpdateObject(uint64_t id) {
    return m_lLastUpdateObjects.Find(id);
}

CQVSPlayerLastUpdateObject* CQVSPlayer::CreateNewPlayerLastUpdateObject() {
    delete m_pPlayerLastUpdateObject;
    m_pPlayerLastUpdateObject = new CQVSPlayerLastUpdateObject();
    m_pPlayerLastUpdateObject->ClearKnownSpellUsesLeft();
    return m_pPlayerLastUpdateObject;
}

void CQVSPlayer::ClearPlayerLastUpdateObject() {
    if (m_pPlayerLastUpdateObject == nullptr) {
        return;
    }
    m_pPlayerLastUpdateObject->ClearActionQueue();
    m_pPlayerLastUpdateObject->ClearKnownSpells();
    m_pPlayerLastUpdateObject->ClearKnownSpellUsesLeft();
    m_pPlayerLastUpdateObject->ClearSpellAddDeleteLists();
    m_pPlayerLastUpdateObject->ClearFeats();
    // The client's twin of a creature newly steered (also the same
    // character in a new module) was told none of the values below either:
    // equal values would otherwise never reach it (its sheet showed no
    // defence, what it heard went unmarked).
    m_pPlayerLastUpdateObject->ClearGeneral();
    m_pPlayerLastUpdateObject->ClearVisibilityList();
    m_pPlayerLastUpdateObject->ClearSpellLikeAbilities();
}

void CQVSPlayer::ClearPlayerOnDestroyGame() {
    m_pInventoryGUI->m_pLastInventory->ClearContainer();
    while (m_lLastUpdatePartyObjects.Count() > 0) {
        delete m_lLastUpdatePartyObjects.RemoveHead();
    }
    DeleteLastUpdateObjects();
    delete m_pCharSheetGUI;
    m_pCharSheetGUI = new CQVSPlayerCharSheetGUI();
    delete m_pContainerGUI;
    m_pContainerGUI = new CQVSPlayerContainerGUI();
    delete m_pJournalState;
    m_pJournalState = new CQVSPlayerJournalState();
    delete m_pInventoryGUI;
    m_pInventoryGUI = new CQVSPlayerInventoryGUI();
}

int CQVSPlayer::ReadFileBytes(const CQelString& aliasPath, uint16_t type, std::vector<uint8_t>& out) {
    out.clear();
    CQelFile file(aliasPath, type, "rb");
    if (!file.FileOpened()) {
        return 0;
    }
    uint32_t size = file.GetSize();
    if (size == 0xFFFFFFFFu || size > kMaxCharacterFileSize) {
        return 0;
    }
    out.resize(size);
    if (size > 0 && file.Read(out.data(), 1, size) != size) {
        out.clear();
        return 0;
    }
    return 1;
}

int CQVSPlayer::IsCharacterFile(const void* data, uint32_t size) {
    if (data == nullptr || size > kMaxCharacterFileSize) {
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    return gff.LoadGFFFromMemory("QIC ", data, size) && gff.GetTopLevelStruct(&top);
}

// The connect name is used as it is, never cleaned: a name the save code's
// sanitiser would change is refused, so safe names still match exactly.
int CQVSPlayer::IsSafeFolderName(const CQelString& name) {
    const char* text = name.CStr();
    return text != nullptr && text[0] != '\0' && text[0] != '.' && QelSanitizeName(name) == text &&
           IsSafePathComponent(text);
}

CQVSCreature* CQVSPlayer::NewCharacterCreature(uint64_t id, uint8_t type) {
    CServerQelAppInternal* server = PlayerServer();
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    if (table == nullptr) {
        return nullptr;
    }
    auto* creature = new CQVSCreature(id);
    GivePlayerRanges(creature);
    // The table refuses an id another object holds: such a creature could
    // not be reached and is dropped.
    CGameObject* holder = nullptr;
    if (table->GetGameObject(creature->m_idSelf, holder) != CGameObjectArray::SUCCESS) {
        uint64_t given = creature->m_idSelf;
        int added = given == kPlayerNoObject ? table->AddInternalObject(given, creature, 0)
                                             : table->AddObjectAtPos(given, creature);
        if (added == CGameObjectArray::SUCCESS) {
            creature->m_idSelf = given;
            holder = creature;
        }
    }
    if (holder != creature) {
        delete creature;
        return nullptr;
    }
    SetGameObject(creature);
    m_oidPCObject = creature->m_idSelf;
    if (type != CHARACTER_NONE) {
        m_nCharacterType = type;
    }
    return creature;
}

void CQVSPlayer::DestroyCharacterObject(CQVSObject* object) {
    CServerQelAppInternal* server = PlayerServer();
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    CGameObject* holder = nullptr;
    if (object != nullptr && table != nullptr &&
        table->GetGameObject(object->m_idSelf, holder) == CGameObjectArray::SUCCESS && holder == object) {
        table->Delete(object->m_idSelf);
    }
    delete object;
}

void CQVSPlayer::DropCharacterCreature(CQVSCreature* creature) {
    SetGameObject(nullptr);
    m_oidPCObject = kPlayerNoObject;
    DestroyCharacterObject(creature);
}

CQelString CQVSPlayer::CharacterFolder(uint8_t type) {
    CQelString folder("SERVERVAULT:");
    if (type == CHARACTER_PLAYER_FOLDER) {
        folder = folder + GetPlayerName() + "\\";
    }
    return folder;
}
