// The readers of the player's item requests: equipment and carried items
// (major 12), the inventory panel (major 13) and container panels (major 25).
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVPartyTable.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerInventoryGUI.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"

namespace {

const uint64_t kItemRequestsNoObject = CGameObject::INVALID_OBJECT_ID;
// Slots are masks with one bit each: 0x10 is slot 4, 0x20 slot 5, 0x40000 slot 18 and 0x80000 slot
// 19.
const uint32_t kRightHand = 0x10;
const uint32_t kLeftHand = 0x20;
const uint32_t kSecondRightHand = 0x40000;
const uint32_t kSecondLeftHand = 0x80000;
// A drop lands a little above the point the client names.
const float kDropLift = 0.1f;
const char kItemUseScript[] = "itemuse";

// These numbers arrive from the client, so they must match what it sends; a number not listed here
// makes the handler return 0.
enum InventoryMinor : uint8_t {
    INVENTORY_EQUIP = 1,
    INVENTORY_DROP = 3,
    INVENTORY_PICK_UP = 5,
    INVENTORY_UNEQUIP = 7,
    INVENTORY_WEAPON_PAIR = 11,
    INVENTORY_ITEM_USE = 12,
    INVENTORY_LEARN_SCROLL = 13
};

CServerQelAppInternal* ItemRequestsServer() {
    return CServerQelAppInternal::s_pInternal;
}

// The reads give back a value even when the body is too short, so each handler reads its whole
// body, asks here, and only then acts on the values.
int BodySound(CQVSMessage& m) {
    return !m.MessageReadOverflow() && !m.MessageReadUnderflow();
}

// The creature equip and unequip act for: the party member whose top menu
// the client shows, else the player's own creature. 0 when a member is shown
// that has no creature (the request then ends without an answer).
int ActingCreature(CQVSPlayer* player, CQVSCreature** out) {
    const auto shown = g_cServerQelAppServices.GetTopMenuOverrideCharacter;
    const int index = shown != nullptr ? shown() : -1;
    // With no member shown the result is 1 even if the player has no creature. Callers must
    // therefore still test the pointer, and they answer that case with a cancel message.
    if (index == -1) {
        *out = player->GetCreature();
        return 1;
    }
    CQVPartyTable* party = CQVSCreature::PartyTable();
    *out = party != nullptr ? ItemRequestsServer()->GetCreatureByGameObjectID(party->GetNPCObject(index))
                            : nullptr;
    return *out != nullptr;
}

// After an equipment change a fighting creature takes up its target again.
void ResumeFight(CQVSCreature* creature) {
    // The target is read after ClearForEquipment has run, so resuming relies on m_oidRoundTarget
    // outlasting the removal of the round's actions. Called last, it adds the attack behind the
    // equipment change.
    CQVSCombatRound* round = creature->m_pcCombatRound;
    if (round != nullptr && round->m_oidRoundTarget != kItemRequestsNoObject) {
        creature->AddAttackActions(round->m_oidRoundTarget, 0, 0, 0, 0, 0, 1, 1, 10009, 1500, 1, 0, 0, 4, 0);
    }
}

// Actions are kept in two places, the creature and its combat round, and both are emptied so that
// nothing queued earlier comes before the equipment change.
void ClearForEquipment(CQVSCreature* creature) {
    creature->ClearAllActions(1);
    if (creature->m_pcCombatRound != nullptr) {
        creature->m_pcCombatRound->RemoveAllActions();
    }
}

// The item's possessor is the player's creature or a party member, directly
// or through a container item one of them holds.
int HeldByParty(CQVSPlayer* player, CQVSItem* item) {
    CServerQelAppInternal* server = ItemRequestsServer();
    CQVSObject* own = player->GetGameObject();
    uint64_t holder = item->GetPossessor();
    // Only one container level is followed. For an item in bag 7 held by creature 3, the holder
    // goes from 7 to 3; with a bag inside a bag the holder is still an item, no creature is found
    // and the answer is 0.
    if (CQVSItem* container = server->GetItemByGameObjectID(holder)) {
        holder = container->GetPossessor();
    }
    CQVSCreature* creature = server->GetCreatureByGameObjectID(holder);
    return creature != nullptr && ((own != nullptr && own->m_idSelf == holder) || creature->m_bPartyMember);
}

// A bad body or a shown member without a creature ends with 0 and no answer. A missing creature,
// an unknown item or a slot that does not fit is answered with a cancel carrying the client's own
// id and slot.
int InventoryEquip(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t itemId = m.ReadOBJECTIDServer();
    const uint32_t slot = m.ReadDWORD();
    CQVSCreature* creature = nullptr;
    if (!BodySound(m) || !ActingCreature(player, &creature)) {
        return 0;
    }
    // A weapon that fits a hand of the first set fits that of the second.
    uint32_t mask = slot;
    // Slot 0x80000 gives the mask 0x80020, so an item that lists only 0x20 passes the test. The
    // equip action still gets the slot that was asked for.
    mask |= slot == kSecondLeftHand ? kLeftHand : 0;
    mask |= slot == kSecondRightHand ? kRightHand : 0;
    CQVSItem* item = ItemRequestsServer()->GetItemByGameObjectID(itemId);
    CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
    if (creature == nullptr || base == nullptr ||
        (static_cast<uint32_t>(base->m_nEquipableSlots) & mask) == 0) {
        return m.SendServerToPlayerInventory_EquipCancel(player->m_nPlayerID, itemId, slot);
    }
    // The order matters: old actions go first, then the equip action is added, then the attack.
    ClearForEquipment(creature);
    creature->AddEquipItemActions(itemId, slot, 1, 1, 0, 1, 0, 0);
    ResumeFight(creature);
    return 1;
}

// The two requests share the leading item id and differ after it: a drop carries three floats, a
// pick-up a second id and a byte. Unlike equipping, both act for the player's own creature, not
// for a shown party member.
int InventoryDropOrPickUp(CQVSMessage& m, CQVSPlayer* player, int drop) {
    const uint64_t itemId = m.ReadOBJECTIDServer();
    Vector point;
    uint64_t second = kItemRequestsNoObject;
    uint8_t value = 0;
    if (drop) {
        point.x = m.ReadFLOAT();
        point.y = m.ReadFLOAT();
        point.z = m.ReadFLOAT() + kDropLift;
    } else {
        second = m.ReadOBJECTIDServer();
        value = m.ReadBYTE();
    }
    if (!BodySound(m)) {
        return 0;
    }
    CQVSCreature* creature = player->GetCreature();
    // The client is told of the refusal with the cancel message that fits its request.
    if (creature == nullptr) {
        return drop ? m.SendServerToPlayerInventory_DropCancel(player->m_nPlayerID, itemId)
                    : m.SendServerToPlayerInventory_PickupCancel(player->m_nPlayerID, itemId);
    }
    creature->ActionManager(2);
    if (drop) {
        creature->AddDropItemActions(itemId, point, 0);
    } else {
        creature->AddPickUpItemActions(itemId, second, value);
    }
    return 1;
}

// Follows the same course as InventoryEquip. The item only has to exist here; the destination is
// handed on to the unequip action.
int InventoryUnequip(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t itemId = m.ReadOBJECTIDServer();
    const uint64_t destination = m.ReadOBJECTIDServer();
    CQVSCreature* creature = nullptr;
    if (!BodySound(m) || !ActingCreature(player, &creature)) {
        return 0;
    }
    if (creature == nullptr || ItemRequestsServer()->GetItemByGameObjectID(itemId) == nullptr) {
        return m.SendServerToPlayerInventory_UnequipCancel(player->m_nPlayerID, itemId);
    }
    ClearForEquipment(creature);
    creature->AddUnequipActions(itemId, destination, 1, 1, 0, 0, 0);
    ResumeFight(creature);
    return 1;
}

// 1 when the equipment holds the item in one of its own slots 0 to 15.
int WornInOwnSlot(CQVSCreature* creature, CQVSItem* item, CQVBaseItem* base) {
    // A slot of 0 means the item is not worn. The bound 0x10000 shuts out slots 16 and up, so a
    // weapon in the second set (0x40000 or 0x80000) does not count.
    const uint32_t slot = creature->GetSlotFromItem(item);
    return slot != 0 && slot < 0x10000 && (static_cast<uint32_t>(base->m_nEquipableSlots) & slot) != 0;
}

int CarriedOrEquipped(CQVSCreature* creature, CQVSItem* item) {
    return creature->GetSlotFromItem(item) != 0 ||
           (creature->m_pcItemRepository != nullptr &&
            creature->m_pcItemRepository->GetItemInRepository(item, 1));
}

// The lowest of slots 0 to 19 the base item fits; 0 for none.
uint32_t LowestSlot(CQVBaseItem* base) {
    // An item that fits 0x30 gets 0x10, since bit 4 is met before bit 5.
    for (int i = 0; i < CQVInventory::kNumSlots; ++i) {
        if (static_cast<uint32_t>(base->m_nEquipableSlots) & (1u << i)) {
            return 1u << i;
        }
    }
    return 0;
}

void EquipInto(CQVSCreature* creature, CQVSItem* item, uint32_t slot) {
    // LowestSlot returns 0 for an item that fits nowhere, and such an item is skipped here.
    if (slot != 0) {
        creature->AddEquipItemActions(item->m_idSelf, slot, 1, 0, 0, 1, 0, 0);
    }
}

// Takes off what the slot holds unless it is the item to keep. The inventory is used without a
// test, so the caller must have checked it, as InventoryWeaponPair does.
void UnequipSlotUnless(CQVSCreature* creature, uint32_t slot, CQVSItem* keep) {
    const uint64_t held = creature->m_pInventory->GetItemInSlot(slot);
    if (held != kItemRequestsNoObject && held != keep->m_idSelf) {
        creature->AddUnequipActions(held, kItemRequestsNoObject, 1, 0, 0, 0, 0);
    }
}

// A goes to the right hand and B (when sent) to the left; a pair already
// worn comes off instead.
int InventoryWeaponPair(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t idA = m.ReadOBJECTIDServer();
    const int hasB = m.ReadBOOL();
    // The second id is in the body only when the flag is set; reading it regardless would run past
    // the end.
    const uint64_t idB = hasB ? m.ReadOBJECTIDServer() : kItemRequestsNoObject;
    CQVSCreature* creature = player->GetCreature();
    if (!BodySound(m) || creature == nullptr || creature->m_pInventory == nullptr) {
        return 0;
    }
    CServerQelAppInternal* server = ItemRequestsServer();
    CQVSItem* a = server->GetItemByGameObjectID(idA);
    CQVSItem* b = hasB ? server->GetItemByGameObjectID(idB) : nullptr;
    CQVBaseItem* baseA = a != nullptr ? a->GetBaseItem() : nullptr;
    CQVBaseItem* baseB = b != nullptr ? b->GetBaseItem() : nullptr;
    // A must exist, be held by the creature and have a base item. An unknown B does not stop the
    // request, which then goes on with A; a B without a base item does.
    if (a == nullptr || !CarriedOrEquipped(creature, a) || baseA == nullptr ||
        (b != nullptr && baseB == nullptr)) {
        return 0;
    }
    // Alone, A counts as worn in any of its own slots 0 to 15. With B it must be in the right hand
    // exactly, so a pair held the other way round is equipped anew rather than taken off.
    const int wornA =
        WornInOwnSlot(creature, a, baseA) && (!hasB || creature->GetSlotFromItem(a) == kRightHand);
    // Without B this half of the test holds by itself; a B that was sent but not found makes it
    // fail.
    const int wornB = !hasB || (b != nullptr && WornInOwnSlot(creature, b, baseB));
    // The request works as a switch: sent again once the pair is worn, it takes both off.
    if (wornA && wornB) {
        creature->AddUnequipActions(idA, kItemRequestsNoObject, 1, 0, 0, 0, 0);
        if (b != nullptr) {
            creature->AddUnequipActions(idB, kItemRequestsNoObject, 1, 0, 0, 0, 0);
        }
        return 1;
    }
    // B is placed before A. A B with a weapon type goes to the left hand, any other to the lowest
    // slot it fits.
    if (b != nullptr && CarriedOrEquipped(creature, b)) {
        EquipInto(creature, b, baseB->m_nWeaponType != 0 ? kLeftHand : LowestSlot(baseB));
    }
    // A must be a weapon and fit the right hand; otherwise it goes to its lowest slot, for example
    // 0x2 for an item that fits 0x2 and 0x100.
    const int rightHand = baseA->m_nWeaponType != 0 && (baseA->m_nEquipableSlots & kRightHand) != 0;
    EquipInto(creature, a, rightHand ? kRightHand : LowestSlot(baseA));
    // With a pair, whatever else the hands hold is taken off. With A alone no such action is
    // added, so the other hand is not cleared here.
    if (b != nullptr) {
        UnequipSlotUnless(creature, kRightHand, a);
        UnequipSlotUnless(creature, kLeftHand, b);
    }
    return 1;
}

// Only an item the party holds may run the item-use script or be learnt.
int InventoryItemUse(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    CQVSItem* item = ItemRequestsServer()->GetItemByGameObjectID(id);
    // The lookup runs before the body check, but nothing acts on its result until the check has
    // passed.
    if (!BodySound(m) || item == nullptr || !HeldByParty(player, item) || g_pVirtualMachine == nullptr) {
        return 0;
    }
    g_pVirtualMachine->RunScript(CQelString(kItemUseScript), static_cast<uint32_t>(id), 1);
    return 1;
}

int InventoryLearnScroll(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    CQVSCreature* creature = player->GetCreature();
    CQVSItem* scroll = ItemRequestsServer()->GetItemByGameObjectID(id);
    if (!BodySound(m) || creature == nullptr || scroll == nullptr || !HeldByParty(player, scroll)) {
        return 0;
    }
    // The player's own creature learns the scroll, even when another party member holds it. The
    // answer goes out without regard to what LearnScroll achieved.
    creature->LearnScroll(id);
    return m.SendServerToPlayerInventory_LearnScroll(player->m_nPlayerID, id);
}

}  // namespace

