// The server-to-player messages of the module's life, logins, the player
// list, inventory results, the party, cheats, the camera, sound objects,
// item properties, containers, level-up, map pins, projectiles, pop-up
// panels, load bars, saves, shutdown and custom tokens. Each sender builds
// one body and hands it to SendServerToPlayerMessage.
#include <cstdlib>

#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CLastUpdateObject.h"
#include "CQVSPlayerInventoryGUI.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"

namespace {

// These majors and the minors given at each send go out with every message, so they are fixed
// numbers that both ends must agree on. Two senders that share a major, such as the pop-up panels,
// are told apart by the minor alone.
const uint8_t kMajorLogin = 2;
const uint8_t kMajorModule = 3;
const uint8_t kMajorGameObjUpdate = 5;
const uint8_t kMajorPlayerList = 10;
const uint8_t kMajorInventory = 12;
const uint8_t kMajorParty = 14;
const uint8_t kMajorCheat = 15;
const uint8_t kMajorCamera = 16;
const uint8_t kMajorSoundObject = 23;
const uint8_t kMajorItemProperty = 24;
const uint8_t kMajorGuiContainer = 25;
const uint8_t kMajorLevelUp = 29;
const uint8_t kMajorMapPin = 32;
const uint8_t kMajorSafeProjectile = 34;
const uint8_t kMajorPopUpGUIPanel = 36;
const uint8_t kMajorLoadBar = 44;
const uint8_t kMajorSaveLoad = 45;
const uint8_t kMajorShutDown = 47;
const uint8_t kMajorCustomToken = 50;
// Goes to CreateWriteMessage as its second argument in every sender except the two custom token
// ones, which pass the id of the player who will receive the text.
const uint32_t kNoLanguagePlayer = 0xFFFFFFFFu;
// Stands in for a player id when one send should reach everybody, so those senders need no walk
// over the player list.
const uint32_t kAllPlayers = CNetLayer::PLAYERID_ALL_PLAYERS;
// Portrait ids above this one travel with the portrait's name.
const uint16_t kLastNamelessPortrait = 0xFFFD;
// Tokens up to CUSTOMTOKEN_RESERVED_END are not settable here. The senders refuse or skip every
// number below this one, and the first allowed number is the one right after the reserved range.
const int kFirstCustomToken = CTlkTable::CUSTOMTOKEN_RESERVED_END + 1;

CServerQelAppInternal* CatalogueServer() {
    return CServerQelAppInternal::s_pInternal;
}

// A null player becomes PLAYERID_INVALIDID instead of being dereferenced. Most callers have
// already turned null away by the time they ask.
uint32_t IdOf(CQVSPlayer* player) {
    return player != nullptr ? player->m_nPlayerID : CNetLayer::PLAYERID_INVALIDID;
}

// The client takes an item off when told so (a helmet stays on its model):
// the player's records of what the object updates last told it of that
// item's slot forget it, so that an equip made again before the next update
// is sent as a change.
void ForgetSentEquipment(uint32_t playerId, uint64_t itemId) {
    // The two head positions differ: index 3 in the appearance items, index 0 in the inventory
    // slots. Both loops below leave the head entry alone, because the client keeps the helmet on
    // its model and the record of it is therefore still true.
    constexpr int kHeadAppearanceItem = 3;
    constexpr int kHeadSlotIndex = 0;
    CServerQelAppInternal* server = CatalogueServer();
    // Without a server, or without a player of that id, there are no records to correct and the
    // function simply returns.
    auto* player =
        server != nullptr ? static_cast<CQVSPlayer*>(server->GetClientObjectByPlayerId(playerId, 1)) : nullptr;
    if (player == nullptr) {
        return;
    }
    const CLastUpdateObjectList& records = player->m_lLastUpdateObjects;
    // A player holds a list of these records, so each one is searched for the item. Only entries
    // equal to the item's id are reset; other equipment keeps its record and is not sent again
    // needlessly.
    for (int pos = records.GetHeadPos(); pos != CLastUpdateObjectList::kNone; pos = records.GetNextPos(pos)) {
        uint64_t* sent = records.GetAtPos(pos)->m_oidAppearanceItems;
        // Stops before index 3, so entries 0, 1 and 2 are compared and the head entry is left as
        // it was.
        for (int i = 0; i < kHeadAppearanceItem; ++i) {
            if (sent[i] == itemId) {
                sent[i] = CGameObject::INVALID_OBJECT_ID;
            }
        }
    }
    // Both the inventory panel and its last sent copy may be null. In that case shown is null, the
    // loop condition below fails on its first test and no slot is read.
    CQVSPlayerLUOInventory* shown =
        player->m_pInventoryGUI != nullptr ? player->m_pInventoryGUI->m_pLastInventory : nullptr;
    // Starts at slot 1 to pass over the head slot, then runs through the remaining slots up to
    // kSlots.
    for (int slot = kHeadSlotIndex + 1; shown != nullptr && slot < CQVSPlayerLUOInventory::kSlots; ++slot) {
        if (shown->m_oidSlots[slot] == itemId) {
            shown->m_oidSlots[slot] = CGameObject::INVALID_OBJECT_ID;
        }
    }
}

// Gives the creature only if it has stats and those stats mark it as a player character; anything
// else, null included, gives null. Callers rely on this and read m_pStats from the result without
// testing it again.
CQVSCreature* PlayerCharacter(CQVSObject* object) {
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    return creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->m_bIsPC == 1 ? creature
                                                                                                    : nullptr;
}

}  // namespace

