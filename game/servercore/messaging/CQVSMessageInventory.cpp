// Panel pieces of the object-update stream: the item lists of the
// inventory and container panels, the remembered equipment slots, and the
// party bar's records of the other party members.
#include "CItemRepository.h"
#include "CLastUpdateObject.h"
#include "CQVInventory.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSMessageUpdateValues.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CServerQelAppInternal.h"

using namespace UpdateValues;

namespace {

// A party member that moved this far (squared, ground plane) is sent again.
constexpr float kPartyMoveSquared = 4.0f;
// A container item's grid column and row: none.
constexpr uint8_t kNoGridPlace = 255;

// Gives null when no server exists, so callers can treat a missing server and a missing item
// alike.
CQVSItem* ItemById(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? server->GetItemByGameObjectID(id) : nullptr;
}

// A missing item counts as a stack of 0 with a cost of 0. An entry stored with those values
// compares equal on the next pass, so an id without an item is not reported as changed each time.
uint32_t StackSize(CQVSItem* item) { return item != nullptr ? item->m_nStackSize : 0; }
uint32_t Cost(CQVSItem* item) { return item != nullptr ? item->GetCost() : 0; }

// The live party values of a member, in the record's order.
struct PartyState {
    uint16_t m_nAIStateMask;
    uint8_t m_nAIActionState;
    uint16_t m_nActivityFlags;
    uint64_t m_oidAITarget;
    uint8_t m_nReputation;
    int32_t m_bCombatState;
    uint8_t m_nStealthMode;
    // Current, base, temporary and maximum points, in that order; the comparison and the store
    // below both index by it, and m_nPsiPoints uses the same order.
    int16_t m_nHitPoints[4];
    int16_t m_nPsiPoints[4];
    int32_t m_nStatus[7];
};

// The comparison and the store both take their values from here, so the same narrowing casts apply
// on either side. A cast made on one side only could leave a value that looks changed on every
// pass.
PartyState ReadPartyState(CQVSCreature* playerCreature, CQVSCreature* member) {
    PartyState s{};
    s.m_nAIStateMask = member->m_nAIStateMask;
    s.m_nAIActionState = member->m_nAIActionState;
    s.m_nActivityFlags = static_cast<uint16_t>(member->m_nActivityFlags);
    s.m_oidAITarget = member->m_oidAIActionTarget;
    // With no player creature there is nobody to measure the reputation from, so 2 stands in. Both
    // callers must pass the same creature, or this value alone would mark the AI group as changed.
    s.m_nReputation = playerCreature != nullptr
                          ? static_cast<uint8_t>(CQVSObjectActionHandlers::GetAIStateReputation(playerCreature,
                                                                                                 member->m_idSelf))
                          : 2;
    s.m_bCombatState = member->m_bCombatState;
    s.m_nStealthMode = member->m_nStealthMode;
    s.m_nHitPoints[0] = CurrentHitPoints(member);
    s.m_nHitPoints[1] = static_cast<int16_t>(member->m_nBaseHitPoints);
    s.m_nHitPoints[2] = static_cast<int16_t>(member->m_nTemporaryHitPoints);
    s.m_nHitPoints[3] = MaxHitPoints(member);
    PsiPoints(member, s.m_nPsiPoints);
    int32_t party[5];
    PartyValues(member, party);
    for (int i = 0; i < 5; ++i) {
        s.m_nStatus[i] = party[i];
    }
    // PartyValues fills only the first five entries. These two are fixed at 0, so they can mark a
    // difference only while the record holds something else there.
    s.m_nStatus[5] = 0;
    s.m_nStatus[6] = 0;
    return s;
}

}  // namespace

// Without a repository nothing is written and the sent list stays as it was, so no deletions go
// out for it.
void CQVSMessage::WriteRepositoryUpdate(CQVSPlayer*, CQVSObject* owner, CItemRepository* items,
                                        CQVSPlayerLUOInventory* sent, uint8_t list, char letter) {
    if (items == nullptr) {
        return;
    }
    WriteItemListUpdate(owner, items->m_lItems, sent, list, letter);
}

