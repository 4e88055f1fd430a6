/*
 * Connects item code to placeables, areas, triggers, object actions and the cast services by
 * filling their tables of function pointers. Install runs one installer per table, and those with
 * GetCalls and SetCalls copy the table, replace the item entries and hand it back, which keeps
 * entries set elsewhere. Items are mostly passed as object ids and looked up afresh on each call,
 * so an item that has gone gives a neutral result such as 0 or an invalid id. The lambdas capture
 * nothing, and what they share is the server instance.
 */
#include "ItemCalls.h"

#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSItemServices.h"
#include "CQVInventory.h"
#include "CQVItemProperty.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQVSStore.h"
#include "CQVSTrigger.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CQVSPlaceable.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

const uint8_t kItemCallsStatusItemReceived = 7;
const uint8_t kStatusItemTaken = 8;

// Every lookup by id in these calls goes through here. It gives null without a server, for the
// invalid id and when no item is found, which is why the callers test only the item.
CQVSItem* ItemCallsItem(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && id != CGameObject::INVALID_OBJECT_ID ? server->GetItemByGameObjectID(id) : nullptr;
}

uint64_t Possessor(uint64_t id) {
    CQVSItem* item = ItemCallsItem(id);
    return item != nullptr ? item->GetPossessor() : CGameObject::INVALID_OBJECT_ID;
}

// The base item's "ItemType"; -1 without the item or its base item.
int32_t ItemType(uint64_t id) {
    CQVSItem* item = ItemCallsItem(id);
    CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
    return base != nullptr ? base->m_nItemType : -1;
}

void InstallPlaceableCalls() {
    // Starts from the current table so that entries this function does not set survive the
    // SetCalls at the end.
    CQVSPlaceable::Calls calls = CQVSPlaceable::GetCalls();
    calls.SetItemPossessor = [](uint64_t id, uint64_t possessor) {
        if (CQVSItem* item = ItemCallsItem(id)) {
            item->SetPossessor(possessor, 1, 1, CGameObject::INVALID_OBJECT_ID);
        }
    };
    calls.GetItemPossessor = Possessor;
    calls.GetItemType = ItemType;
    calls.LoadItem = [](CResGFF* gff, CResStruct* s, uint64_t id, int) {
        // A stored id that another object holds, or no valid id, asks for a fresh one.
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        if (!CGameObjectArray::IsValidId(id) || (server != nullptr && server->GetGameObject(id) != nullptr)) {
            id = CGameObject::INVALID_OBJECT_ID;
        }
        CQVSItem* item = new CQVSItem(id);
        if (!item->LoadItem(gff, s)) {
            // A failed load leaves no item behind. On success only the id goes back, so the caller
            // has to list the item somewhere or destroy it by that id.
            delete item;
            return CGameObject::INVALID_OBJECT_ID;
        }
        return item->m_idSelf;
    };
    calls.SaveItem = [](uint64_t id, CResGFF* gff, CResStruct* s) {
        CQVSItem* item = ItemCallsItem(id);
        return item != nullptr ? item->SaveItem(gff, s) : 0;
    };
    // Deletes at once, unlike the DestroyItem of the action calls, which only flags the item. An
    // unknown id deletes a null pointer, which does nothing.
    calls.DestroyItem = [](uint64_t id) { delete ItemCallsItem(id); };
    calls.GiveItemToCreature = [](uint64_t id, uint64_t creatureId) {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        CQVSCreature* creature = server != nullptr ? server->GetCreatureByGameObjectID(creatureId) : nullptr;
        CItemRepository* list = creature != nullptr ? creature->GetItemRepository(1) : nullptr;
        CQVSItem* item = ItemCallsItem(id);
        if (list != nullptr && item != nullptr) {
            // Adds straight to the creature's item list and does not go through the creature's
            // AcquireItem.
            list->AddItem(&item, 1, 0, 1);
        }
    };
    calls.ReleaseItem = [](uint64_t id, uint64_t fromId, int flag) {
        CQVSItem* item = ItemCallsItem(id);
        if (item == nullptr) {
            return;
        }
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        // The holder comes from fromId and not from the item's own possessor, so the caller must
        // name the right one. With no such object, the item is taken out of its area if it lies in
        // one.
        CGameObject* holder =
            server != nullptr && fromId != CGameObject::INVALID_OBJECT_ID ? server->GetGameObject(fromId) : nullptr;
        if (holder == nullptr) {
            if (item->GetArea() != nullptr) {
                item->RemoveFromArea();
            }
        } else if (CQVSCreature* creature = holder->AsQVSCreature()) {
            creature->RemoveItem(item, 1, flag, nullptr);
        } else if (CQVSItem* container = holder->AsQVSItem()) {
            // A holder that is neither a creature nor an item, such as a placeable, is left alone
            // here and has to drop the item from its own list.
            if (container->GetItemRepository() != nullptr) {
                container->GetItemRepository()->RemoveItem(item);
            }
        }
    };
    // A datapad marks its first showing in the item's local booleans.
    calls.GetItemLocalBoolean = [](uint64_t id, int index) {
        CQVSItem* item = ItemCallsItem(id);
        // Any nonzero stored value is reported as 1, and a missing item reads as 0, the same as a
        // boolean that is not set.
        return item != nullptr && item->m_LocalVars.GetLocalBoolean(index) != 0 ? 1 : 0;
    };
    calls.SetItemLocalBoolean = [](uint64_t id, int index, int value) {
        if (CQVSItem* item = ItemCallsItem(id)) {
            item->m_LocalVars.SetLocalBoolean(index, value);
        }
    };
    calls.GetItemDescription = [](uint64_t id) {
        CQelString text;
        if (CQVSItem* item = ItemCallsItem(id)) {
            // Takes the identified description without asking whether the item is identified. A
            // missing item gives an empty text.
            item->m_lsDescIdentified.GetString(0, &text);
        }
        return text;
    };
    calls.GetItemDroppable = [](uint64_t id) {
        CQVSItem* item = ItemCallsItem(id);
        return item != nullptr ? item->GetFlag(CQVSItem::kFlagDropable) : 0;
    };
    CQVSPlaceable::SetCalls(calls);
}