// Passes a null body of length 0 straight on. It does not go through CreateWriteMessage, so it
// must not be used to send something already written.
int CQVSMessage::SendEmptyMessage(uint32_t playerId, uint8_t major, uint8_t minor) {
    return SendServerToPlayerMessage(playerId, major, minor, nullptr, 0);
}

// Shows the order the senders with a body follow: open the message, append the fields, then send
// it under its major and minor. The writes must come in the order the receiver reads them, since
// nothing in the body names a field. The 8 bytes are room for one 64-bit id.
int CQVSMessage::SendObjectIdMessage(uint32_t playerId, uint8_t major, uint8_t minor, uint64_t id) {
    CreateWriteMessage(8, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(id);
    return SendWrittenMessage(playerId, major, minor);
}

// ---- Login and module ----

int CQVSMessage::SendServerToPlayerLogin_Confirm(CQVSPlayer* player) {
    return player != nullptr ? SendEmptyMessage(IdOf(player), kMajorLogin, 5) : 0;
}

int CQVSMessage::SendServerToPlayerLogin_NeedCharacter(CQVSPlayer* player) {
    return player != nullptr ? SendEmptyMessage(IdOf(player), kMajorLogin, 16) : 0;
}

int CQVSMessage::SendServerToPlayerLogin_CharacterQuery(CQVSPlayer* player, uint8_t classCount,
                                                        const int32_t* classes, const uint8_t* classLevels,
                                                        uint32_t experience) {
    // The two arrays may be null only when classCount is 0, because the loop then never reads
    // them.
    if (player == nullptr || (classCount > 0 && (classes == nullptr || classLevels == nullptr))) {
        return 0;
    }
    CreateWriteMessage(16, kNoLanguagePlayer, 1);
    // The count goes ahead of the pairs so that the reader knows where they end and the experience
    // begins. With two classes the body is 2, then class and level twice, then experience.
    WriteBYTE(classCount);
    for (int i = 0; i < classCount; ++i) {
        WriteINT(classes[i]);
        WriteBYTE(classLevels[i]);
    }
    WriteDWORD(experience);
    return SendWrittenMessage(IdOf(player), kMajorLogin, 10);
}

int CQVSMessage::SendServerToPlayerModule_Info(CQVSPlayer* player) {
    CServerQelAppInternal* server = CatalogueServer();
    // Only server modes 1 and 2 send the module's information; any other mode returns 0 before a
    // message is opened.
    if (player == nullptr || server == nullptr || (server->m_nServerMode != 1 && server->m_nServerMode != 2)) {
        return 0;
    }
    CQVSModule* module = server->GetModule();
    if (module == nullptr) {
        return 0;
    }
    CreateWriteMessage(64, kNoLanguagePlayer, 1);
    // The module writes its own part of the body, so this call has to stand between opening the
    // message and sending it.
    module->PackModuleIntoMessage(IdOf(player));
    return SendWrittenMessage(IdOf(player), kMajorModule, 1);
}

int CQVSMessage::SendServerToPlayerModuleUpdate_Time(CQVSPlayer* player, uint8_t flags, uint8_t dayState,
                                                     uint32_t stateTime, uint8_t hour, uint8_t day, uint8_t month,
                                                     uint32_t year) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, kNoLanguagePlayer, 1);
    // The flags byte comes first because it tells the reader which fields follow, always in the
    // order day state, hour, day, month, year. For example, the day state and hour bits with
    // dayState 3 give flags, 3, stateTime, hour; with dayState 1 the stateTime is left out.
    // Changing a condition here shifts everything after it for the reader.
    WriteBYTE(flags);
    if (flags & TIME_DAY_STATE) {
        WriteBYTE(dayState);
        // Dawn and dusk also say how long they have lasted.
        if (dayState == 3 || dayState == 4) {
            WriteDWORD(stateTime);
        }
    }
    if (flags & TIME_HOUR) {
        WriteBYTE(hour);
    }
    if (flags & TIME_DAY) {
        WriteBYTE(day);
    }
    if (flags & TIME_MONTH) {
        WriteBYTE(month);
    }
    if (flags & TIME_YEAR) {
        WriteDWORD(year);
    }
    return SendWrittenMessage(IdOf(player), kMajorModule, 3);
}