// Picks the reader by minor number. Each one reads its own body from here on, so nothing may be
// read before the switch.
int CQVSMessage::HandlePlayerToServerInventoryMessage(CQVSPlayer* player, uint8_t minor) {
    if (MessageReadOverflow()) {
        return 0;
    }
    switch (minor) {
        case INVENTORY_EQUIP:
            return InventoryEquip(*this, player);
        case INVENTORY_DROP:
            return InventoryDropOrPickUp(*this, player, 1);
        case INVENTORY_PICK_UP:
            return InventoryDropOrPickUp(*this, player, 0);
        case INVENTORY_UNEQUIP:
            return InventoryUnequip(*this, player);
        case INVENTORY_WEAPON_PAIR:
            return InventoryWeaponPair(*this, player);
        case INVENTORY_ITEM_USE:
            return InventoryItemUse(*this, player);
        case INVENTORY_LEARN_SCROLL:
            return InventoryLearnScroll(*this, player);
        default:
            return 0;
    }
}

int CQVSMessage::HandlePlayerToServerGuiInventoryMessage(CQVSPlayer* player, uint8_t minor) {
    // The byte is read before the minor is looked at, so a message too short for it gives 0
    // whatever its minor; other minors are then accepted and ignored.
    const uint8_t open = ReadBYTE();
    if (!BodySound(*this)) {
        return 0;
    }
    if (minor != 1 || player->m_pInventoryGUI == nullptr) {
        return 1;
    }
    player->m_pInventoryGUI->SetOpen(open != 0);
    return 1;
}

