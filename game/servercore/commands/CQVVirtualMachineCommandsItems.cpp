// Item, inventory, gold and store commands: scripts create, find, move,
// count and change items, read and change credits and chemicals, open
// stores and call up the workbench screens.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "CItemRepository.h"
#include "CQVCCMessageData.h"
#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSItemServices.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSStore.h"
#include "CQVVirtualMachineCommands.h"
#include "CQelDebug.h"
#include "CScriptEvent.h"
#include "CScriptLocation.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"
#include "QelNames.h"

namespace {

using commandpush::PushInteger;
using commandpush::PushObject;
using commandpush::PushResult;

// Marks "no object" in 32-bit ids from the stack and, widened, in the 64-bit ids kept by objects
// and lists. Ids are cut back to 32 bits for a lookup, as in ItemOf.
const uint32_t kItemsInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
const int kCommandGetItemInInventoryFirst = 339;
const int kCommandGetModuleItemStuffAcquiredBy = 283;
const int kCommandGetModuleItemStuffLostItem = 292;
const int kCommandGetModuleItemStuffLostBy = 293;
const int kCommandItemActivatedActivator = 440;
const int kCommandItemActivatedTarget = 442;
const int kCommandGetModuleItemStuffAcquiredItem = 282;
const int kCommandGetChemical = 774;
const int kCommandGetNumStackedItems = 475;
const int kCommandGetChemicalPieceValue = 775;
const int kCommandSetItemNonEquippable = 266;
const int kCommandGetInventoryDisturbItem = 353;
const uint8_t kStatusCredits = 1;
const uint8_t kStatusItemReceived = 7;
const uint8_t kStatusItemLost = 8;
// The base item numbers ExecuteCommandGetGold looks for among a placeable's items. Creatures
// answer through GetGold and GetChemical instead and do not need them.
const int32_t kBaseItemCredits = 23;
const int32_t kBaseItemChemicals = 50;
// Pushed as the base item type when the id names no item.
const int kNoBaseItem = 256;
const uint16_t kEventActivateItem = 18;
const char* const kCreditsTemplate = "g_i_credits001";

// The invalid id is sorted out before the server is asked. ItemOf and CreatureOf do the same, so
// callers can pass on whatever they popped or read from a field and need to test just the result.
CQVSObject* ObjectOf(CServerQelAppInternal* server, uint32_t id) {
    CGameObject* object = server != nullptr && id != kItemsInvalid ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

CQVSItem* ItemOf(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr && id != kItemsInvalid ? server->GetItemByGameObjectID(id) : nullptr;
}

CQVSCreature* CreatureOf(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr && id != kItemsInvalid ? server->GetCreatureByGameObjectID(id) : nullptr;
}

CQVSModule* ModuleOf(CServerQelAppInternal* server) {
    return server != nullptr ? server->GetModule() : nullptr;
}

int ItemsIsPartyMember(CQVSCreature* creature) {
    return creature != nullptr && creature->m_bPartyMember != 0;
}

void ItemsUpdateStatus(uint8_t kind, int value) {
    // Both interface services used by these helpers are optional; with none installed the notice
    // is dropped while the item or credit change stands.
    if (g_cServerQelAppServices.UpdateStatus) {
        g_cServerQelAppServices.UpdateStatus(kind, value);
    }
}

void AddReceivedItem(const CQelLocString& name) {
    if (g_cQVSItemServices.AddReceivedItem) {
        g_cQVSItemServices.AddReceivedItem(name);
    }
}

uint32_t StackLimit(CQVSItem* item) {
    CQVBaseItem* base = item->GetBaseItem();
    // An item without a base item counts as unstackable, so its limit is 1.
    return base != nullptr ? base->m_nStackSize : 1;
}

// A new item from the item template of a script's name; null (the item
// gone) when the name is no resource name or the template did not load.
CQVSItem* ItemFromTemplate(const CQelString& name) {
    // The name comes from a script, so it is checked before an item is created or a CResRef is
    // built from it. A refusal logs a warning and looks to the caller like a template that failed
    // to load.
    if (!QelIsResourceName(name)) {
        CQelDebug::Warning(__LINE__, __FILE__, "refused an item template name that is no resource name");
        return nullptr;
    }
    // The caller owns the returned item and must hand it to a holder or an area, or delete it.
    // Callers therefore settle that a destination exists before calling.
    CQVSItem* item = new CQVSItem();
    if (!item->LoadFromTemplate(CResRef(name.LowerCase()))) {
        delete item;
        return nullptr;
    }
    return item;
}

// The item list a holder's items are read from: a creature's (the party's
// for a member), a placeable's is its own id list (see PlaceableItemAt).
CItemRepository* CreatureList(CQVSCreature* creature) {
    return creature != nullptr ? creature->GetItemRepository(1) : nullptr;
}

uint64_t PlaceableItemAt(CQVSPlaceable* placeable, int index) {
    // Out-of-range indices give the invalid id, which is how a walk over a placeable learns that
    // it has reached the end.
    return index >= 0 && index < placeable->m_lItems.m_nCount ? placeable->m_lItems[index] : kItemsInvalid;
}

// The cursor of the inventory walk, kept per holder.
struct InventoryCursor {
    // Index of the next entry to read in the holder's own list.
    int main = 0;
    // The container whose contents are being read just now, or the invalid id while the walk is on
    // the holder's own list.
    uint64_t container = kItemsInvalid;
    // Index of the next entry inside that container; it means nothing while container is invalid.
    int inner = 0;
};

// The table outlives a single command because a script walks an inventory over many calls, one
// item each. Two loops over the same holder share one cursor, so starting the second restarts the
// first; loops over different holders do not disturb each other.
std::unordered_map<uint64_t, InventoryCursor>& Cursors() {
    static std::unordered_map<uint64_t, InventoryCursor> cursors;
    return cursors;
}

// Hides the two kinds of holder from WalkHolder: creatures keep a repository, placeables a plain
// id list. Other objects give the invalid id.
uint64_t MainItemAt(CQVSObject* holder, int index) {
    if (CQVSCreature* creature = holder->AsQVSCreature()) {
        CItemRepository* list = CreatureList(creature);
        return list != nullptr ? list->ItemListGetItemObjectID(index) : kItemsInvalid;
    }
    CQVSPlaceable* placeable = holder->AsQVSPlaceable();
    return placeable != nullptr ? PlaceableItemAt(placeable, index) : kItemsInvalid;
}

// Yields one item per call, going into a container right after the container itself. A holder with
// A, a bag B holding x and y, and C gives A, B, x, y, C and then the invalid id. The first call
// resets the cursor; later calls continue from it.
uint64_t WalkHolder(CServerQelAppInternal* server, CQVSObject* holder, int first) {
    InventoryCursor& cursor = Cursors()[holder->m_idSelf];
    uint64_t result = kItemsInvalid;
    if (first) {
        cursor = InventoryCursor();
        // The first call reads entry 0 itself, so the next call has to start at entry 1.
        cursor.main = 1;
        result = MainItemAt(holder, 0);
    } else {
        CQVSItem* container = ItemOf(server, static_cast<uint32_t>(cursor.container));
        // The container may have changed hands between two calls. If this holder no longer has it,
        // the rest of its contents is skipped and the walk resumes in the main list.
        CItemRepository* contents = container != nullptr && container->GetPossessor() == holder->m_idSelf
                                        ? container->GetItemRepository()
                                        : nullptr;
        if (contents != nullptr && cursor.inner < contents->GetItemCount()) {
            result = contents->ItemListGetItemObjectID(cursor.inner++);
        } else {
            // Clearing the container matters for the check further down, which enters a new
            // container only when none is open.
            cursor.container = kItemsInvalid;
            cursor.inner = 0;
            result = MainItemAt(holder, cursor.main++);
        }
    }
    CQVSItem* item = ItemOf(server, static_cast<uint32_t>(result));
    CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
    // Opens a container found in the main list so that the next call reads its contents. While one
    // is already open this is skipped, so a container inside a container is returned but not
    // entered.
    if (base != nullptr && base->m_bContainer != 0 && cursor.container == kItemsInvalid) {
        cursor.container = item->m_idSelf;
        cursor.inner = 0;
    }
    // An id that no longer leads to an item ends the walk for the script, as the end of the list
    // does.
    return item != nullptr ? result : kItemsInvalid;
}

// Walks the contents of a single container item and uses just the main index of the cursor.
// Containers inside it are returned like other items and not opened.
uint64_t WalkContainer(CQVSItem* container, int first) {
    InventoryCursor& cursor = Cursors()[container->m_idSelf];
    if (first) {
        cursor.main = 0;
    }
    CItemRepository* contents = container->GetItemRepository();
    if (contents == nullptr) {
        return kItemsInvalid;
    }
    return contents->ItemListGetItemObjectID(cursor.main++);
}

// The stack size of the first item of that base item in a placeable's
// items, containers searched too; 0 for none.
int PlaceableStackOf(CServerQelAppInternal* server, CQVSPlaceable* placeable, int32_t baseItem) {
    if (placeable == nullptr || !placeable->m_bHasInventory) {
        return 0;
    }
    // The search goes in list order and looks inside a container before moving to the next entry.
    // It stops at the first match and does not add stacks up: with stacks of 100 and 50 of the
    // same base item, 100 is returned.
    for (int i = 0; i < placeable->m_lItems.m_nCount; ++i) {
        CQVSItem* item = ItemOf(server, static_cast<uint32_t>(placeable->m_lItems[i]));
        if (item == nullptr) {
            continue;
        }
        if (item->m_nBaseItem == baseItem) {
            return static_cast<int>(item->m_nStackSize);
        }
        CItemRepository* contents = item->GetItemRepository();
        for (int j = 0; contents != nullptr && j < contents->GetItemCount(); ++j) {
            CQVSItem* inner = contents->ItemListGetItem(j);
            if (inner != nullptr && inner->m_nBaseItem == baseItem) {
                return static_cast<int>(inner->m_nStackSize);
            }
        }
    }
    return 0;
}

// Hands a new item to the target; the id of the item the target ended up
// with, or the invalid id (the item gone) for a target that takes none.
uint64_t HandOver(CQVSObject* target, CQVSItem* item, int hideFeedback) {
    if (CQVSCreature* creature = target->AsQVSCreature()) {
        // The name is copied first because AcquireItem gets the address of the pointer and may
        // leave another item, or none, behind it. The notice below still needs the name of the
        // item that was given.
        const CQelLocString name = item->m_lsLocalizedName;
        creature->AcquireItem(&item, kItemsInvalid, kItemsInvalid, 1);
        if (ItemsIsPartyMember(creature) && hideFeedback == 0) {
            AddReceivedItem(name);
            ItemsUpdateStatus(kStatusItemReceived, 0);
        }
        // Read through the pointer as AcquireItem left it, so the script gets the item the
        // creature really holds now.
        return item != nullptr ? item->m_idSelf : kItemsInvalid;
    }
    if (CQVSPlaceable* placeable = target->AsQVSPlaceable()) {
        const uint64_t id = item->m_idSelf;
        placeable->AcquireItem(id, kItemsInvalid, 1);
        return id;
    }
    if (CQVSStore* store = target->AsQVSStore()) {
        // Id and tag are saved before the call because the store may merge the item into a stack
        // of its own, after which the pointer must not be used.
        const uint64_t id = item->m_idSelf;
        const CQelString tag = item->m_sTag;
        if (!store->AcquireItem(item, 0)) {
            // A store takes no plot item; the new item is not left lying about.
            delete item;
            return kItemsInvalid;
        }
        // A merged item is gone; the stack it joined stands for it.
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        // Asking the server by id tells whether the new item still exists without touching the old
        // pointer. If it is gone, the saved tag finds the stack that took it in.
        if (server != nullptr && server->GetItemByGameObjectID(id) != nullptr) {
            return id;
        }
        return store->GetItemList()->FindItemWithTag(tag);
    }
    // Targets that are neither creature, placeable nor store cannot hold the item, and ownership
    // still lies here, so it is deleted and not leaked.
    delete item;
    return kItemsInvalid;
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandGetItemPossessor(int, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, id);
    uint64_t possessor = item != nullptr ? item->GetPossessor() : kItemsInvalid;
    // An item in a container has the container as its possessor, so one further step leads to
    // whoever carries that: for an item in a creature's bag the creature is pushed. The step is
    // taken once and not repeated for deeper nesting.
    if (CQVSItem* container = ItemOf(m_pServerApp, static_cast<uint32_t>(possessor))) {
        possessor = container->GetPossessor();
    }
    return PushObject(possessor);
}

int CQVVirtualMachineCommands::ExecuteCommandGetItemPossessedBy(int, int) {
    uint32_t id = kItemsInvalid;
    CQelString tag;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopString(&tag)) {
        return kPopFailed;
    }
    // Lowered once here so that the comparisons in the branches below all use the same form of the
    // tag.
    tag = tag.LowerCase();
    CQVSObject* holder = ObjectOf(m_pServerApp, id);
    uint64_t found = kItemsInvalid;
    if (CQVSCreature* creature = holder != nullptr ? holder->AsQVSCreature() : nullptr) {
        CItemRepository* list = CreatureList(creature);
        found = list != nullptr ? list->FindItemWithTag(tag) : kItemsInvalid;
        // Worn items are not covered by the list search, so the equipment slots are tried next,
        // but just when the list had no match. Slots are addressed by bit mask: slot 4 is 1u << 4,
        // that is 16.
        for (int i = 0;
             i < CQVInventory::kNumSlots && found == kItemsInvalid && creature->m_pInventory != nullptr;
             ++i) {
            CQVSItem* item = ItemOf(m_pServerApp, static_cast<uint32_t>(creature->m_pInventory->GetItemInSlot(1u << i)));
            if (item != nullptr && item->m_sTag == tag) {
                found = item->m_idSelf;
            }
        }
    } else if (CQVSPlaceable* placeable = holder != nullptr ? holder->AsQVSPlaceable() : nullptr) {
        // The loop stops at the first match and looks at the placeable's own entries; unlike
        // PlaceableStackOf it does not search inside containers.
        for (int i = 0;
             placeable->m_bHasInventory && i < placeable->m_lItems.m_nCount && found == kItemsInvalid; ++i) {
            CQVSItem* item = ItemOf(m_pServerApp, static_cast<uint32_t>(placeable->m_lItems[i]));
            if (item != nullptr && item->m_sTag == tag) {
                found = item->m_idSelf;
            }
        }
    } else if (CQVSItem* container = holder != nullptr ? holder->AsQVSItem() : nullptr) {
        found = container->GetItemRepository() != nullptr
                    ? container->GetItemRepository()->FindItemWithTag(tag)
                    : kItemsInvalid;
    }
    return PushObject(found);
}

int CQVVirtualMachineCommands::ExecuteCommandCreateItemOnObject(int, int argumentCount) {
    CQelString name;
    uint32_t targetId = kItemsInvalid;
    // Without the optional arguments the script gets a single item and the usual feedback.
    int stackSize = 1;
    int hideFeedback = 0;
    if (!g_pVirtualMachine->StackPopString(&name) || !g_pVirtualMachine->StackPopObject(&targetId) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopInteger(&stackSize)) ||
        (argumentCount >= 4 && !g_pVirtualMachine->StackPopInteger(&hideFeedback))) {
        return kPopFailed;
    }
    CQVSObject* target = ObjectOf(m_pServerApp, targetId);
    // The target is resolved before the item is made, so a bad id does not leave an item without
    // an owner.
    CQVSItem* item = target != nullptr ? ItemFromTemplate(name) : nullptr;
    if (item == nullptr) {
        return PushObject(kItemsInvalid);
    }
    item->SetFlag(CQVSItem::kFlagDropable, 1);
    // The request is cut to what one stack may hold: 150 with a limit of 100 makes 100, and the
    // rest is not created. The comparison runs in 64 bits because the request is signed and the
    // limit unsigned. A request of 0 or less deletes the item and pushes the invalid id.
    const int64_t capped = std::min<int64_t>(stackSize, StackLimit(item));
    if (capped < 1) {
        delete item;
        return PushObject(kItemsInvalid);
    }
    item->m_nStackSize = static_cast<uint32_t>(capped);
    // HandOver takes ownership from here on, and the id it returns may belong to a stack that
    // absorbed the new item.
    return PushObject(HandOver(target, item, hideFeedback));
}