int CQVSMessage::SendServerToPlayerModule_Loading(CQVSPlayer* player) {
    return player != nullptr ? SendEmptyMessage(IdOf(player), kMajorModule, 6) : 0;
}

int CQVSMessage::SendServerToPlayerModule_DumpPlayer(CQVSPlayer* player) {
    return player != nullptr ? SendEmptyMessage(IdOf(player), kMajorModule, 8) : 0;
}

int CQVSMessage::SendServerToPlayerModule_ExportReply(CQVSPlayer* player) {
    // PackCreatureIntoMessage builds the body here, which is why no CreateWriteMessage call
    // appears. If it fails, nothing is sent and the result is 0.
    if (player == nullptr || !player->PackCreatureIntoMessage()) {
        return 0;
    }
    return SendWrittenMessage(IdOf(player), kMajorModule, 10);
}

int CQVSMessage::SendServerToPlayerModule_StartStartNewModule() {
    return SendEmptyMessage(kAllPlayers, kMajorModule, 11);
}

int CQVSMessage::SendServerToPlayerModule_EndStartNewModule(int flag) {
    CreateWriteMessage(4, kNoLanguagePlayer, 1);
    // Callers may pass any nonzero int as true; it is reduced to exactly 1 before it is written.
    // The other BOOL writes in these senders do the same.
    WriteBOOL(flag ? 1 : 0);
    return SendWrittenMessage(kAllPlayers, kMajorModule, 12);
}

int CQVSMessage::SendServerToPlayerModule_SaveGameStatus(uint8_t status) {
    CreateWriteMessage(1, kNoLanguagePlayer, 1);
    WriteBYTE(status);
    return SendWrittenMessage(kAllPlayers, kMajorModule, 13);
}

// ---- Objects outside the update stream ----

int CQVSMessage::SendServerToPlayerGameObjUpdate_ObjControl(CQVSPlayer* player, uint64_t objectId) {
    return player != nullptr ? SendObjectIdMessage(IdOf(player), kMajorGameObjUpdate, 2, objectId) : 0;
}

int CQVSMessage::SendServerToAllPlayersCreatureUpdate_StripEquippedItems(uint64_t creatureId) {
    CServerQelAppInternal* server = CatalogueServer();
    if (server == nullptr) {
        return 0;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        // A player with no last update record for this creature is passed over, so the message
        // reaches only those whose records include it.
        if (player->GetLastUpdateObject(creatureId) != nullptr) {
            SendObjectIdMessage(IdOf(player), kMajorGameObjUpdate, 6, creatureId);
        }
    }
    // The result says that the list was walked, not that anyone was told: it is 1 even if no
    // player had a record, and 0 only when there is no server.
    return 1;
}

int CQVSMessage::SendServerPlayerItemUpdate_DestroyItem(CQVSPlayer* player, uint64_t itemId) {
    return player != nullptr ? SendObjectIdMessage(IdOf(player), kMajorGameObjUpdate, 7, itemId) : 0;
}