void InstallAreaCalls() {
    // These entries are assigned directly in the static table, so there is no copy to hand back.
    // The area passes general objects, and one that is not an item saves nothing and gives 0.
    CQVSArea::s_cSaveCalls.SaveItem = [](CQVSObject* object, CResGFF* gff, CResStruct* s) {
        CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr;
        return item != nullptr ? item->SaveItem(gff, s) : 0;
    };
    CQVSArea::s_cSaveCalls.SaveStore = [](CQVSStore* store, CResGFF* gff, CResStruct* s) {
        return store != nullptr ? store->SaveStore(gff, s) : 0;
    };
}

CQVSCreature* ItemCallsCreatureOf(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// The carried or equipped item of that tag; null for none.
CQVSItem* CarriedWithTag(CQVSCreature* creature, const CQelString& tag) {
    CItemRepository* list = creature->GetItemRepository(1);
    // The item list is searched before the equipment, so a carried item wins over an equipped one
    // with the same tag.
    if (CQVSItem* item = list != nullptr ? ItemCallsItem(list->FindItemWithTag(tag)) : nullptr) {
        return item;
    }
    for (int i = 0; i < CQVInventory::kNumSlots && creature->m_pInventory != nullptr; ++i) {
        // Slots are named by a single bit, not by a number: index 0 asks for slot 1 and index 4
        // for slot 16.
        CQVSItem* item = ItemCallsItem(creature->m_pInventory->GetItemInSlot(1u << i));
        // This is a plain comparison, so the caller passes the tag in lower case, as TakeKey does.
        if (item != nullptr && item->m_sTag == tag) {
            return item;
        }
    }
    return nullptr;
}

void InstallTriggerCalls() {
    CQVSTrigger::Calls calls = CQVSTrigger::GetCalls();
    calls.TakeKey = [](CQVSObject* object, const CQelString& tag, int removeAndDelete) {
        CQVSCreature* creature = ItemCallsCreatureOf(object);
        CQVSItem* key = creature != nullptr ? CarriedWithTag(creature, tag.LowerCase()) : nullptr;
        if (key == nullptr) {
            return 0;
        }
        // With removeAndDelete at 0 this is only a test for the key, which stays with the creature
        // while the result is still 1.
        if (removeAndDelete) {
            // The key leaves the creature first and its destruction is then queued, so the
            // creature no longer holds it when that takes place.
            creature->RemoveItem(key, 1, 1, nullptr);
            key->QueueDestroy(creature->m_idSelf, 0);
        }
        return 1;
    };
    CQVSTrigger::SetCalls(calls);
}

// The creature that carries the item, itself or in one of its container
// items; null for any other holder.
CQVSCreature* CarrierOf(CQVSItem* item) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    // Two rounds cover an item held directly and one inside a carried container. For a key in a
    // bag, the first round finds the bag as holder and the second finds the creature. A bag inside
    // another bag is not followed further, so the result is null.
    for (int depth = 0; server != nullptr && item != nullptr && depth < 2; ++depth) {
        const uint64_t holder = item->GetPossessor();
        if (CQVSCreature* creature = server->GetCreatureByGameObjectID(holder)) {
            return creature;
        }
        item = server->GetItemByGameObjectID(holder);
    }
    return nullptr;
}