int CQVVirtualMachineCommands::ExecuteCommandCreateItemOnFloor(int, int) {
    CQelString name;
    void* popped = nullptr;
    int ignored = 0;
    if (!g_pVirtualMachine->StackPopString(&name) ||
        !g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &popped)) {
        return kPopFailed;
    }
    // The popped location is owned from this point, so it is released on each way out, including
    // the failed pop just below. Leave the wrapping ahead of that pop.
    std::unique_ptr<CScriptLocation> location(static_cast<CScriptLocation*>(popped));
    // The third argument has no effect but must still come off the stack, or it would be left for
    // the next command.
    if (!g_pVirtualMachine->StackPopInteger(&ignored)) {
        return kPopFailed;
    }
    CQVSArea* area = m_pServerApp != nullptr && ModuleOf(m_pServerApp) != nullptr ? m_pServerApp->GetCurrentArea()
                                                                                   : nullptr;
    // An item whose template did not load is not left in the world.
    CQVSItem* item = area != nullptr ? ItemFromTemplate(name) : nullptr;
    if (item == nullptr || location == nullptr) {
        // The item can be null here; deleting a null pointer does nothing, so one branch covers
        // both failures.
        delete item;
        return PushObject(kItemsInvalid);
    }
    // Position and orientation are in place before the client is told, so the message below
    // describes an item already standing in the area.
    item->SetOrientation(location->m_vOrientation);
    item->AddToArea(area, location->m_vPosition.x, location->m_vPosition.y, location->m_vPosition.z, 1);
    // The notice goes to the player at the head of the list. With an empty list or no message
    // object the item is still created, just not announced.
    CQelLinkedListNode* first = m_pServerApp->m_lPlayerList.GetHeadPos();
    CQVSPlayer* player = first != nullptr ? m_pServerApp->m_lPlayerList.GetAtPos(first) : nullptr;
    if (player != nullptr && m_pServerApp->m_pQVSMessage != nullptr) {
        m_pServerApp->m_pQVSMessage->SendServerToPlayerItemScriptAdd(player, item);
    }
    return PushObject(item->m_idSelf);
}