// Walks the live and the sent list together from their ends and writes what turns the second into
// the first. With sent A, B, C and live X, A, C: C matches, B is deleted, A matches, and X is
// added at the head, which leaves X, A, C. Items that only changed places are deleted and added
// again.
void CQVSMessage::WriteItemListUpdate(CQVSObject* owner, const CQelArrayList<uint64_t>& items,
                                      CQVSPlayerLUOInventory* sent, uint8_t list, char letter) {
    if (sent == nullptr || sent->List(list) == nullptr) {
        return;
    }
    CQVSCreature* creature = owner != nullptr ? owner->AsQVSCreature() : nullptr;
    // Starts each record: 'G', the panel letter, the action, then the id. The two grid bytes come
    // before the id and only for an item added to a container, so a reader must know letter and
    // action first.
    auto record = [this, letter](char action, uint64_t id) {
        WriteCHAR('G');
        WriteCHAR(letter);
        WriteCHAR(action);
        if (letter == 'C' && action == 'A') {
            // The column and row of the container's grid; the server keeps
            // no grid place, so the client puts the item where it finds room.
            WriteBYTE(kNoGridPlace);
            WriteBYTE(kNoGridPlace);
        }
        WriteOBJECTIDServer(id);
    };
    CQelLinkedListNode* position = nullptr;
    sent->ItemListSetEnd(position, list);
    // The walk runs backwards because new entries go in at the head, which keeps the sent list in
    // live order. An empty live list starts at -1, skips this loop and leaves the deleting to the
    // last one.
    int index = items.m_nCount - 1;
    while (index >= 0) {
        const uint64_t id = items[index];
        CQVSItem* item = ItemById(id);
        CQVSPlayerLUOInventoryItem* entry = sent->ItemListGetUpdateItem(position, list);
        // The sent list is used up, so this and each remaining live item is new.
        if (entry == nullptr) {
            record('A', id);
            // An id without an item still gets its 'A' record, but no appearance or properties
            // follow it.
            if (item != nullptr) {
                AddItemAppearanceToMessage(item);
                AddActiveItemPropertiesToMessage(item, creature);
            }
            sent->ItemListAddHead(id, list, StackSize(item), Cost(item));
            --index;
        } else if (entry->m_oidItem == id) {
            const uint32_t stack = StackSize(item);
            const uint32_t cost = Cost(item);
            // Both values are sent even if one changed: a stack going from 10 to 9 at cost 50
            // writes 9 and 50.
            if (entry->m_nStackSize != stack || entry->m_nCost != cost) {
                record('U', id);
                WriteDWORD(stack);
                WriteDWORD(cost);
                entry->m_nStackSize = stack;
                entry->m_nCost = cost;
            }
            sent->ItemListGetPrev(position, list);
            --index;
        } else {
            // The index stays where it is, so the same live item is tried against the next sent
            // entry.
            record('D', entry->m_oidItem);
            // The neighbour is looked up before the removal, because the removed node can no
            // longer lead to it.
            CQelLinkedListNode* previous = position;
            sent->ItemListGetPrev(previous, list);
            sent->ItemListRemove(position, list);
            position = previous;
        }
    }
    // Entries still left have no live item to match and are deleted.
    while (CQVSPlayerLUOInventoryItem* entry = sent->ItemListGetUpdateItem(position, list)) {
        record('D', entry->m_oidItem);
        CQelLinkedListNode* previous = position;
        sent->ItemListGetPrev(previous, list);
        sent->ItemListRemove(position, list);
        position = previous;
    }
}

// Stores what a slot holds now as already sent and writes nothing to the message. The slot is an
// index, not a mask.
void CQVSMessage::UpdateLastUpdateInventory(CQVSPlayer* player, uint32_t slot) {
    if (player == nullptr || player->GetGameObject() == nullptr || player->m_pInventoryGUI == nullptr ||
        slot >= static_cast<uint32_t>(CQVSPlayerLUOInventory::kSlots)) {
        return;
    }
    CQVSCreature* panel = GetPanelCreature(player);
    if (panel == nullptr || panel->m_pInventory == nullptr) {
        return;
    }
    CQVSPlayerLUOInventory* sent = player->m_pInventoryGUI->m_pLastInventory;
    // The inventory wants a mask, so index 4 becomes 0x10.
    const uint64_t itemId = panel->m_pInventory->GetItemInSlot(1u << slot);
    CQVSItem* item = itemId != kNone ? ItemById(itemId) : nullptr;
    // The id is taken from the item found, so a slot whose id leads to no item is remembered as
    // empty.
    sent->m_oidSlots[slot] = item != nullptr ? item->m_idSelf : kNone;
    sent->m_nSlotStackSizes[slot] = item != nullptr ? item->m_nStackSize : 0xFFFFFFFFu;
}