int CQVSMessage::SendServerToPlayerItemScriptAdd(CQVSPlayer* player, CQVSItem* item) {
    if (player == nullptr || item == nullptr) {
        return 0;
    }
    CreateWriteMessage(64, kNoLanguagePlayer, 1);
    // The id goes first, then the item's appearance, then its active properties. The two Add calls
    // append to the message opened above, so they must run before the send and in this order.
    WriteOBJECTIDServer(item->m_idSelf);
    AddItemAppearanceToMessage(item);
    AddActiveItemPropertiesToMessage(item, nullptr);
    return SendWrittenMessage(IdOf(player), kMajorGameObjUpdate, 8);
}

// ---- Player list ----

void CQVSMessage::WritePlayerListEntry(CQVSPlayer* about) {
    // Appends to a message the caller has already opened and leaves the sending to the caller. The
    // full list and the single addition both use it, so a change to this layout changes both
    // messages at once.
    WriteDWORD(about->m_nPlayerID);
    WriteOBJECTIDServer(about->m_oidNWSObject);
    WriteCQelString(about->GetPlayerName());
    CQVSCreature* character = PlayerCharacter(about->GetGameObject());
    // Tells the reader whether the character fields follow. When it is 0 the entry ends here, and
    // in a full list the next entry starts right after it.
    WriteBOOL(character != nullptr ? 1 : 0);
    if (character == nullptr) {
        return;
    }
    WriteOBJECTIDServer(character->m_idSelf);
    WriteCQelLocStringServer(character->m_pStats->m_lsFirstName, 0);
    WriteCQelLocStringServer(character->m_pStats->m_lsLastName, 0);
    const uint16_t portrait = character->GetPortraitId();
    WriteWORD(portrait);
    // Ids 0xFFFE and 0xFFFF are followed by the portrait's name, while 0xFFFD and below travel as
    // the number alone. The id is written first because the reader decides from it whether a name
    // comes next.
    if (portrait > kLastNamelessPortrait) {
        WriteCResRef(character->GetPortrait());
    }
}

int CQVSMessage::SendServerToPlayerPlayerList_All(CQVSPlayer* player) {
    CServerQelAppInternal* server = CatalogueServer();
    if (server == nullptr || player == nullptr) {
        return 0;
    }
    int count = 0;
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        // Adds 1 for each player with a game object and 0 for the rest. The count has to be known
        // before the entries are written, hence the two passes over the list.
        count += server->m_lPlayerList.GetAtPos(pos)->GetGameObject() != nullptr;
    }
    // When no player has a game object, no message is sent at all, not even one with an empty
    // list.
    if (count == 0) {
        return 0;
    }
    CreateWriteMessage(64, kNoLanguagePlayer, 1);
    WriteBYTE(static_cast<uint8_t>(count));
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* about = server->m_lPlayerList.GetAtPos(pos);
        // Must be the same test as in the counting pass. If the two differed, the count byte would
        // not match the number of entries that follow it.
        if (about->GetGameObject() != nullptr) {
            WritePlayerListEntry(about);
        }
    }
    return SendWrittenMessage(IdOf(player), kMajorPlayerList, 1);
}

// Unlike the full list, this does not require a game object: a player without one still gets an
// entry, with the character flag at 0. The recipient is given by id, separately from the player
// described.
int CQVSMessage::SendServerToPlayerPlayerList_Add(uint32_t playerId, CQVSPlayer* about) {
    if (about == nullptr) {
        return 0;
    }
    CreateWriteMessage(64, kNoLanguagePlayer, 1);
    WritePlayerListEntry(about);
    return SendWrittenMessage(playerId, kMajorPlayerList, 2);
}

// Needs only the id, so the leaving player's object does not have to exist any more when this is
// called.
int CQVSMessage::SendServerToPlayerPlayerList_Delete(uint32_t leavingPlayerId) {
    CreateWriteMessage(4, kNoLanguagePlayer, 1);
    WriteDWORD(leavingPlayerId);
    return SendWrittenMessage(kAllPlayers, kMajorPlayerList, 3);
}

// ---- Inventory ----