int CQVVirtualMachineCommands::ExecuteCommandGiveItem(int, int) {
    uint32_t itemId = kItemsInvalid;
    uint32_t targetId = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&itemId) || !g_pVirtualMachine->StackPopObject(&targetId)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, itemId);
    CQVSObject* target = ObjectOf(m_pServerApp, targetId);
    if (item == nullptr || target == nullptr) {
        return 0;
    }
    // The present owner is read before the move and passed along, so the receiver knows from whom
    // the item is to be taken.
    const uint64_t from = item->GetPossessor();
    if (CQVSPlaceable* placeable = target->AsQVSPlaceable()) {
        placeable->AcquireItem(item->m_idSelf, from, 0);
    } else if (CQVSItem* container = target->AsQVSItem()) {
        CQVBaseItem* base = container->GetBaseItem();
        // An item as target must be a container by its base item. If it is not, the command does
        // nothing and the item stays where it was.
        if (base != nullptr && base->m_bContainer != 0) {
            container->AcquireItem(&item, from, 0);
        }
    } else if (CQVSCreature* creature = target->AsQVSCreature()) {
        // Both this call and the container's get the address of the local pointer, which may
        // change under them, so item should not be used after the move.
        creature->AcquireItem(&item, from, kItemsInvalid, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetItemStackSize(int command, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, id);
    // A missing item is reported differently by the two commands served here: -1 for command 475
    // and 0 for the other.
    const int none = command == kCommandGetNumStackedItems ? -1 : 0;
    return PushInteger(item != nullptr ? static_cast<int>(item->m_nStackSize) : none);
}

int CQVVirtualMachineCommands::ExecuteCommandSetItemStackSize(int, int) {
    uint32_t id = kItemsInvalid;
    int size = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&size)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, id);
    if (item == nullptr) {
        return 0;
    }
    // The size is held between 1 and the stack limit. A script asking for 0 leaves a stack of 1,
    // so this command cannot remove an item, unlike ExecuteCommandCreateItemOnObject, where such a
    // size means no item.
    const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>(size, StackLimit(item)));
    // An unchanged size returns early, which keeps the player from seeing a gain or loss that did
    // not happen.
    if (wanted == item->m_nStackSize) {
        return 0;
    }
    // The comparison must be made before the new size overwrites the old one, because the feedback
    // below depends on the direction.
    const int larger = wanted > item->m_nStackSize;
    item->m_nStackSize = static_cast<uint32_t>(wanted);
    CQVSCreature* holder = CreatureOf(m_pServerApp, static_cast<uint32_t>(item->GetPossessor()));
    // The size has already been stored; from here on it is just about messages, which are shown
    // for party members alone.
    if (!ItemsIsPartyMember(holder)) {
        return 0;
    }
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, item->m_idSelf);
    data->SetInteger(0, 1);
    holder->SendFeedbackMessage(larger ? CQVSItem::kFeedbackItemReceived : CQVSItem::kFeedbackItemLost, data);
    if (larger) {
        // A loss has no counterpart to this call; it shows as the feedback message and the status
        // code.
        AddReceivedItem(item->m_lsLocalizedName);
    }
    ItemsUpdateStatus(larger ? kStatusItemReceived : kStatusItemLost, 0);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetBaseItemType(int, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, id);
    return PushInteger(item != nullptr ? item->m_nBaseItem : kNoBaseItem);
}

