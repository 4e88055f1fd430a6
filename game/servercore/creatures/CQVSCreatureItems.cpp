// The creature's carried items: its list (or the party's shared one), taking
// an item in from its holder and giving one up, and paying out credits.
#include <cmath>

#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVSArea.h"
#include "CQVSMessage.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlayer.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CQVSStore.h"
#include "CServerQelApp.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"

namespace {

CServerQelAppInternal* CreatureItemsServer() {
    return CServerQelAppInternal::s_pInternal;
}

// One null result covers a missing server, the invalid id, an id that finds nothing and an object
// of another kind, so callers need a single test.
CQVSObject* CreatureItemsObjectOf(uint64_t id) {
    CServerQelAppInternal* server = CreatureItemsServer();
    CGameObject* object = server != nullptr && id != CGameObject::INVALID_OBJECT_ID ? server->GetGameObject(id)
                                                                                      : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// Takes the item away from whoever holds it now: a creature, a container
// item, a placeable, a store, or the ground.
void TakeFromHolder(CQVSItem* item, int feedback) {
    // An item whose possessor id finds no object is treated as lying on the ground. If it has no
    // area either, nothing is done, which lets an item that is nowhere yet pass through.
    CQVSObject* holder = CreatureItemsObjectOf(item->GetPossessor());
    if (holder == nullptr) {
        if (item->GetArea() != nullptr) {
            item->RemoveFromArea();
        }
        return;
    }
    if (CQVSCreature* creature = holder->AsQVSCreature()) {
        // The creature's own RemoveItem also covers equipped items and items inside its bags, and
        // clears the possessor. The other branches here leave the possessor id alone; AcquireItem
        // writes the new one afterwards.
        creature->RemoveItem(item, 1, feedback, nullptr);
    } else if (CQVSItem* container = holder->AsQVSItem()) {
        if (container->GetItemRepository() != nullptr) {
            container->GetItemRepository()->RemoveItem(item);
        }
    } else if (CQVSPlaceable* placeable = holder->AsQVSPlaceable()) {
        placeable->RemoveItem(item->m_idSelf);
    } else if (CQVSStore* store = holder->AsQVSStore()) {
        store->RemoveItem(item);
    }
}

}  // namespace

// The party's shared list is given out only when shared is exactly 1, the creature is a party
// member and the party table can be reached. Otherwise the answer is the creature's own list. The
// result can be null, so callers test it.
CItemRepository* CQVSCreature::GetItemRepository(int shared) {
    CServerQelAppInternal* server = CreatureItemsServer();
    if (shared == 1 && m_bPartyMember && server != nullptr && server->m_pFacade != nullptr) {
        if (CQVPartyTable* party = server->m_pFacade->GetPartyTable()) {
            return party->GetPartyItems();
        }
    }
    return m_pcItemRepository;
}

// Moves an item into the carried list or into a container the creature carries. Every check that
// can refuse comes before TakeFromHolder, so a return of 0 leaves the item where it was. Passing
// the invalid id as fromId skips the check on the holder.
int CQVSCreature::AcquireItem(CQVSItem** itemRef, uint64_t fromId, uint64_t containerId, int feedback) {
    CQVSItem* item = itemRef != nullptr ? *itemRef : nullptr;
    if (item == nullptr) {
        return 0;
    }
    // The item must come from the holder named: itself or a container of it.
    if (fromId != INVALID_OBJECT_ID && item->GetPossessor() != fromId) {
        // One level of nesting is accepted: an item in a bag held by fromId passes, an item in a
        // bag inside another bag does not.
        CQVSObject* holder = CreatureItemsObjectOf(item->GetPossessor());
        CQVSItem* container = holder != nullptr ? holder->AsQVSItem() : nullptr;
        if (container == nullptr || container->GetPossessor() != fromId) {
            return 0;
        }
    }
    CItemRepository* list = GetItemRepository(1);
    // The possessor is this creature even when the list is the party's shared one.
    uint64_t possessor = m_idSelf;
    if (containerId != INVALID_OBJECT_ID) {
        CQVSObject* object = CreatureItemsObjectOf(containerId);
        CQVSItem* container = object != nullptr ? object->AsQVSItem() : nullptr;
        // The container must be carried by this creature, and the item must not have a repository
        // of its own. That keeps containers one level deep, which is as deep as RemoveItem looks
        // when it has to find an item again.
        if (container == nullptr || container->GetItemRepository() == nullptr ||
            container->GetPossessor() != m_idSelf || item->GetItemRepository() != nullptr) {
            return 0;
        }
        list = container->GetItemRepository();
        possessor = containerId;
    }
    if (list == nullptr) {
        return 0;
    }
    TakeFromHolder(item, feedback);
    // The id is read before AddItem, which gets the caller's pointer by address and may change it,
    // for instance when the item goes into an existing stack. Comparing ids afterwards shows
    // whether the same item is still there, and only then is its possessor set.
    const uint64_t id = item->m_idSelf;
    list->AddItem(itemRef, 1, feedback, 1);
    if (*itemRef != nullptr && (*itemRef)->m_idSelf == id) {
        (*itemRef)->SetPossessor(possessor, 1, feedback, INVALID_OBJECT_ID);
    }
    return 1;
}

// Gives up an item from an equipment slot, the carried lists or a bag in them, and returns 1 if it
// was found. The item is not destroyed; it is left without a possessor, and the caller decides
// what becomes of it. The second parameter is not used.
int CQVSCreature::RemoveItem(CQVSItem* item, int, int feedback, CQVSItem** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    if (item == nullptr) {
        return 0;
    }
    int held = 0;
    // An equipped item is taken off the way the unequip action does it (a
    // left-hand weapon moves over to the right hand), into the carried
    // items without merging, so that it stays the one item that then
    // leaves them below.
    if (GetSlotFromItem(item) != 0 && !RunUnequip(item->m_idSelf, INVALID_OBJECT_ID, 0, out, 0, 0)) {
        // Reached when RunUnequip declines. The item then comes straight out of its slot and
        // counts as held, so the list search is skipped. When RunUnequip succeeds, held stays 0
        // and the search below finds the item among the carried ones.
        UnequipItem(item);
        held = 1;
    }
    // The shared list is searched before the creature's own, because a party member's item may be
    // in either. For other creatures both entries are the same list, and the second pass merely
    // repeats a failed search.
    for (CItemRepository* list : {GetItemRepository(1), m_pcItemRepository}) {
        if (list == nullptr || held) {
            continue;
        }
        if (list->RemoveItem(item)) {
            held = 1;
            break;
        }
        // Only when the item is not directly in the list are the containers in it tried, one level
        // deep, stopping at the first that gives the item up.
        for (int i = 0; i < list->GetItemCount() && !held; ++i) {
            CQVSItem* container = list->ItemListGetItem(i);
            CItemRepository* contents = container != nullptr ? container->GetItemRepository() : nullptr;
            held = contents != nullptr && contents->RemoveItem(item);
        }
    }
    if (held) {
        // The possessor is cleared only after something gave the item up, so a failed call does
        // not orphan an item held by someone else.
        item->SetPossessor(INVALID_OBJECT_ID, 1, feedback, INVALID_OBJECT_ID);
    }
    return held;
}

// Uses one unit of a carried item and returns 1 if there was one to use. A stack of 3 becomes 2
// and stays in place; a stack of 1 is removed, and a destroy event is posted for it.
int CQVSCreature::UseUpCarriedItem(CQVSItem* item) {
    CItemRepository* carried = GetItemRepository(1);
    if (item == nullptr || carried == nullptr || !carried->GetItemInRepository(item, 1)) {
        return 0;
    }
    if (item->m_nStackSize > 1) {
        --item->m_nStackSize;
        return 1;
    }
    // The id is kept for the player message and the destroy event. The item leaves the lists
    // first, so neither refers to something still carried.
    const uint64_t itemId = item->m_idSelf;
    RemoveItem(item, 0, 1, nullptr);
    CServerQelAppInternal* server = CreatureItemsServer();
    CQVSPlayer* player = GetControllingPlayer();
    if (player != nullptr && server != nullptr && server->m_pQVSMessage != nullptr) {
        server->m_pQVSMessage->SendServerPlayerItemUpdate_DestroyItem(player, itemId);
    }
    objactions::Post(0, m_idSelf, itemId, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    return 1;
}

// ---- Picking up and dropping ----

namespace {

const uint32_t kActionPlayAnimation = 6;
const uint32_t kActionPickUp = 7;
const uint32_t kActionDrop = 9;
const uint32_t kCreatureItemsActionFaceObject = 19;
const uint32_t kActionFacePoint = 49;
// Indices into m_nActionProgress. Picking up and dropping have separate entries, so a
// half-finished one does not disturb the other.
const int kCreatureItemsProgressPickUp = 0;
const int kCreatureItemsProgressDrop = 1;
// Slightly more than the one unit at which the walking steps below aim to stop. A creature
// arriving 1.0 away therefore passes the test instead of being sent walking again.
const float kReach = 1.1f;
const int32_t kAnimationBendHigh = 10060;
const int32_t kAnimationBendLow = 10059;
const uint32_t kCreatureItemsSlotBody = 0x2;
const int kFeedbackArmourDropped = 194;

CQVSItem* CreatureItemsItemOf(uint64_t id) {
    CQVSObject* object = CreatureItemsObjectOf(id);
    return object != nullptr ? object->AsQVSItem() : nullptr;
}

// The height given is compared as it stands: 1.2 picks the high animation, while 0.4 and exactly
// 1.0 pick the low one.
void QueueBend(CQVSCreature* c, uint16_t group, float z) {
    objactions::Params play;
    play.Int(z > 1.0f ? kAnimationBendHigh : kAnimationBendLow);
    play.Float(1.0f);
    play.Float(1.5f);
    play.Int(1);
    objactions::Front(c, kActionPlayAnimation, group, play);
}

}  // namespace

// Tells the controlling player how a pick-up or drop ended. A creature without a player sends
// nothing, so the action handlers can call this unconditionally.
void CQVSCreature::SendItemMessage(int kind, uint64_t itemId) {
    CServerQelAppInternal* server = CreatureItemsServer();
    CQVSPlayer* player = GetControllingPlayer();
    CQVSMessage* message = server != nullptr ? server->m_pQVSMessage : nullptr;
    if (message == nullptr || player == nullptr) {
        return;
    }
    switch (kind) {
        case kItemMessagePickUp:
            message->SendServerToPlayerInventory_Pickup(player->m_nPlayerID, itemId);
            break;
        case kItemMessagePickUpCancel:
            message->SendServerToPlayerInventory_PickupCancel(player->m_nPlayerID, itemId);
            break;
        case kItemMessageDrop:
            message->SendServerToPlayerInventory_Drop(player->m_nPlayerID, itemId);
            break;
        // Takes kItemMessageDropCancel and any kind not listed above.
        default:
            message->SendServerToPlayerInventory_DropCancel(player->m_nPlayerID, itemId);
            break;
    }
}

// Queues the pick-up at the back as a group of its own. The parameter order (item, container,
// flag) is what AIActionPickUpItem reads by index, and the flag ends up as AcquireItem's feedback
// argument.
int CQVSCreature::AddPickUpItemActions(uint64_t itemId, uint64_t containerId, int flag) {
    if (CreatureItemsItemOf(itemId) == nullptr || GetArea() == nullptr || !m_bCommandable) {
        return 0;
    }
    objactions::Params p;
    p.Object(itemId);
    p.Object(containerId);
    p.Int(flag);
    objactions::Back(this, kActionPickUp, objactions::kNewGroup, p);
    return 1;
}

// Runs in up to three stages: walk into reach, bend, take. The first two put this node back at the
// front, push their steps ahead of it and report completion, so the handler starts afresh after
// those steps with everything checked again. Since each push goes to the front, the steps run in
// the reverse of the order written here.
int CQVSCreature::AIActionPickUpItem(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (c == nullptr) {
        return ACTION_FAILED;
    }
    c->ActivityManager(2);
    // The cast to unsigned stops sign extension: a stored 0x80000001 is a negative int and would
    // otherwise widen to 0xFFFFFFFF80000001, which matches no 32-bit id.
    const uint64_t itemId = static_cast<uint32_t>(node->GetInteger(0));
    CQVSItem* item = CreatureItemsItemOf(itemId);
    int32_t& progress = c->m_nActionProgress[kCreatureItemsProgressPickUp];
    if (c->GetDead() || c->IsDyingPartyMember() || item == nullptr) {
        c->SendItemMessage(kItemMessagePickUpCancel, itemId);
        progress = 0;
        return ACTION_FAILED;
    }
    if (item->GetPossessor() != INVALID_OBJECT_ID) {
        return ACTION_FAILED;
    }
    const uint16_t group = node->m_nGroupActionId;
    const Vector at = item->m_vPosition;
    const Vector offset = at - c->m_vPosition;
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > kReach * kReach) {
        objactions::FrontAgain(c, node, group);
        objactions::Params face;
        face.Object(itemId);
        objactions::Front(c, kCreatureItemsActionFaceObject, group, face);
        // The length is above 1.1 here, so the division below cannot be by zero. The target point
        // is one unit short of the item on the creature's side: from x = 0 to an item at x = 5, it
        // is x = 4.
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        Vector point = at - offset * (1.0f / length);
        Vector safe;
        CQVSArea* area = c->GetArea();
        // If no free place is found near that point, the creature heads for the item's own
        // position.
        point = area != nullptr && area->ComputeSafeLocation(point, 0.5f, c->m_idSelf, 0, &safe) ? safe : at;
        c->AddMoveToPointActionToFront(group, point, area != nullptr ? area->m_idSelf : INVALID_OBJECT_ID,
                                       INVALID_OBJECT_ID, 1, 0.0f, 0.0f);
        return ACTION_COMPLETE;
    }
    // Zero means the bend has not been queued yet. Setting it to 1 makes the next run go on to the
    // taking; without it the creature would bend again and again.
    if (progress == 0) {
        progress = 1;
        objactions::FrontAgain(c, node, group);
        QueueBend(c, group, at.z);
        objactions::Params face;
        face.Object(itemId);
        objactions::Front(c, kCreatureItemsActionFaceObject, group, face);
        return ACTION_COMPLETE;
    }
    progress = 0;
    // AcquireItem may change the pointer it is given, so it gets a copy, and the messages below
    // use the id read earlier.
    CQVSItem* taken = item;
    if (!c->AcquireItem(&taken, INVALID_OBJECT_ID, static_cast<uint32_t>(node->GetInteger(1)), node->GetInteger(2))) {
        c->SendItemMessage(kItemMessagePickUpCancel, itemId);
        return ACTION_FAILED;
    }
    c->SendItemMessage(kItemMessagePickUp, itemId);
    return ACTION_COMPLETE;
}

// Queues a drop at the back after early checks; the handler checks possession when it runs. The
// parameters are the item, the three coordinates and the credits flag, in the order
// AIActionDropItem reads them.
int CQVSCreature::AddDropItemActions(uint64_t itemId, const Vector& position, int creditsFlag) {
    CQVSItem* item = CreatureItemsItemOf(itemId);
    if (item == nullptr || GetArea() == nullptr) {
        return 0;
    }
    // An item in the body slot cannot be dropped in combat, and the player is told why.
    if (m_bCombatState && GetSlotFromItem(item) == kCreatureItemsSlotBody) {
        SendFeedbackMessage(kFeedbackArmourDropped, nullptr);
        return 0;
    }
    if (!m_bCommandable) {
        return 0;
    }
    objactions::Params p;
    p.Object(itemId);
    p.Float(position.x);
    p.Float(position.y);
    p.Float(position.z);
    p.Int(creditsFlag);
    objactions::Back(this, kActionDrop, objactions::kNewGroup, p);
    return 1;
}

// Works in the same stages as AIActionPickUpItem: walk, bend, then let go, with the node put back
// at the front between them.
int CQVSCreature::AIActionDropItem(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (c == nullptr) {
        return ACTION_FAILED;
    }
    c->ActivityManager(2);
    const uint64_t itemId = static_cast<uint32_t>(node->GetInteger(0));
    CQVSItem* item = CreatureItemsItemOf(itemId);
    int32_t& progress = c->m_nActionProgress[kCreatureItemsProgressDrop];
    // Resets the progress as well as telling the player, so that the next drop begins with the
    // bend.
    auto cancel = [&]() {
        c->SendItemMessage(kItemMessageDropCancel, itemId);
        progress = 0;
        return ACTION_FAILED;
    };
    if (c->GetDead() || c->IsDyingPartyMember() || item == nullptr) {
        return cancel();
    }
    // Possession is tested on every run, because the item may have changed hands while the
    // creature walked or bent. Directly held items and those in a carried container both qualify.
    CQVSItem* container = CreatureItemsItemOf(item->GetPossessor());
    const bool own = item->GetPossessor() == c->m_idSelf;
    const bool inContainer = container != nullptr && container->GetPossessor() == c->m_idSelf;
    if (!own && !inContainer) {
        return cancel();
    }
    const Vector at(node->GetFloat(1), node->GetFloat(2), node->GetFloat(3));
    const int creditsFlag = node->GetInteger(4);
    const uint16_t group = node->m_nGroupActionId;
    const Vector offset = at - c->m_vPosition;
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > kReach * kReach) {
        objactions::FrontAgain(c, node, group);
        objactions::Params face;
        face.Float(at.x);
        face.Float(at.y);
        face.Float(at.z);
        objactions::Front(c, kActionFacePoint, group, face);
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        CQVSArea* area = c->GetArea();
        c->AddMoveToPointActionToFront(group, at - offset * (1.0f / length),
                                       area != nullptr ? area->m_idSelf : INVALID_OBJECT_ID, INVALID_OBJECT_ID, 1,
                                       0.0f, 0.0f);
        return ACTION_COMPLETE;
    }
    if (progress == 0) {
        progress = 1;
        objactions::FrontAgain(c, node, group);
        QueueBend(c, group, at.z);
        objactions::Params face;
        face.Float(at.x);
        face.Float(at.y);
        face.Float(at.z);
        objactions::Front(c, kActionFacePoint, group, face);
        return ACTION_COMPLETE;
    }
    progress = 0;
    if (!creditsFlag) {
        // The container's inventory is closed for this creature before an item is taken out of it.
        if (container != nullptr) {
            container->CloseInventory(c->m_idSelf, 0);
        }
        if (!c->RemoveItem(item, 1, 1, nullptr)) {
            return cancel();
        }
    } else {
        // For credits the item's stack size is the amount: a stack of 50 takes 50 from the
        // creature's gold. No list is searched on this path; the item only loses its possessor
        // before it is placed.
        c->RemoveGold(static_cast<int32_t>(item->m_nStackSize), 1);
        item->SetPossessor(INVALID_OBJECT_ID, 1, 1, INVALID_OBJECT_ID);
    }
    if (CQVSArea* area = c->GetArea()) {
        item->SetPosition(at, 1, 0, 0);
        item->AddToArea(area, at.x, at.y, at.z, 1);
    }
    c->SendItemMessage(kItemMessageDrop, itemId);
    return ACTION_COMPLETE;
}