// Finds or creates the player's record of the member and reports which groups differ. The compared
// values are not stored here, so the same bits come back until StoreValuesInLastUpdatePartyObject
// is called with them.
void CQVSMessage::TestPartyObjectUpdateDifferences(CQVSPlayer* player, CQVSCreature* member,
                                                   CLastUpdatePartyObject** out, uint32_t* mask) {
    *mask = 0;
    CLastUpdatePartyObject* record = nullptr;
    for (CQelLinkedListNode* pos = player->m_lLastUpdatePartyObjects.GetHeadPos(); pos != nullptr;
         pos = pos->m_pNext) {
        CLastUpdatePartyObject* candidate = player->m_lLastUpdatePartyObjects.GetAtPos(pos);
        if (candidate->m_nId == member->m_idSelf) {
            record = candidate;
            break;
        }
    }
    if (record == nullptr) {
        record = new CLastUpdatePartyObject(member->m_idSelf);
        player->m_lLastUpdatePartyObjects.AddHead(record);
        *out = record;
        *mask = 0x56660;
        // 0x56660 joins 0x40000, 0x10000, 0x4000, 0x2000, 0x400, 0x200, 0x40 and 0x20. The psi bit
        // 0x80000 is not among them, so psi points are first compared on the next call.
        return;
    }
    *out = record;
    record->m_bTouched = 1;
    // Must come before ReadPartyState, which copies the AI fields.
    member->ComputeAIState();
    CQVSCreature* own = PlayerCreature(player);
    const PartyState s = ReadPartyState(own, member);
    uint32_t m = 0;
    if (s.m_nAIStateMask != record->m_nAIStateMask || s.m_nAIActionState != record->m_nAIActionState ||
        s.m_nActivityFlags != record->m_nActivityFlags || s.m_oidAITarget != record->m_oidAITarget ||
        s.m_nReputation != record->m_nAIReputation || s.m_bCombatState != record->m_bCombatState ||
        s.m_nStealthMode != record->m_nStealthMode) {
        m |= 0x40;
    }
    // A new area also sets the position bit, because the distance test below says nothing about
    // coordinates taken from two different areas.
    if (member->m_oidArea != record->m_oidArea) {
        m |= 0x40000 | 0x200;
    }
    if (own != nullptr && member->m_oidArea == own->m_oidArea) {
        // The distance is taken from the last stored position, not the last pass, so small steps
        // add up: four steps of 0.5 along x give 2 * 2 = 4 and set the bit.
        const float dx = member->m_vPosition.x - record->m_vPosition.x;
        const float dy = member->m_vPosition.y - record->m_vPosition.y;
        if (dx * dx + dy * dy >= kPartyMoveSquared) {
            m |= 0x200;
        }
    }
    if (s.m_nHitPoints[0] != record->m_nCurrentHitPoints || s.m_nHitPoints[1] != record->m_nBaseHitPoints ||
        s.m_nHitPoints[2] != record->m_nTemporaryHitPoints || s.m_nHitPoints[3] != record->m_nMaxHitPoints) {
        m |= 0x400;
    }
    if (s.m_nPsiPoints[0] != record->m_nCurrentPsiPoints || s.m_nPsiPoints[1] != record->m_nBasePsiPoints ||
        s.m_nPsiPoints[2] != record->m_nTemporaryPsiPoints || s.m_nPsiPoints[3] != record->m_nMaxPsiPoints) {
        m |= 0x80000;
    }
    for (int i = 0; i < 7; ++i) {
        if (s.m_nStatus[i] != record->m_nPartyStatus[i]) {
            m |= 0x4000;
        }
    }
    if (member->GetPortraitId() != record->m_nPortraitId || !(member->GetPortrait() == record->m_cPortrait)) {
        m |= 0x20;
    }
    *mask = m;
}

// Copies only the groups named in the mask, so a group left out is still found different next
// time. It reads the member afresh, so it belongs right after the comparison, before the member
// changes.
void CQVSMessage::StoreValuesInLastUpdatePartyObject(CQVSCreature* playerCreature, CLastUpdatePartyObject* record,
                                                     CQVSCreature* member, uint32_t mask) {
    if (record == nullptr || member == nullptr) {
        return;
    }
    const PartyState s = ReadPartyState(playerCreature, member);
    if (mask & 0x40) {
        record->m_nAIStateMask = s.m_nAIStateMask;
        record->m_nAIActionState = s.m_nAIActionState;
        record->m_nActivityFlags = s.m_nActivityFlags;
        record->m_oidAITarget = s.m_oidAITarget;
        record->m_nAIReputation = s.m_nReputation;
        record->m_bCombatState = s.m_bCombatState;
        record->m_nStealthMode = s.m_nStealthMode;
    }
    if (mask & 0x40000) {
        record->m_oidArea = member->m_oidArea;
    }
    // Height is left out, as the movement test compares only x and y.
    if (mask & 0x200) {
        record->m_vPosition.x = member->m_vPosition.x;
        record->m_vPosition.y = member->m_vPosition.y;
    }
    if (mask & 0x400) {
        record->m_nCurrentHitPoints = s.m_nHitPoints[0];
        record->m_nBaseHitPoints = s.m_nHitPoints[1];
        record->m_nTemporaryHitPoints = s.m_nHitPoints[2];
        record->m_nMaxHitPoints = s.m_nHitPoints[3];
    }
    if (mask & 0x80000) {
        record->m_nCurrentPsiPoints = s.m_nPsiPoints[0];
        record->m_nBasePsiPoints = s.m_nPsiPoints[1];
        record->m_nTemporaryPsiPoints = s.m_nPsiPoints[2];
        record->m_nMaxPsiPoints = s.m_nPsiPoints[3];
    }
    if (mask & 0x4000) {
        for (int i = 0; i < 7; ++i) {
            record->m_nPartyStatus[i] = s.m_nStatus[i];
        }
    }
    if (mask & 0x20) {
        record->m_nPortraitId = member->GetPortraitId();
        record->m_cPortrait = member->GetPortrait();
    }
}