int CQVVirtualMachineCommands::ExecuteCommandGetGoldPieceValue(int command, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, id);
    const uint32_t cost = item != nullptr ? item->GetCost() : 0;
    // The chemical value is a twentieth of the cost, rounded down: a cost of 59 gives 2, and items
    // costing less than 20 give 0. A missing item costs 0 in both commands.
    return PushInteger(static_cast<int>(command == kCommandGetChemicalPieceValue ? cost / 20 : cost));
}

int CQVVirtualMachineCommands::ExecuteCommandGetIdentified(int, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // The answer is 1 for an id that names an item and 0 otherwise. The flag written by
    // ExecuteCommandSetItemFlag is not consulted.
    return PushInteger(ItemOf(m_pServerApp, id) != nullptr ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetItemFlag(int command, int) {
    uint32_t id = kItemsInvalid;
    int flag = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&flag)) {
        return kPopFailed;
    }
    if (CQVSItem* item = ItemOf(m_pServerApp, id)) {
        // Command 266 sets the non-equippable flag and the other command served here the
        // identified flag. Just the lowest bit of the script's integer counts, so 1 and 3 set the
        // flag while 0 and 2 clear it.
        item->SetFlag(command == kCommandSetItemNonEquippable ? CQVSItem::kFlagNonEquippable : CQVSItem::kFlagIdentified, flag & 1);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetWeaponRanged(int, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, id);
    CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
    return PushInteger(base != nullptr && base->m_nRangedWeapon != 0 ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetItemACValue(int, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, id);
    int value = 0;
    if (item != nullptr) {
        value = item->m_nArmorClass;
        // Passive properties with name 1 add their cost value to the item's own armor class: 5
        // with two such properties worth 2 and 1 gives 8. Active properties are not counted.
        for (const CQVItemProperty& p : item->m_lPassiveProperties) {
            value += p.m_nPropertyName == 1 ? p.m_nCostValue : 0;
        }
    }
    return PushInteger(value);
}

int CQVVirtualMachineCommands::ExecuteCommandGetItemHasItemProperty(int, int) {
    uint32_t id = kItemsInvalid;
    int type = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&type)) {
        return kPopFailed;
    }
    CQVSItem* item = ItemOf(m_pServerApp, id);
    int has = 0;
    for (size_t i = 0; item != nullptr && i < item->m_lActiveProperties.size() && !has; ++i) {
        const CQVItemProperty& p = item->m_lActiveProperties[i];
        // An active property counts only while it is in force, so the answer can change over time
        // for the same item. The passive ones below are matched by type alone.
        has = p.m_nPropertyName == type && item->IsPropertyInForce(p);
    }
    for (size_t i = 0; item != nullptr && i < item->m_lPassiveProperties.size() && !has; ++i) {
        has = item->m_lPassiveProperties[i].m_nPropertyName == type;
    }
    return PushInteger(has ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetHasInventory(int, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = ObjectOf(m_pServerApp, id);
    int has = 0;
    // Creatures and stores answer 1 without a closer look. A placeable depends on its flag and an
    // item on whether it has a repository, so an empty container still answers 1.
    if (object != nullptr && (object->AsQVSCreature() != nullptr || object->AsQVSStore() != nullptr)) {
        has = 1;
    } else if (CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr) {
        has = placeable->m_bHasInventory != 0;
    } else if (CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr) {
        has = item->GetItemRepository() != nullptr;
    }
    return PushInteger(has);
}

int CQVVirtualMachineCommands::ExecuteCommandGetItemInSlot(int, int) {
    int slot = 0;
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&slot) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = CreatureOf(m_pServerApp, id);
    // Slots 0 to 19 only: a shift past the word would name no slot at all.
    if (creature == nullptr || creature->m_pInventory == nullptr || slot < 0 || slot >= CQVInventory::kNumSlots) {
        return PushObject(kItemsInvalid);
    }
    const uint64_t item = creature->m_pInventory->GetItemInSlot(1u << slot);
    // The slot's id is pushed only if it still leads to an item, so a script is not handed an id
    // it cannot use.
    return PushObject(ItemOf(m_pServerApp, static_cast<uint32_t>(item)) != nullptr ? item : kItemsInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetItemInInventory(int command, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // Command 339 starts a walk and the other number continues it. A script has to begin with the
    // first form, since continuing picks up whatever cursor an earlier loop over the same holder
    // left.
    const int first = command == kCommandGetItemInInventoryFirst;
    CQVSObject* holder = ObjectOf(m_pServerApp, id);
    uint64_t result = kItemsInvalid;
    if (holder != nullptr && (holder->AsQVSCreature() != nullptr || holder->AsQVSPlaceable() != nullptr)) {
        result = WalkHolder(m_pServerApp, holder, first);
    } else if (CQVSItem* item = holder != nullptr ? holder->AsQVSItem() : nullptr) {
        result = WalkContainer(item, first);
    } else if (holder != nullptr && holder->AsQVSStore() != nullptr) {
        InventoryCursor& cursor = Cursors()[holder->m_idSelf];
        cursor.main = first ? 1 : cursor.main + 1;
    }
    return PushObject(result);
}

int CQVVirtualMachineCommands::ExecuteCommandGetInventoryDisturb(int command, int) {
    // The record is read from the object running the script, so it is meaningful in that object's
    // own inventory-disturbed script and takes no argument. The two commands served differ in
    // whether they push the item or the kind of disturbance.
    CQVSObject* caller = ObjectOf(m_pServerApp, GetCurrentCaller());
    if (command == kCommandGetInventoryDisturbItem) {
        return PushObject(caller != nullptr ? caller->m_oidLastDisturbedItem : kItemsInvalid);
    }
    return PushInteger(caller != nullptr ? caller->m_nLastDisturbType : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetModuleItemRecord(int command, int) {
    CQVSModule* module = ModuleOf(m_pServerApp);
    uint64_t result = kItemsInvalid;
    if (module != nullptr) {
        // The acquired and lost records have fields of their own. The activation ids share one
        // array laid out like the object ids in ExecuteCommandEventActivateItem: 0 the item, 1 the
        // activator, 3 the target. The item itself is the default case.
        switch (command) {
            case kCommandGetModuleItemStuffAcquiredItem: result = module->m_oidLastItemAcquired; break;
            case kCommandGetModuleItemStuffAcquiredBy: result = module->m_oidLastItemAcquiredBy; break;
            case kCommandGetModuleItemStuffLostItem: result = module->m_oidLastItemUnacquired; break;
            case kCommandGetModuleItemStuffLostBy: result = module->m_oidLastItemUnacquiredFrom; break;
            case kCommandItemActivatedActivator: result = module->m_oidItemActivation[1]; break;
            case kCommandItemActivatedTarget: result = module->m_oidItemActivation[3]; break;
            default: result = module->m_oidItemActivation[0]; break;
        }
    }
    return PushObject(result);
}

int CQVVirtualMachineCommands::ExecuteCommandItemActivatedLocation(int, int) {
    CScriptLocation location;
    if (CQVSModule* module = ModuleOf(m_pServerApp)) {
        location.m_vPosition = Vector(module->m_fItemActivation[0], module->m_fItemActivation[1],
                                      module->m_fItemActivation[2]);
        CQVSCreature* activator = CreatureOf(m_pServerApp, static_cast<uint32_t>(module->m_oidItemActivation[1]));
        if (activator != nullptr) {
            // The location faces away from the activator, towards the spot that was targeted. With
            // the activator at (1, 2, 0) and the target at (4, 6, 0), the difference (3, 4, 0) has
            // length 5 and gives the orientation (0.6, 0.8, 0).
            const Vector d = location.m_vPosition - activator->m_vPosition;
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // When the activator stands exactly on the spot there is no direction, and dividing by
            // the zero length must be avoided; the default orientation is kept.
            if (length > 0.0f) {
                location.m_vOrientation = Vector(d.x / length, d.y / length, d.z / length);
            }
        }
    }
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_LOCATION, &location));
}

int CQVVirtualMachineCommands::ExecuteCommandEventActivateItem(int, int) {
    uint32_t itemId = kItemsInvalid;
    void* popped = nullptr;
    uint32_t targetId = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&itemId) ||
        !g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &popped)) {
        return kPopFailed;
    }
    // Owned at once, so that a failed pop of the target below still releases the location.
    std::unique_ptr<CScriptLocation> location(static_cast<CScriptLocation*>(popped));
    if (!g_pVirtualMachine->StackPopObject(&targetId)) {
        return kPopFailed;
    }
    CScriptEvent event;
    event.m_nType = kEventActivateItem;
    CQVSItem* item = ItemOf(m_pServerApp, itemId);
    // The ids go in as the script gave them, even if the item does not exist; just the area entry
    // depends on finding it. The script running the command is recorded as the activator in entry
    // 1.
    event.SetObjectID(0, itemId);
    event.SetObjectID(1, GetCurrentCaller());
    event.SetObjectID(2, item != nullptr ? item->GetAreaId() : kItemsInvalid);
    event.SetObjectID(3, targetId);
    if (location != nullptr) {
        // The event carries the position but no orientation, which is why
        // ExecuteCommandItemActivatedLocation works one out from the activator.
        event.SetFloat(0, location->m_vPosition.x);
        event.SetFloat(1, location->m_vPosition.y);
        event.SetFloat(2, location->m_vPosition.z);
    }
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_EVENT, &event));
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellCasterItem(int, int) {
    // The item the caller's power use recorded; none for other callers.
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    return PushObject(creature != nullptr ? static_cast<uint32_t>(creature->m_oidLastSpellItem) : kItemsInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsWeaponEffective(int, int) {
    uint32_t targetId = kItemsInvalid;
    int offHand = 0;
    if (!g_pVirtualMachine->StackPopObject(&targetId) || !g_pVirtualMachine->StackPopInteger(&offHand)) {
        return kPopFailed;
    }
    CQVSCreature* caller = CreatureOf(m_pServerApp, GetCurrentCaller());
    // The caller does the judging, so a script run by anything but a creature gets 0. A target id
    // that names nothing reaches the creature as null.
    return PushInteger(caller != nullptr ? caller->GetIsWeaponEffective(ObjectOf(m_pServerApp, targetId), offHand)
                                         : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetGold(int command, int) {
    uint32_t id = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // One handler serves credits and chemicals; this picks the creature's counter or the base item
    // to look for in a placeable. Objects of other kinds give 0.
    const int chemicals = command == kCommandGetChemical;
    CQVSObject* object = ObjectOf(m_pServerApp, id);
    int value = 0;
    if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
        value = chemicals ? creature->GetChemical() : creature->GetGold();
    } else if (CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr) {
        value = PlaceableStackOf(m_pServerApp, placeable, chemicals ? kBaseItemChemicals : kBaseItemCredits);
    }
    return PushInteger(value);
}

int CQVVirtualMachineCommands::ExecuteCommandGiveGoldToCreature(int, int) {
    uint32_t id = kItemsInvalid;
    int amount = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&amount)) {
        return kPopFailed;
    }
    CQVSCreature* creature = CreatureOf(m_pServerApp, id);
    // Amounts of 0 or less are refused here, so credits cannot be taken away through this command;
    // ExecuteCommandTakeGoldFromCreature does that.
    if (creature == nullptr || amount <= 0) {
        return 0;
    }
    creature->AddGold(amount, 1);
    if (ItemsIsPartyMember(creature)) {
        ItemsUpdateStatus(kStatusCredits, amount);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandTakeGoldFromCreature(int, int) {
    int amount = 0;
    uint32_t id = kItemsInvalid;
    int destroy = 0;
    if (!g_pVirtualMachine->StackPopInteger(&amount) || !g_pVirtualMachine->StackPopObject(&id) ||
        !g_pVirtualMachine->StackPopInteger(&destroy)) {
        return kPopFailed;
    }
    CQVSCreature* payer = CreatureOf(m_pServerApp, id);
    if (payer == nullptr || amount <= 0) {
        return 0;
    }
    // The payer gives no more than it has: asked for 500 with 120 in hand it pays 120, and the
    // capped figure is used for the transfer and the status alike.
    amount = std::min(amount, static_cast<int>(payer->GetGold()));
    CQVSObject* caller = ObjectOf(m_pServerApp, GetCurrentCaller());
    // The caller is checked before anything is removed, so the payer keeps its credits when there
    // is no caller, even if they were to be destroyed.
    if (amount <= 0 || caller == nullptr) {
        return 0;
    }
    payer->RemoveGold(amount, 1);
    // With destroy set the credits simply vanish. Otherwise the caller receives them in the form
    // its kind can hold: an item for placeables and containers, an addition to the purse for
    // creatures.
    if (destroy == 0) {
        if (CQVSPlaceable* placeable = caller->AsQVSPlaceable()) {
            // The credits item is made only if the placeable has an inventory to put it in.
            // Without one, the sum has left the payer and goes nowhere.
            CQVSItem* credits = placeable->m_bHasInventory ? ItemFromTemplate(CQelString(kCreditsTemplate)) : nullptr;
            if (credits != nullptr) {
                // The whole sum goes into one stack, written directly and not cut to StackLimit as
                // in ExecuteCommandCreateItemOnObject.
                credits->m_nStackSize = static_cast<uint32_t>(amount);
                placeable->AcquireItem(credits->m_idSelf, kItemsInvalid, 1);
            }
        } else if (CQVSCreature* creature = caller->AsQVSCreature()) {
            creature->AddGold(amount, 1);
        } else if (CQVSItem* container = caller->AsQVSItem()) {
            CQVBaseItem* base = container->GetBaseItem();
            // The container and its repository are tested before the item is made, because an item
            // created without a place to go would have no owner. The repository can then be used
            // below without another test.
            CQVSItem* credits = base != nullptr && base->m_bContainer != 0 && container->GetItemRepository() != nullptr
                                    ? ItemFromTemplate(CQelString(kCreditsTemplate))
                                    : nullptr;
            if (credits != nullptr) {
                credits->m_nStackSize = static_cast<uint32_t>(amount);
                container->GetItemRepository()->AddItem(&credits, 1, 0, 1);
            }
        }
    }
    if (ItemsIsPartyMember(payer)) {
        // Reported as a negative number, the counterpart of the positive one in
        // ExecuteCommandGiveGoldToCreature: paying 120 sends -120.
        ItemsUpdateStatus(kStatusCredits, -amount);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandOpenStore(int, int argumentCount) {
    uint32_t storeId = kItemsInvalid;
    uint32_t customerId = kItemsInvalid;
    int markUp = 0;
    int markDown = 0;
    if (!g_pVirtualMachine->StackPopObject(&storeId) || !g_pVirtualMachine->StackPopObject(&customerId) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopInteger(&markUp)) ||
        (argumentCount >= 4 && !g_pVirtualMachine->StackPopInteger(&markDown))) {
        return kPopFailed;
    }
    // Both adjustments are held between -100 and 100, so a script passing 250 gets 100. Left out,
    // they are 0 and reset what an earlier opening of the same store had set.
    markUp = std::clamp(markUp, -100, 100);
    markDown = std::clamp(markDown, -100, 100);
    CQVSStore* store = m_pServerApp != nullptr ? m_pServerApp->GetStoreByGameObjectID(storeId) : nullptr;
    if (store == nullptr) {
        return 0;
    }
    // The adjustments are written to the store before its screen is asked for, so they are in
    // place when the screen reads prices.
    store->m_nMarkUpAdjustment = markUp;
    store->m_nMarkDownAdjustment = markDown;
    if (g_cQVSItemServices.ShowStoreGui) {
        g_cQVSItemServices.ShowStoreGui(store->m_idSelf, customerId);
    }
    const uint64_t playerCreature = m_pServerApp->GetPlayerCreatureId();
    // The store's open event needs a sender: the customer if a client object answers to that id,
    // otherwise the player's creature.
    const uint64_t caller = m_pServerApp->GetClientObjectByObjectId(customerId) != nullptr ? customerId
                                                                                           : playerCreature;
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = CQVSStore::kScriptEventOpenStore;
    // The event is posted with no delay and also when no screen service is installed, so the
    // store's script runs either way.
    CQVSObject::PostAIEvent(0, caller, store->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandShowUpgradeScreen(int, int argumentCount) {
    uint32_t item = kItemsInvalid;
    uint32_t character = kItemsInvalid;
    // These values stand for the arguments a script leaves out. The optional ones follow in a
    // fixed order: the character, the two switches, then the table name.
    int disableCreation = 0;
    int disableUpgrade = 0;
    CQelString override2DA;
    if (!g_pVirtualMachine->StackPopObject(&item) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopObject(&character)) ||
        (argumentCount >= 3 && (!g_pVirtualMachine->StackPopInteger(&disableCreation) ||
                                !g_pVirtualMachine->StackPopInteger(&disableUpgrade))) ||
        (argumentCount >= 5 && !g_pVirtualMachine->StackPopString(&override2DA))) {
        return kPopFailed;
    }
    if (g_cQVSItemServices.ShowUpgradeScreen) {
        // The ids are not looked up here; the screen gets them as popped, and the invalid id for a
        // character that was not given.
        g_cQVSItemServices.ShowUpgradeScreen(item, character, disableCreation, disableUpgrade, override2DA);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandShowChemicalUpgradeScreen(int, int) {
    uint32_t character = kItemsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&character)) {
        return kPopFailed;
    }
    if (g_cQVSItemServices.ShowChemicalUpgradeScreen) {
        g_cQVSItemServices.ShowChemicalUpgradeScreen(character);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandShowSkimmerUpgradeScreen(int, int) {
    if (g_cQVSItemServices.ShowSkimmerUpgradeScreen) {
        // This command takes no arguments, so the screen is called with the invalid id in place of
        // an object.
        g_cQVSItemServices.ShowSkimmerUpgradeScreen(kItemsInvalid);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetGlowbladePowered(int, int) {
    uint32_t creature = kItemsInvalid;
    int values[3] = {0, 0, 0};
    if (!g_pVirtualMachine->StackPopObject(&creature) || !g_pVirtualMachine->StackPopInteger(&values[0]) ||
        !g_pVirtualMachine->StackPopInteger(&values[1]) || !g_pVirtualMachine->StackPopInteger(&values[2])) {
        return kPopFailed;
    }
    // The creature is looked up merely to check that the id is good; the service receives the id
    // itself and the three integers unchanged. When the id is bad or the service is absent, the
    // command still succeeds.
    if (CreatureOf(m_pServerApp, creature) != nullptr && g_cQVSItemServices.SetGlowbladePowered) {
        g_cQVSItemServices.SetGlowbladePowered(creature, values[0], values[1], values[2]);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandChangeItemCost(int, int) {
    CQelString name;
    float multiplier = 1.0f;
    if (!g_pVirtualMachine->StackPopString(&name) || !g_pVirtualMachine->StackPopFloat(&multiplier)) {
        return kPopFailed;
    }
    // The item is made just to find out which base item the template uses. It is placed nowhere,
    // which is why it must be deleted before returning.
    CQVSItem* item = ItemFromTemplate(name);
    if (item == nullptr) {
        return 0;
    }
    if (CQVBaseItem* base = item->GetBaseItem()) {
        // The multiplier is written to the base item and not to the temporary item, so it is not
        // tied to this one template. It replaces the former value instead of scaling it: setting
        // 0.5 twice leaves 0.5.
        base->m_fCostMultiplier = multiplier;
    }
    delete item;
    return 0;
}