// Merges source into target when the base item allows stacks of at least 2. After a full merge
// source is deleted, so callers must not touch it again. Otherwise, if target is equipped, source
// is queued to be equipped in that same slot.
void CQVSCreature::MergeItem(CQVSItem* target, CQVSItem* source) {
    const CQVBaseItem* base = target != nullptr && source != nullptr ? target->GetBaseItem() : nullptr;
    if (base == nullptr || base->m_nStackSize < 2) {
        return;
    }
    if (target->MergeItem(source) == 1) {
        RemoveItem(source, 0, 1, nullptr);
        delete source;
        return;
    }
    const uint32_t slot = GetSlotFromItem(target);
    if (slot != 0) {
        AddEquipItemActions(source->m_idSelf, slot, 0, 0, 0, 0, 0, 0);
    }
}

void CQVSCreature::SplitItem(CQVSItem* item, int count) {
    if (item == nullptr || count <= 0) {
        return;
    }
    // The new stack goes into the list that holds the original, be it the carried items or a
    // carried container. An item held elsewhere yields no list and is not split.
    CItemRepository* list = nullptr;
    if (item->GetPossessor() == m_idSelf) {
        list = GetItemRepository(1);
    } else if (CQVSItem* container = CreatureItemsItemOf(item->GetPossessor())) {
        list = container->GetPossessor() == m_idSelf ? container->GetItemRepository() : nullptr;
    }
    if (list == nullptr) {
        return;
    }
    CQVSItem* split = item->SplitItem(count);
    if (split == nullptr) {
        return;
    }
    // AddItem may change the pointer it is given, so split keeps naming the new stack. If the list
    // refuses it, the stack is put on the ground at the creature's position instead of being lost.
    CQVSItem* added = split;
    if (!list->AddItem(&added, 0, 1, 1)) {
        if (CQVSArea* area = GetArea()) {
            split->AddToArea(area, m_vPosition.x, m_vPosition.y, m_vPosition.z, 1);
        }
    }
}

// Counts list entries, not units, so a stack of 20 counts as 1, and what lies inside containers is
// not counted. For a party member the list is the shared one.
int CQVSCreature::GetItemCount(int droppableOnly, int carriedOnly, int nonPlotOnly) {
    int count = 0;
    auto counts = [&](CQVSItem* item) {
        return item != nullptr && (!droppableOnly || item->GetFlag(CQVSItem::kFlagDropable)) &&
               (!nonPlotOnly || !item->m_bPlotObject);
    };
    if (!carriedOnly) {
        // Slots are single bits, so doubling from 1 to 0x8000 visits 16 of them.
        for (uint32_t slot = 1; slot <= 0x8000; slot <<= 1) {
            count += counts(CreatureItemsItemOf(m_pInventory->GetItemInSlot(slot)));
        }
    }
    CItemRepository* own = GetItemRepository(1);
    for (int i = 0; own != nullptr && i < own->GetItemCount(); ++i) {
        count += counts(own->ItemListGetItem(i));
    }
    return count;
}