// Taking everything is honoured only for the container the player has open.
int CQVSMessage::HandlePlayerToServerGuiContainerMessage(CQVSPlayer* player, uint8_t minor) {
    if (minor != 2) {
        return 1;
    }
    const uint64_t id = ReadOBJECTIDServer();
    const int takeAll = ReadBOOL();
    if (!BodySound(*this)) {
        return 0;
    }
    const uint64_t closer = player->m_oidNWSObject;
    // Worked out before the close call, which may change the player's panel, and used again after
    // it.
    const int isOpen = player->m_pContainerGUI != nullptr && player->m_pContainerGUI->m_oidContainer == id;
    CServerQelAppInternal* server = ItemRequestsServer();
    if (CQVSPlaceable* placeable = server->GetPlaceableByGameObjectID(id)) {
        // A container that is not the open one is still closed, but nothing is taken from it.
        placeable->CloseInventory(closer, takeAll && isOpen);
    } else if (CQVSItem* container = server->GetItemByGameObjectID(id)) {
        container->CloseInventory(closer, takeAll && isOpen);
    } else {
        return 0;
    }
    // Only the open container is forgotten. If 9 is open and a late message names 7, then 7 is
    // closed and 9 stays open.
    if (isOpen) {
        player->m_pContainerGUI->m_oidContainer = kItemRequestsNoObject;
    }
    return 1;
}