// A placeable takes the item; a carrying creature gives it up, so that it
// is not left in both (the placeable keeps the possession).
int PlaceableTakesItem(CQVSPlaceable* placeable, CQVSItem* item, uint64_t fromId, int flag) {
    // An item the placeable already lists counts as taken, and neither its holder nor its
    // possession is touched.
    if (placeable->m_lItems.Contains(item->m_idSelf)) {
        return 1;
    }
    // The carrier is looked up from the item's possessor, so this must happen before AcquireItem
    // can make the placeable the possessor. Afterwards the creature could no longer be found this
    // way.
    CQVSCreature* carrier = CarrierOf(item);
    if (!placeable->AcquireItem(item->m_idSelf, fromId, flag)) {
        return 0;
    }
    if (carrier != nullptr && carrier->RemoveItem(item, 1, 0, nullptr)) {
        // Removal from the creature can alter the possessor, so the placeable is set again. This
        // step is needed only when the creature really gave the item up.
        item->SetPossessor(placeable->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
    }
    return 1;
}

// Fills the entries that change items. It works on the caller's copy of the table, so nothing
// takes effect until InstallActionCalls hands that copy to SetCalls.
void InstallItemActionCalls(CQVSObjectActionHandlers::Calls& calls) {
    calls.SetStackSize = [](uint64_t id, int size) {
        if (CQVSItem* item = ItemCallsItem(id)) {
            // A size of 0 or less becomes 1, so a request for -3 leaves one item and not a huge
            // unsigned count. No upper limit is applied here.
            item->m_nStackSize = size > 0 ? static_cast<uint32_t>(size) : 1u;
        }
    };
    calls.AcquireItem = [](CQVSObject* recipient, uint64_t id, uint64_t fromId, int flag) {
        CQVSItem* item = ItemCallsItem(id);
        if (recipient == nullptr || item == nullptr) {
            return 0;
        }
        // The recipient's kind picks the path: creature, placeable, then container item. Any other
        // object takes nothing and gives 0.
        if (CQVSCreature* creature = recipient->AsQVSCreature()) {
            return creature->AcquireItem(&item, fromId, CGameObject::INVALID_OBJECT_ID, flag);
        }
        if (CQVSPlaceable* placeable = recipient->AsQVSPlaceable()) {
            return PlaceableTakesItem(placeable, item, fromId, flag);
        }
        CQVSItem* container = recipient->AsQVSItem();
        return container != nullptr ? container->AcquireItem(&item, fromId, flag) : 0;
    };
    calls.DestroyItem = [](CQVSObject* owner, uint64_t id) {
        CQVSItem* item = ItemCallsItem(id);
        CQVSCreature* creature = ItemCallsCreatureOf(owner);
        if (item == nullptr || creature == nullptr) {
            return;
        }
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        CQVSPlayer* player = server != nullptr ? server->GetClientObjectByObjectId(creature->m_idSelf) : nullptr;
        // The client is told before the creature loses the item. A creature without a player
        // behind it skips the message but is treated the same otherwise.
        if (player != nullptr && server->m_pQVSMessage != nullptr) {
            server->m_pQVSMessage->SendServerPlayerItemUpdate_DestroyItem(player, id);
        }
        creature->RemoveItem(item, 1, 0, nullptr);
        // The item is only flagged, so the object still exists when this call returns and code
        // further up can finish with its pointer.
        item->SetFlag(CQVSItem::kFlagDeleting, 1);
    };
    calls.IsContainerItem = [](uint64_t id) {
        CQVSItem* item = ItemCallsItem(id);
        CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
        return base != nullptr && base->m_bContainer != 0 ? 1 : 0;
    };
    calls.ToggleContainerItem = [](CQVSObject* actor, uint64_t id) {
        CQVSItem* item = ItemCallsItem(id);
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        CQVSPlayer* player = server != nullptr && actor != nullptr ? server->GetClientObjectByObjectId(actor->m_idSelf)
                                                                   : nullptr;
        if (item == nullptr || player == nullptr || player->m_pContainerGUI == nullptr) {
            return;
        }
        // The player's container screen remembers one open container. Asking for that same id
        // closes it and clears the memory; any other id opens that item and is remembered. The
        // stored id has to change along with each open or close, or the next toggle would take the
        // wrong branch.
        if (player->m_pContainerGUI->m_oidContainer == id) {
            item->CloseInventory(actor->m_idSelf, 1);
            player->m_pContainerGUI->m_oidContainer = CGameObject::INVALID_OBJECT_ID;
        } else {
            item->OpenInventory(actor->m_idSelf);
            player->m_pContainerGUI->m_oidContainer = id;
        }
    };
    calls.GetItemInSlot = [](CQVSObject* object, uint32_t slot) {
        CQVSCreature* creature = ItemCallsCreatureOf(object);
        // The slot is passed on unchanged, so it has to be a slot bit, as in CarriedWithTag. An
        // object that is not a creature gives the invalid id, the same as a missing inventory.
        return creature != nullptr && creature->m_pInventory != nullptr ? creature->m_pInventory->GetItemInSlot(slot)
                                                                         : CGameObject::INVALID_OBJECT_ID;
    };
    calls.UnequipItem = [](CQVSObject* object, uint64_t id, int) {
        CQVSCreature* creature = ItemCallsCreatureOf(object);
        // The item is looked up only for a creature, so one test covers both a wrong kind of
        // object and a missing item.
        if (CQVSItem* item = creature != nullptr ? ItemCallsItem(id) : nullptr) {
            creature->UnequipItem(item);
        }
    };
    calls.EquipItem = [](CQVSObject* object, uint64_t id, uint32_t slot) {
        CQVSCreature* creature = ItemCallsCreatureOf(object);
        if (CQVSItem* item = creature != nullptr ? ItemCallsItem(id) : nullptr) {
            creature->EquipItem(slot, item, 1, 0, 0);
        }
    };
}

void InstallActionCalls() {
    CQVSObjectActionHandlers::Calls calls = CQVSObjectActionHandlers::GetCalls();
    calls.GetStackSize = [](uint64_t id) {
        CQVSItem* item = ItemCallsItem(id);
        // A missing item counts as a stack of 0, which SetStackSize never stores because it raises
        // such sizes to 1.
        return item != nullptr ? static_cast<int>(item->m_nStackSize) : 0;
    };
    calls.GetBaseItemType = [](uint64_t id) { return static_cast<int>(ItemType(id)); };
    calls.GetPossessor = Possessor;
    calls.SplitItem = [](uint64_t id, int count) {
        CQVSItem* item = ItemCallsItem(id);
        CQVSItem* split = item != nullptr ? item->SplitItem(count) : nullptr;
        // When nothing was split off, because the item is missing or SplitItem gave none, the id
        // that came in is returned. A caller learns that a new stack exists by comparing the two
        // ids.
        return split != nullptr ? split->m_idSelf : id;
    };
    // The value of the tool's active property at index while that property
    // is in force (always on, or its upgrade installed); 0 otherwise.
    calls.GetToolBonus = [](uint64_t id, int index) {
        CQVSItem* item = ItemCallsItem(id);
        const CQVItemProperty* property = item != nullptr ? item->GetActiveProperty(index) : nullptr;
        // A property is only found on an existing item, so the property test also covers the use
        // of item here.
        return property != nullptr && item->IsPropertyInForce(*property) ? static_cast<int>(property->m_nCostValue)
                                                                         : 0;
    };
    // The in-game GUI lists a received item's name (status 7) and notes a
    // taken one (status 8).
    calls.ReportItemReceived = [](uint64_t id) {
        CQVSItem* item = ItemCallsItem(id);
        // The service pointers can be null and are tested before each use. The name needs the
        // item, but the status below is sent even if the item has already gone.
        if (item != nullptr && g_cQVSItemServices.AddReceivedItem != nullptr) {
            g_cQVSItemServices.AddReceivedItem(item->m_lsLocalizedName);
        }
        if (g_cServerQelAppServices.UpdateStatus != nullptr) {
            g_cServerQelAppServices.UpdateStatus(kItemCallsStatusItemReceived, 0);
        }
    };
    // The id is not used: the status says only that something was taken, not what.
    calls.ReportItemTaken = [](uint64_t) {
        if (g_cServerQelAppServices.UpdateStatus != nullptr) {
            g_cServerQelAppServices.UpdateStatus(kStatusItemTaken, 0);
        }
    };
    calls.IsPoweredItem = [](uint64_t id) {
        CQVSItem* item = ItemCallsItem(id);
        CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
        return base != nullptr && base->m_nPoweredItem != 0 ? 1 : 0;
    };
    calls.PowerItem = [](uint64_t id) {
        if (CQVSItem* item = ItemCallsItem(id)) {
            item->PowerItem(1, 0, 0);
        }
    };
    // Has to come before SetCalls, which passes on the table with both halves filled in.
    InstallItemActionCalls(calls);
    CQVSObjectActionHandlers::SetCalls(calls);
}

}  // namespace

namespace ItemCalls {

// Each step writes to a different table, so their order does not matter, and a second run would
// only set the same entries again.
void Install() {
    InstallPlaceableCalls();
    InstallAreaCalls();
    InstallTriggerCalls();
    InstallActionCalls();
    // Writes to baseItem only when the item exists and gives 1. After a 0 the caller's value is as
    // it was, so the result has to be tested first. The pointer itself is not checked and must not
    // be null.
    g_cQVSObjectCastServices.GetItemBaseItem = [](uint64_t id, int32_t* baseItem) {
        CQVSItem* item = ItemCallsItem(id);
        if (item == nullptr) {
            return 0;
        }
        *baseItem = item->m_nBaseItem;
        return 1;
    };
}

}  // namespace ItemCalls