int CQVSMessage::SendServerToPlayerInventory_EquipCancel(uint32_t playerId, uint64_t itemId, uint32_t slot) {
    CreateWriteMessage(12, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(itemId);
    WriteDWORD(slot);
    // The outcome of the send is dropped and 1 is returned in any case, so callers cannot learn
    // from the result whether the message went out.
    SendWrittenMessage(playerId, kMajorInventory, 2);
    return 1;
}

int CQVSMessage::SendServerToPlayerInventory_Drop(uint32_t playerId, uint64_t itemId) {
    return SendObjectIdMessage(playerId, kMajorInventory, 3, itemId);
}

int CQVSMessage::SendServerToPlayerInventory_DropCancel(uint32_t playerId, uint64_t itemId) {
    return SendObjectIdMessage(playerId, kMajorInventory, 4, itemId);
}

int CQVSMessage::SendServerToPlayerInventory_Pickup(uint32_t playerId, uint64_t itemId) {
    return SendObjectIdMessage(playerId, kMajorInventory, 5, itemId);
}

int CQVSMessage::SendServerToPlayerInventory_PickupCancel(uint32_t playerId, uint64_t itemId) {
    return SendObjectIdMessage(playerId, kMajorInventory, 6, itemId);
}

int CQVSMessage::SendServerToPlayerInventory_Unequip(uint32_t playerId, uint64_t itemId, int first, int second) {
    CreateWriteMessage(16, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(itemId);
    WriteBOOL(first ? 1 : 0);
    WriteBOOL(second ? 1 : 0);
    const int sent = SendWrittenMessage(playerId, kMajorInventory, 7);
    // The records are corrected only after a successful send. If it failed, the client was not
    // told to take the item off, and what the records say about it must stay.
    if (sent) {
        ForgetSentEquipment(playerId, itemId);
    }
    return sent;
}

int CQVSMessage::SendServerToPlayerInventory_UnequipCancel(uint32_t playerId, uint64_t itemId) {
    // Leaves the sent equipment records alone, since a refused unequip means the item stays where
    // the client last saw it.
    return SendObjectIdMessage(playerId, kMajorInventory, 8, itemId);
}

int CQVSMessage::SendServerToPlayerInventory_LearnScroll(uint32_t playerId, uint64_t itemId) {
    SendObjectIdMessage(playerId, kMajorInventory, 14, itemId);
    return 1;
}

// ---- Party, cheats, camera ----

int CQVSMessage::SendServerToPlayerParty_List(CQVSPlayer* player, uint8_t minor, const uint64_t* ids, int count,
                                             uint64_t excludedId) {
    // Only minors 1, 3 and 4 carry this list layout, so any other value is turned away with 0.
    if (player == nullptr || (minor != 1 && minor != 3 && minor != 4)) {
        return 0;
    }
    int32_t written = 0;
    // Counts the ids that will remain, because the count is written ahead of them. With ids A, B,
    // C and B excluded, written becomes 2 and the message is opened with 8 + 8 * 2 = 24 bytes. A
    // null ids pointer gives a count of 0, and that empty list is still sent.
    for (int i = 0; ids != nullptr && i < count; ++i) {
        written += ids[i] != excludedId;
    }
    CreateWriteMessage(8 + 8 * static_cast<uint32_t>(written), kNoLanguagePlayer, 1);
    WriteINT(written);
    for (int i = 0; ids != nullptr && i < count; ++i) {
        // Repeats the condition of the counting loop; the two must change together or the count
        // will be wrong. Every occurrence of the excluded id is left out, not just the first.
        if (ids[i] != excludedId) {
            WriteOBJECTIDServer(ids[i]);
        }
    }
    return SendWrittenMessage(IdOf(player), kMajorParty, minor);
}

int CQVSMessage::SendServerToPlayerCheatNasty(uint32_t playerId, uint64_t objectId) {
    return SendObjectIdMessage(playerId, kMajorCheat, 11, objectId);
}

int CQVSMessage::SendServerToPlayerCheatDebugMode(int on) {
    CreateWriteMessage(4, kNoLanguagePlayer, 1);
    WriteBOOL(on ? 1 : 0);
    return SendWrittenMessage(kAllPlayers, kMajorCheat, 21);
}

int CQVSMessage::SendServerToPlayerCamera_ChangeLocation(CQVSPlayer* player, uint8_t flags, float first,
                                                        float second, float third, uint8_t fourth) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, kNoLanguagePlayer, 1);
    // The low four bits say which values follow, in the order of the parameters. Flags of 5 send
    // first and third only, and the other two arguments are ignored.
    WriteBYTE(flags);
    if (flags & 1) {
        WriteFLOAT(first);
    }
    if (flags & 2) {
        WriteFLOAT(second);
    }
    if (flags & 4) {
        WriteFLOAT(third);
    }
    if (flags & 8) {
        WriteBYTE(fourth);
    }
    return SendWrittenMessage(IdOf(player), kMajorCamera, 1);
}

