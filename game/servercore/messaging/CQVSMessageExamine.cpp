// The examine panels (major 27) as the examining player sees them, and the
// developer debug panels (major 33).
#include "CGameObject.h"
#include "CItemRepository.h"
#include "CQVInventory.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CFactionManager.h"
#include "CQVSFaction.h"
#include "CQVSMessage.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CServerQelAppInternal.h"

namespace {

// Answers a player's request to examine something by writing its description into a message and
// sending it to that player; the debug variants send raw state such as tags, hit points and
// faction. Each sender first checks the player and the server, looks the object up by id, opens
// the write message, appends its fields in a fixed order and ends with SendWrittenMessage, whose
// minor number tells the receiver which layout it has. The lookups in the helpers use the server
// without a check, so the senders test it first. A sender that returns 0 before CreateWriteMessage
// has written nothing.
const uint8_t kMajorExamine = 27;
const uint8_t kMajorDebug = 33;
const uint64_t kExamineNoObject = CGameObject::INVALID_OBJECT_ID;
// Portrait ids above this value, 0xFFFE and 0xFFFF, are followed by the portrait's resource name.
const uint16_t kExamineLastNamelessPortrait = 0xFFFD;
// Passed to CreateWriteMessage by the debug panels in place of the player's id; the addressee is
// still given to SendWrittenMessage.
const uint32_t kExamineNoLanguagePlayer = 0xFFFFFFFFu;
const uint8_t kDisarmSkill = 1;
// A trap with a DC of 65 is still rated by skill; from 66 on it falls into category 4.
const int kHighestDisarmDC = 65;

CServerQelAppInternal* ExamineServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Needs a running server, which the caller has to check. Null means either an unknown id or an
// object that is no CQVSObject.
CQVSObject* ExamineObjectOf(uint64_t id) {
    CGameObject* object = ExamineServer()->GetGameObject(id);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// An empty tag stands in for an object without an area, so the field is still written and the
// layout holds.
CQelString AreaTag(CQVSObject* object) {
    CQVSArea* area = object->GetArea();
    return area != nullptr ? area->m_sTag : CQelString("");
}

// Gives an empty tag for an id that no longer finds an item, so that a list of tags keeps the
// length announced before it.
CQelString ItemTag(uint64_t id) {
    CQVSItem* item = ExamineServer()->GetItemByGameObjectID(id);
    return item != nullptr ? item->m_sTag : CQelString("");
}

// The name of the faction manager's faction with that id; 0 when it has none.
int FactionName(int32_t factionId, CQelString* name) {
    CFactionManager* manager = CFactionManager::Current();
    CQVSFaction* faction = manager != nullptr ? manager->GetFaction(factionId) : nullptr;
    if (faction == nullptr) {
        return 0;
    }
    *name = faction->m_sName;
    return 1;
}

}  // namespace

// Rates a trap from 0, the easiest, to 4, out of reach, by how much the skill rank must be helped
// to meet the DC: each category adds 5. Rank 10 against DC 22 fails at 15 and 20 and passes at 25,
// giving category 2. At DC 31 even 30 falls short, giving 4.
uint8_t CQVSMessage::MineDifficultyCategory(int disarmable, int disarmDC, int rank) {
    // A trap that cannot be disarmed gets the top category whatever the rank.
    if (!disarmable || disarmDC > kHighestDisarmDC) {
        return 4;
    }
    for (uint8_t category = 0; category < 4; ++category) {
        if (rank + 5 * (category + 1) >= disarmDC) {
            return category;
        }
    }
    return 4;
}

// Tells whether the text has something to show. It looks for a string in the player's language,
// then in language 0, then in the module's language, and last takes the first string of any
// language. The first string found decides, even when it is empty; a text without strings counts
// as valid if it has a string reference.
int CQVSMessage::HasValidString(CQelLocString& text, uint8_t gender) {
    CServerQelAppInternal* server = ExamineServer();
    if (server == nullptr) {
        return 0;
    }
    const int language = server->GetPlayerLanguage(m_nPlayerId);
    const int moduleLanguage = server->GetModuleLanguage();
    CQelString found;
    // The comparisons with 0 and with the player's language skip lookups that an earlier step has
    // already made.
    int has = text.GetStringLoc(language, &found, gender) || (language != 0 && text.GetStringLoc(0, &found, gender)) ||
              (moduleLanguage != 0 && moduleLanguage != language &&
               text.GetStringLoc(moduleLanguage, &found, gender)) ||
              (text.GetStringCount() > 0 && text.GetString(0u, nullptr, &found, nullptr));
    // An empty string that was found makes the text invalid, and the string reference is not
    // consulted.
    if (has) {
        return found.CStr()[0] != '\0';
    }
    return text.m_dwStrRef != kNoStringRef;
}

int CQVSMessage::SendServerToPlayerExamineGui_ItemData(CQVSPlayer* player, uint64_t itemId) {
    if (player == nullptr || ExamineServer() == nullptr) {
        return 0;
    }
    CQVSItem* item = ExamineServer()->GetItemByGameObjectID(itemId);
    CreateWriteMessage(64, player->m_nPlayerID, 1);
    // An item that is gone is still answered, with the invalid id and no further fields, so the
    // receiver must test the id before reading on.
    if (item == nullptr) {
        WriteOBJECTIDServer(kExamineNoObject);
        return SendWrittenMessage(player->m_nPlayerID, kMajorExamine, 2);
    }
    CQVSCreature* creature = player->GetCreature();
    WriteOBJECTIDServer(item->m_idSelf);
    WriteBOOL(1);
    // A player without a creature gets 0 here, and below also fails the level test.
    WriteBOOL(creature != nullptr && creature->CanUseItem(item, 0, 1) ? 1 : 0);
    // The identified description is preferred, and the plain one is the fallback when the first
    // has nothing to show.
    WriteCQelLocStringServer(HasValidString(item->m_lsDescIdentified, 0) ? item->m_lsDescIdentified
                                                                         : item->m_lsDescription,
                             0);
    const uint8_t minimum = item->GetMinEquipLevel();
    const int levelOk = creature != nullptr && creature->m_pStats != nullptr &&
                        creature->m_pStats->GetLevel(0) >= minimum;
    WriteBOOL(levelOk);
    // The minimum level is sent only when it is not met, so the BOOL before it decides whether
    // this BYTE exists.
    if (!levelOk) {
        WriteBYTE(minimum);
    }
    WriteINT(item->m_nCharges);
    WriteINT(item->GetWeight());
    // Every property counted is written, active ones first.
    const size_t count = item->m_lActiveProperties.size() + item->m_lPassiveProperties.size();
    // The count is a WORD, so it is capped at 65535 and the loops below stop at the same number;
    // otherwise the receiver would read too few or too many properties.
    WriteWORD(static_cast<uint16_t>(count < 0xFFFF ? count : 0xFFFF));
    size_t written = 0;
    for (const std::vector<CQVItemProperty>* list : {&item->m_lActiveProperties, &item->m_lPassiveProperties}) {
        for (const CQVItemProperty& property : *list) {
            // The break leaves only the inner loop. The counter stays at or above the cap, so the
            // second list stops at its first property.
            if (written++ >= 0xFFFF) {
                break;
            }
            WriteWORD(property.m_nPropertyName);
            WriteWORD(property.m_nSubType);
            WriteWORD(property.m_nCostValue);
            WriteBYTE(property.m_nParam1Value);
        }
    }
    return SendWrittenMessage(player->m_nPlayerID, kMajorExamine, 2);
}

int CQVSMessage::SendServerToPlayerExamineGui_CreatureData(CQVSPlayer* player, uint64_t creatureId) {
    // The null checks run inside the condition, so a missing player or server ends in the same
    // return as an unknown creature.
    CQVSCreature* creature = player != nullptr && ExamineServer() != nullptr
                                 ? ExamineServer()->GetCreatureByGameObjectID(creatureId)
                                 : nullptr;
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    CQVSCreatureStats* stats = creature->m_pStats;
    CreateWriteMessage(64, player->m_nPlayerID, 1);
    WriteOBJECTIDServer(creature->m_idSelf);
    WriteCQelLocStringServer(stats->m_lsDescription, 0);
    WriteBOOL(1);
    // The names are copied into locals, as the writer is handed a named object for each.
    CQelLocString first = creature->GetFirstName();
    CQelLocString last = creature->GetLastName();
    WriteCQelLocStringServer(first, 0);
    WriteCQelLocStringServer(last, 0);
    const uint16_t portraitId = creature->GetPortraitId();
    WriteWORD(portraitId);
    // The resource name follows just for the two highest ids; for the others the id itself is
    // enough. The receiver has to make the same comparison.
    if (portraitId > kExamineLastNamelessPortrait) {
        WriteCResRef(creature->GetPortrait(), 16);
    }
    WriteBYTE(static_cast<uint8_t>(creature->GetDamageLevel()));
    CQVSCreature* examiner = player->GetCreature();
    // The creature's standing is worked out from the examiner's side; without an examiner 0 is
    // sent.
    WriteBYTE(static_cast<uint8_t>(
        examiner != nullptr ? CQVSObjectActionHandlers::GetAIStateReputation(examiner, creature->m_idSelf) : 0));
    // One float serves two meanings: a player character shows its level, any other creature its
    // challenge rating.
    WriteFLOAT(stats->m_bIsPC == 1 ? static_cast<float>(stats->GetLevel(0)) : stats->m_fChallengeRating);
    return SendWrittenMessage(player->m_nPlayerID, kMajorExamine, 3);
}

int CQVSMessage::SendServerToPlayerExamineGui_PlaceableData(CQVSPlayer* player, uint64_t id) {
    if (player == nullptr || ExamineServer() == nullptr) {
        return 0;
    }
    CreateWriteMessage(32, player->m_nPlayerID, 1);
    // If the placeable is not found, the message is sent with an empty body instead of being
    // dropped, so the receiver still gets an answer.
    if (CQVSPlaceable* placeable = ExamineServer()->GetPlaceableByGameObjectID(id)) {
        WriteOBJECTIDServer(placeable->m_idSelf);
        WriteCQelLocStringServer(placeable->m_sDescription, 0);
    }
    return SendWrittenMessage(player->m_nPlayerID, kMajorExamine, 4);
}

int CQVSMessage::SendServerToPlayerExamineGui_DoorData(CQVSPlayer* player, uint64_t id) {
    if (player == nullptr || ExamineServer() == nullptr) {
        return 0;
    }
    CreateWriteMessage(32, player->m_nPlayerID, 1);
    // As with placeables, an unknown door produces a message with no fields.
    if (CQVSDoor* door = ExamineServer()->GetDoorByGameObjectID(id)) {
        WriteOBJECTIDServer(door->m_idSelf);
        WriteCQelLocStringServer(door->m_sDescription, 0);
    }
    return SendWrittenMessage(player->m_nPlayerID, kMajorExamine, 6);
}

// The object is found generically first, for its id, and then tried as trigger, door and
// placeable, since each keeps its trap fields in its own class. The first match writes the trap
// type and the difficulty category.
int CQVSMessage::SendServerToPlayerExamineGui_MineData(CQVSPlayer* player, uint64_t objectId,
                                                      CQVSCreature* examiner, int flag) {
    CQVSObject* object =
        player != nullptr && ExamineServer() != nullptr ? ExamineObjectOf(objectId) : nullptr;
    if (object == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, player->m_nPlayerID, 1);
    WriteOBJECTIDServer(object->m_idSelf);
    WriteBOOL(flag);
    // Without an examiner or its statistics the rank is 0, so a DC above 20 rates as category 4.
    const int rank = examiner != nullptr && examiner->m_pStats != nullptr
                         ? examiner->m_pStats->GetSkillRank(kDisarmSkill, nullptr, 0)
                         : 0;
    if (CQVSTrigger* trigger = ExamineServer()->GetTriggerByGameObjectID(objectId)) {
        WriteBYTE(trigger->m_nTrapType);
        WriteBYTE(MineDifficultyCategory(trigger->m_bTrapDisarmable, trigger->GetDisarmDC(), rank));
    } else if (CQVSDoor* door = ExamineServer()->GetDoorByGameObjectID(objectId)) {
        WriteBYTE(door->m_nTrapType);
        WriteBYTE(MineDifficultyCategory(door->m_bTrapDisarmable, door->GetDisarmDC(), rank));
    } else if (CQVSPlaceable* placeable = ExamineServer()->GetPlaceableByGameObjectID(objectId)) {
        WriteBYTE(placeable->m_nTrapType);
        WriteBYTE(MineDifficultyCategory(placeable->m_bTrapDisarmable, placeable->GetDisarmDC(), rank));
    }
    return SendWrittenMessage(player->m_nPlayerID, kMajorExamine, 5);
}

int CQVSMessage::SendServerToPlayerDebugInfo_Creature(CQVSPlayer* player, uint64_t id) {
    CQVSCreature* creature = player != nullptr && ExamineServer() != nullptr
                                 ? ExamineServer()->GetCreatureByGameObjectID(id)
                                 : nullptr;
    CQelString faction;
    // The faction name is looked up in this test, before the message is opened, so a creature
    // without a known faction sends nothing.
    if (creature == nullptr || creature->m_pStats == nullptr || creature->m_pInventory == nullptr ||
        creature->m_pcItemRepository == nullptr || !FactionName(creature->m_pStats->m_nFactionId, &faction)) {
        return 0;
    }
    CreateWriteMessage(128, kExamineNoLanguagePlayer, 1);
    WriteOBJECTIDServer(creature->m_idSelf);
    WriteCQelString(creature->m_sTag);
    WriteCQelString(faction);
    WriteCResRef(creature->GetDialogResref(), 16);
    WriteSHORT(creature->GetCurrentHitPoints(0));
    WriteSHORT(creature->GetMaxHitPoints(0));
    WriteSHORT(creature->GetArmorClass());
    WriteINT(creature->m_nAILevel);
    WriteFLOAT(creature->m_pStats->m_fChallengeRating);
    WriteCQelString(AreaTag(creature));
    // Bit n stands for slot n. A slot counts only if its id still finds an item, and the second
    // pass writes one tag per set bit, lowest first. Items in slots 0 and 4 give the mask 0x11 and
    // two tags.
    uint32_t mask = 0;
    for (int slot = 0; slot < CQVInventory::kNumSlots; ++slot) {
        if (ExamineServer()->GetItemByGameObjectID(creature->m_pInventory->GetItemInSlot(1u << slot)) !=
            nullptr) {
            mask |= 1u << slot;
        }
    }
    WriteDWORD(mask);
    for (int slot = 0; slot < CQVInventory::kNumSlots; ++slot) {
        if (mask & (1u << slot)) {
            WriteCQelString(ItemTag(creature->m_pInventory->GetItemInSlot(1u << slot)));
        }
    }
    const CQelArrayList<uint64_t>& carried = creature->m_pcItemRepository->m_lItems;
    // The count covers all carried ids, including those that find no item; ItemTag writes an empty
    // tag for these, so count and tags match.
    WriteDWORD(static_cast<uint32_t>(carried.m_nCount));
    for (int i = 0; i < carried.m_nCount; ++i) {
        WriteCQelString(ItemTag(carried[i]));
    }
    return SendWrittenMessage(player->m_nPlayerID, kMajorDebug, 1);
}

int CQVSMessage::SendServerToPlayerDebugInfo_Item(CQVSPlayer* player, uint64_t id) {
    CQVSItem* item = player != nullptr && ExamineServer() != nullptr
                         ? ExamineServer()->GetItemByGameObjectID(id)
                         : nullptr;
    if (item == nullptr) {
        return 0;
    }
    CreateWriteMessage(32, kExamineNoLanguagePlayer, 1);
    WriteOBJECTIDServer(item->m_idSelf);
    WriteCQelString(item->m_sTag);
    // Only the passive properties are counted and listed, and of each just the property name's
    // number.
    WriteINT(static_cast<int32_t>(item->m_lPassiveProperties.size()));
    for (const CQVItemProperty& property : item->m_lPassiveProperties) {
        WriteWORD(property.m_nPropertyName);
    }
    return SendWrittenMessage(player->m_nPlayerID, kMajorDebug, 2);
}

int CQVSMessage::SendServerToPlayerDebugInfo_Placeable(CQVSPlayer* player, uint64_t id) {
    CQVSPlaceable* placeable = player != nullptr && ExamineServer() != nullptr
                                   ? ExamineServer()->GetPlaceableByGameObjectID(id)
                                   : nullptr;
    CQelString faction;
    // Both the placeable and its faction must be known, or nothing is sent.
    if (placeable == nullptr || !FactionName(placeable->m_nFactionId, &faction)) {
        return 0;
    }
    CreateWriteMessage(64, kExamineNoLanguagePlayer, 1);
    WriteOBJECTIDServer(placeable->m_idSelf);
    CQelLocString name = placeable->GetFirstName();
    WriteCQelLocStringServer(name, 0);
    WriteCQelString(placeable->m_sTag);
    WriteBYTE(placeable->m_nHardness);
    WriteSHORT(placeable->GetCurrentHitPoints(0));
    WriteBYTE(placeable->m_nFortSave);
    WriteBYTE(placeable->m_nReflexSave);
    WriteBYTE(placeable->m_nWillSave);
    WriteCResRef(placeable->m_cTemplateResRef, 16);
    WriteCQelString(faction);
    return SendWrittenMessage(player->m_nPlayerID, kMajorDebug, 3);
}

int CQVSMessage::SendServerToPlayerDebugInfo_Area(CQVSPlayer* player, uint64_t id) {
    CQVSArea* area = player != nullptr && ExamineServer() != nullptr
                         ? ExamineServer()->GetAreaByGameObjectID(id)
                         : nullptr;
    if (area == nullptr) {
        return 0;
    }
    CreateWriteMessage(32, kExamineNoLanguagePlayer, 1);
    WriteOBJECTIDServer(area->m_idSelf);
    WriteCQelString(area->m_sTag);
    return SendWrittenMessage(player->m_nPlayerID, kMajorDebug, 4);
}