int CQVSMessage::SendServerToPlayerCamera_SetMode(CQVSPlayer* player, uint8_t mode) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(1, kNoLanguagePlayer, 1);
    WriteBYTE(mode);
    return SendWrittenMessage(IdOf(player), kMajorCamera, 2);
}

// ---- Sound objects, item properties, containers, level-up, map pins ----

int CQVSMessage::SendServerToPlayerSoundObject_Play(uint32_t playerId, uint64_t soundId) {
    return SendObjectIdMessage(playerId, kMajorSoundObject, 2, soundId);
}

int CQVSMessage::SendServerToPlayerSoundObject_Stop(uint32_t playerId, uint64_t soundId) {
    return SendObjectIdMessage(playerId, kMajorSoundObject, 3, soundId);
}

int CQVSMessage::SendServerToPlayerSoundObject_ChangePosition(uint32_t playerId, uint64_t soundId,
                                                             const Vector& position) {
    CreateWriteMessage(20, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(soundId);
    WriteVector(position);
    return SendWrittenMessage(playerId, kMajorSoundObject, 5);
}

int CQVSMessage::SendServerToPlayerUpdateActiveItemProperties(uint32_t playerId, uint64_t itemId,
                                                             uint8_t usableBits, uint8_t changeMask,
                                                             const uint8_t* usesLeft) {
    // 18 bytes is the largest body: 8 for the id, 1 each for usableBits and changeMask, and up to
    // 8 use counts.
    CreateWriteMessage(18, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(itemId);
    WriteBYTE(usableBits);
    WriteBYTE(changeMask);
    for (int i = 0; i < 8; ++i) {
        // Bit i of the mask stands for entry i of usesLeft, and only marked entries are written. A
        // mask of 0x05 sends entries 0 and 2, which makes 12 bytes in all. A null array sends 0
        // for each marked bit, so the length still agrees with the mask.
        if (changeMask & (1u << i)) {
            WriteBYTE(usesLeft != nullptr ? usesLeft[i] : 0);
        }
    }
    return SendWrittenMessage(playerId, kMajorItemProperty, 1);
}

int CQVSMessage::SendServerToPlayerGuiContainerObject_Open(uint32_t playerId, uint64_t containerId, int hasItems) {
    CreateWriteMessage(12, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(containerId);
    // Written as a full INT, not as a BOOL like the other yes or no values here; together with the
    // id that accounts for the 12 bytes.
    WriteINT(hasItems ? 1 : 0);
    return SendWrittenMessage(playerId, kMajorGuiContainer, 1);
}

int CQVSMessage::SendServerToPlayerLevelUp_Confirmation(CQVSPlayer* player, int confirmed) {
    // The answer is carried by the minor alone: 1 for any nonzero value and 2 for zero, with no
    // body.
    return player != nullptr ? SendEmptyMessage(IdOf(player), kMajorLevelUp, confirmed ? 1 : 2) : 0;
}

int CQVSMessage::SendServerToPlayerMapPinEnabled(CQVSPlayer* player, uint64_t pinId, int enabled) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(12, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(pinId);
    WriteBOOL(enabled ? 1 : 0);
    return SendWrittenMessage(IdOf(player), kMajorMapPin, 1);
}

int CQVSMessage::SendServerToPlayerMapPinAdded(CQVSPlayer* player, const Vector& position, const CQelString& note,
                                              uint32_t value) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(32, kNoLanguagePlayer, 1);
    WriteVector(position);
    WriteCQelString(note);
    WriteDWORD(value);
    return SendWrittenMessage(IdOf(player), kMajorMapPin, 4);
}

// ---- Projectiles that cannot hurt ----

int CQVSMessage::SendServerToPlayerSafeProjectileSpell(uint32_t playerId, uint64_t sourceId, uint64_t targetId,
                                                      const Vector& start, const Vector& end, uint32_t a,
                                                      uint8_t kind, uint32_t c, uint8_t d, uint8_t e, uint8_t f,
                                                      uint32_t g, int32_t h) {
    CreateWriteMessage(64, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(sourceId);
    WriteOBJECTIDServer(targetId);
    WriteVector(start);
    WriteVector(end);
    WriteDWORD(a);
    // The kind must be written before the tail below, since the reader needs it to know which
    // fields to expect.
    WriteBYTE(kind);
    // g and h go out ahead of c, d, e and f, so the order in the message differs from the order of
    // the parameters.
    WriteDWORD(g);
    WriteINT(h);
    // Kind 7 ends with c and f, kind 6 with c alone, and every other kind with f, d and e.
    // Arguments that the chosen kind does not use are dropped without notice.
    if (kind == 7) {
        WriteDWORD(c);
        WriteBYTE(f);
    } else if (kind == 6) {
        WriteDWORD(c);
    } else {
        WriteBYTE(f);
        WriteBYTE(d);
        WriteBYTE(e);
    }
    return SendWrittenMessage(playerId, kMajorSafeProjectile, 1);
}

int CQVSMessage::SendServerToPlayerSafeProjectileProjectile(uint32_t playerId, uint64_t sourceId, uint64_t targetId,
                                                           const Vector& start, const Vector& end, uint32_t a,
                                                           uint8_t b, int32_t c, uint8_t d, uint8_t e, int32_t f) {
    // Has one fixed layout: every argument after the player id is written in parameter order, and
    // no value changes what follows.
    CreateWriteMessage(64, kNoLanguagePlayer, 1);
    WriteOBJECTIDServer(sourceId);
    WriteOBJECTIDServer(targetId);
    WriteVector(start);
    WriteVector(end);
    WriteDWORD(a);
    WriteBYTE(b);
    WriteINT(c);
    WriteBYTE(d);
    WriteBYTE(e);
    WriteINT(f);
    return SendWrittenMessage(playerId, kMajorSafeProjectile, 2);
}

// ---- Pop-up panels ----

int CQVSMessage::SendServerToPlayerPopUpGUIPanel(uint64_t objectId, int kind, int first, int second, int32_t value,
                                                const CQelString& text) {
    CServerQelAppInternal* server = CatalogueServer();
    // Refused calls return 1 here, where most senders return 0, so a result of 1 does not show
    // that a panel was sent.
    if (server == nullptr || (kind != 0 && kind != 1)) {
        return 1;
    }
    CGameObject* object = server->GetGameObject(objectId);
    // The object must be a player character before a client is looked up for it. Creatures that
    // are not, and ids that resolve to nothing, end at the null player test below.
    CQVSCreature* character = PlayerCharacter(object != nullptr ? object->AsQVSObject() : nullptr);
    CQVSPlayer* player = character != nullptr ? server->GetClientObjectByObjectId(objectId) : nullptr;
    if (player == nullptr) {
        return 1;
    }
    CreateWriteMessage(32, kNoLanguagePlayer, 1);
    // Kind 0 puts the two flags and the value before the text and goes out as minor 1. Kind 1
    // sends only the text as minor 3, and first, second and value are ignored.
    if (kind == 0) {
        WriteBOOL(first ? 1 : 0);
        WriteBOOL(second ? 1 : 0);
        WriteINT(value);
    }
    WriteCQelString(text);
    return SendWrittenMessage(IdOf(player), kMajorPopUpGUIPanel, kind == 0 ? 1 : 3);
}

int CQVSMessage::SendServerToPlayerDestroyDeathGUI(uint32_t playerId) {
    SendEmptyMessage(playerId, kMajorPopUpGUIPanel, 2);
    return 1;
}

// ---- Load bar, saves and shutdown ----

int CQVSMessage::SendServerToPlayerLoadBar_StartStallEvent(uint32_t kind) {
    // The three load bar senders use minors 1, 2 and 3 for start, update and end, and all go to
    // every player. Nothing here remembers whether a stall has been started, so the order is up to
    // the caller.
    CreateWriteMessage(4, kNoLanguagePlayer, 1);
    WriteDWORD(kind);
    return SendWrittenMessage(kAllPlayers, kMajorLoadBar, 1);
}

int CQVSMessage::SendServerToPlayerLoadBar_UpdateStallEvent(uint32_t done, uint32_t total) {
    CreateWriteMessage(8, kNoLanguagePlayer, 1);
    WriteDWORD(done);
    WriteDWORD(total);
    return SendWrittenMessage(kAllPlayers, kMajorLoadBar, 2);
}

int CQVSMessage::SendServerToPlayerLoadBar_EndStallEvent(int kind, int errorCode) {
    CreateWriteMessage(8, kNoLanguagePlayer, 1);
    WriteDWORD(static_cast<uint32_t>(kind));
    // The cast keeps the 32 bits of a negative code as they are, so -1 travels as 0xFFFFFFFF.
    WriteDWORD(static_cast<uint32_t>(errorCode));
    return SendWrittenMessage(kAllPlayers, kMajorLoadBar, 3);
}

int CQVSMessage::SendServerToPlayerSaveLoad_Status(CQVSPlayer* player, uint8_t operation, uint32_t status) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(5, kNoLanguagePlayer, 1);
    WriteBYTE(operation);
    WriteDWORD(status);
    return SendWrittenMessage(IdOf(player), kMajorSaveLoad, 1);
}

int CQVSMessage::SendServerToPlayerShutDownServer(uint32_t playerId, uint32_t seconds) {
    CreateWriteMessage(4, kNoLanguagePlayer, 1);
    WriteDWORD(seconds);
    // Minor 0 is used here, and as with the equip cancel the outcome of the send is not passed on.
    SendWrittenMessage(playerId, kMajorShutDown, 0);
    return 1;
}

// ---- Custom tokens ----

int CQVSMessage::SendServerToPlayerSetCustomToken(uint32_t playerId, int32_t number, const CQelString& value) {
    if (number < kFirstCustomToken) {
        return 0;
    }
    // The recipient's id is given when the message is opened, so the body belongs to that one
    // player. SetCustomToken accordingly builds a new message for each player and does not send
    // one to all.
    CreateWriteMessage(16, playerId, 1);
    WriteINT(number);
    WriteCQelString(value);
    return SendWrittenMessage(playerId, kMajorCustomToken, 1);
}

int CQVSMessage::SetCustomToken(int32_t number, const CQelString& value) {
    CServerQelAppInternal* server = CatalogueServer();
    // The token is stored before anyone is told of it. If the number is reserved, there is no
    // table or the table refuses the value, the result is 0 and no player hears of the token.
    if (number < kFirstCustomToken || g_pTlkTable == nullptr || !g_pTlkTable->SetCustomToken(number, value)) {
        return 0;
    }
    // With no server the position starts as null, so the loop ends at once and server is not
    // dereferenced. The token has been stored by then, and the result is still 1.
    for (CQelLinkedListNode* pos = server != nullptr ? server->m_lPlayerList.GetHeadPos() : nullptr; pos != nullptr;
         pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        // Players without a game object are passed over. The value stays in the table, from which
        // SendServerToPlayerSetCustomTokenList can send it to them later.
        if (player->GetGameObject() != nullptr) {
            SendServerToPlayerSetCustomToken(IdOf(player), number, value);
        }
    }
    return 1;
}

int CQVSMessage::SendServerToPlayerSetCustomTokenList(CQVSPlayer* player) {
    if (player == nullptr) {
        return 0;
    }
    uint32_t count = 0;
    if (g_pTlkTable != nullptr) {
        for (const CTlkTableCustomToken& token : g_pTlkTable->m_lstCustomTokens) {
            // Adds 1 for each token outside the reserved range. The total is needed first, both
            // for the size and for the count at the head of the message.
            count += token.m_nId >= kFirstCustomToken;
        }
    }
    // Having nothing to send counts as success, unlike a null player. This also covers a missing
    // table, whose count stays 0, so the loop below can use g_pTlkTable without testing it again.
    if (count == 0) {
        return 1;
    }
    // Allows 16 bytes for each token, so three tokens open the message with 48.
    CreateWriteMessage(16 * count, IdOf(player), 1);
    WriteDWORD(count);
    for (const CTlkTableCustomToken& token : g_pTlkTable->m_lstCustomTokens) {
        // Has to match the test in the counting loop, so that exactly as many number and text
        // pairs follow as the count announced.
        if (token.m_nId >= kFirstCustomToken) {
            WriteINT(token.m_nId);
            WriteCQelString(token.m_sText);
        }
    }
    return SendWrittenMessage(IdOf(player), kMajorCustomToken, 2);
}
