/*
 * Holds a merchant's stock in one item list and moves items in and out of it. Loading fills the
 * list through AddItemToInventory, the same method that places an item taken in by AcquireItem, so
 * the order by cost is decided in one place. SellItem goes the other way and passes a single unit
 * to a creature. The price methods only compute from the two percentages and their adjustments,
 * and no money changes hands in this code. The store is listed with the AI master for its events
 * and in the module's lookup table under its tag, and both entries are taken back on destruction.
 */
#include "CQVSStore.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"

namespace {

const uint16_t kResTypeUTM = 2051;
// The id that stands for no object: lookups refuse it, and an item loaded without a usable stored
// id is constructed with it.
const uint64_t kStoreNone = 0x7F000000;

CServerQelAppInternal* StoreServer() {
    return CServerQelAppInternal::s_pInternal;
}

CQVSModule* StoreModule() {
    CServerQelAppInternal* server = StoreServer();
    return server != nullptr ? server->GetModule() : nullptr;
}

// Gives null for the none id, a missing server, an id nobody holds or an object that is not a
// CQVSObject, so callers need a single null test.
CQVSObject* StoreObjectOf(uint64_t id) {
    CServerQelAppInternal* server = StoreServer();
    CGameObject* object = server != nullptr && id != kStoreNone ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// Takes an item the store is given away from whoever holds it.
void TakeFromHolder(CQVSItem* item, CQVSStore* store) {
    // The item's own possessor decides how it is taken out. Without a living holder it can still
    // lie in an area, and then it has to leave that area.
    CQVSObject* holder = StoreObjectOf(item->GetPossessor());
    if (holder == nullptr) {
        if (item->GetArea() != nullptr) {
            item->RemoveFromArea();
        }
        return;
    }
    if (CQVSCreature* creature = holder->AsQVSCreature()) {
        creature->RemoveItem(item, 1, 1, nullptr);
    } else if (CQVSItem* container = holder->AsQVSItem()) {
        // An item in a container that a creature carries is removed through the creature. Only
        // when the container has no creature as its direct holder is the container's own list
        // changed.
        CQVSObject* owner = StoreObjectOf(container->GetPossessor());
        if (owner != nullptr && owner->AsQVSCreature() != nullptr) {
            owner->AsQVSCreature()->RemoveItem(item, 1, 1, nullptr);
        } else if (container->GetItemRepository() != nullptr) {
            container->GetItemRepository()->RemoveItem(item);
        }
    } else if (CQVSPlaceable* placeable = holder->AsQVSPlaceable()) {
        placeable->RemoveItem(item->m_idSelf);
    } else if (CQVSStore* other = holder->AsQVSStore()) {
        // An item this store already holds stays where it is in the list.
        if (other != store) {
            other->RemoveItem(item);
        }
    }
}

}  // namespace

CQVSStore::CQVSStore(uint64_t id)
    : CQVSObject(OBJECT_TYPE_STORE, id),
      m_pItemList(nullptr),
      m_nMarkDown(0),
      m_nMarkUp(0),
      m_nMarkDownAdjustment(0),
      m_nMarkUpAdjustment(0),
      m_nBuySellFlag(3) {
    // The other methods use the list without a null test, so it has to exist from construction
    // until the destructor deletes it.
    m_pItemList = new CItemRepository(m_idSelf, 0);
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(this, 0);
    }
}

CQVSStore::~CQVSStore() {
    delete m_pItemList;
    m_pItemList = nullptr;
    if (CServerAIMaster* master = AIMaster()) {
        master->RemoveObject(this);
    }
    // The table entry is found by tag and id together, so m_sTag must still be the tag the store
    // was entered under.
    if (CQVSModule* module = StoreModule()) {
        module->RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
}

void CQVSStore::AIUpdate() {}

void CQVSStore::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    switch (eventType) {
        case CServerAIMaster::EVENT_SIGNAL_EVENT: {
            CScriptEvent* event = static_cast<CScriptEvent*>(eventData);
            if (event != nullptr && event->m_nType == kScriptEventOpenStore && m_sOnOpenStore.CStr()[0] != '\0' &&
                g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->RunScript(m_sOnOpenStore, static_cast<uint32_t>(m_idSelf), 1);
            }
            break;
        }
        case CServerAIMaster::EVENT_TIMED_EVENT:
            // The early return skips the release at the end of the method, since the event data
            // has gone to RunScriptSituation. Without a virtual machine the case falls out of the
            // switch and the data is released there.
            if (eventData != nullptr && g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->RunScriptSituation(eventData, static_cast<uint32_t>(m_idSelf), 1);
                return;
            }
            break;
        case CServerAIMaster::EVENT_DESTROY_OBJECT:
            // The data is released before the object goes, and the return keeps the shared release
            // below from running on it a second time.
            CServerAIMaster::DeleteEventData(eventType, eventData);
            delete this;
            return;
        case CServerAIMaster::EVENT_REMOVE_EFFECT:
            RemoveEffectOfEvent(eventData);
            break;
        default:
            break;
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

// Also gives 0 when the resource has no readable top level struct. Both tests come before any
// field is written, so a failed load changes nothing in the store.
int CQVSStore::LoadFromTemplate(const CResRef& name, int fromTemplate) {
    CResGFF gff(kResTypeUTM, "UTM ", name);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    LoadStore(&gff, &top, fromTemplate);
    return 1;
}

int CQVSStore::LoadStore(CResGFF* gff, CResStruct* s, int fromTemplate) {
    int found = 0;
    if (CQVSModule* module = StoreModule()) {
        // The old entry has to go while m_sTag still holds the old tag. The store is entered again
        // under the new tag once loading is done.
        module->RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
    m_sTag = gff->ReadFieldCQelString(s, "Tag", found).LowerCase();
    m_sLocName = gff->ReadFieldCQelLocString(s, "LocName", found);
    m_nMarkDown = gff->ReadFieldINT(s, "MarkDown", found, 0);
    m_nMarkUp = gff->ReadFieldINT(s, "MarkUp", found, 0);
    CQelString script;
    gff->ReadFieldCResRef(s, "OnOpenStore", found, CResRef()).CopyToString(script);
    m_sOnOpenStore = script;
    // A missing field keeps the current value, which is 3 (buy and sell) on a newly constructed
    // store.
    m_nBuySellFlag = gff->ReadFieldBYTE(s, "BuySellFlag", found, m_nBuySellFlag);

    // Read into a list ordered by descending cost (equal costs in file
    // order), then added cheapest first so that each goes to the front.
    std::vector<CQVSItem*> sorted;
    CQVSItem::LoadScope scope(gff);
    CResList list;
    const uint32_t count = gff->GetList(&list, s, "ItemList") ? gff->GetListCount(&list) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        uint64_t id = gff->ReadFieldDWORD(&element, "ObjectId", found, static_cast<uint32_t>(kStoreNone));
        // An entry whose stored id already belongs to a living object is skipped entirely; it is
        // not loaded under another id.
        if (id != kStoreNone && StoreObjectOf(id) != nullptr) {
            continue;
        }
        if (!CGameObjectArray::IsValidId(id)) {
            id = kStoreNone;
        }
        CQVSItem* item = new CQVSItem(id);
        int loaded = 0;
        // Only the value 1 selects templates. Any other value reads the item's fields from the
        // list element itself.
        if (fromTemplate == 1) {
            const CResRef name = gff->ReadFieldCResRef(&element, "InventoryRes", found, CResRef());
            // The reference is read in a statement of its own because found must tell about
            // "InventoryRes" when the next line tests it.
            loaded = found && item->LoadFromTemplate(name);
        } else {
            loaded = item->LoadItem(gff, &element);
        }
        if (!loaded) {
            // Nothing else owns the item yet, so a failed load has to delete it here.
            delete item;
            continue;
        }
        item->SetFlag(CQVSItem::kFlagInfinite, gff->ReadFieldBYTE(&element, "Infinite", found, 0) & 1);
        const uint32_t cost = item->GetCost();
        // Finds the first item that is strictly cheaper, which keeps equal costs in file order.
        // Costs read as 50, 200, 50, 120 end up as 200, 120, first 50, second 50.
        auto at = std::find_if(sorted.begin(), sorted.end(), [&](CQVSItem* other) { return other->GetCost() < cost; });
        sorted.insert(at, item);
    }
    // Walking backwards adds the second 50, the first 50, 120 and then 200. Each costs at least as
    // much as the current front item, so AddItemToInventory takes its short path every time.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        CQVSItem* item = *it;
        // The id is kept because the add receives the address of the pointer and may change it.
        // Only an item that is still the same one afterwards gets this store as possessor.
        const uint64_t id = item->m_idSelf;
        AddItemToInventory(&item, 0);
        if (item != nullptr && item->m_idSelf == id) {
            item->SetPossessor(m_idSelf, 1, 1, kStoreNone);
        }
    }
    if (CQVSModule* module = StoreModule()) {
        module->AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    return 1;
}

int CQVSStore::SaveStore(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    gff->WriteFieldCQelLocString(s, m_sLocName, "LocName");
    gff->WriteFieldINT(s, m_nMarkDown, "MarkDown");
    gff->WriteFieldINT(s, m_nMarkUp, "MarkUp");
    gff->WriteFieldCResRef(s, CResRef(m_sOnOpenStore), "OnOpenStore");
    gff->WriteFieldBYTE(s, m_nBuySellFlag, "BuySellFlag");
    CResList list;
    if (gff->AddList(&list, s, "ItemList")) {
        // The list index is also the element index, so the stock is written in its list order,
        // most expensive first.
        for (int i = 0; i < m_pItemList->GetItemCount(); ++i) {
            CQVSItem* item = m_pItemList->ItemListGetItem(i);
            CResStruct element;
            if (item == nullptr || !gff->AddListElement(&element, &list, static_cast<uint32_t>(i))) {
                continue;
            }
            gff->WriteFieldDWORD(&element, static_cast<uint32_t>(item->m_idSelf), "ObjectId");
            // The infinite mark is written beside the item's own fields, and LoadStore sets it
            // again after the item has loaded.
            gff->WriteFieldBYTE(&element, static_cast<uint8_t>(item->GetFlag(CQVSItem::kFlagInfinite)), "Infinite");
            item->SaveItem(gff, &element);
        }
    }
    // LoadStore does not read these fields, so placing a loaded store is up to its caller, for
    // example with AddToArea.
    gff->WriteFieldFLOAT(s, m_vPosition.x, "XPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "YPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "ZPosition");
    gff->WriteFieldFLOAT(s, m_vOrientation.x, "XOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.y, "YOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.z, "ZOrientation");
    return 1;
}

void CQVSStore::AddToArea(CQVSArea* area, float x, float y, float z, int flag) {
    if (area == nullptr) {
        return;
    }
    // Area and position are set on the store before the area is told of it. A null area leaves the
    // store untouched.
    SetArea(area);
    SetPosition(Vector(x, y, z), 0, 1, 0);
    area->AddObjectToArea(m_idSelf, flag);
}

int CQVSStore::AddItemToInventory(CQVSItem** itemRef, int unordered) {
    CQVSItem* item = itemRef != nullptr ? *itemRef : nullptr;
    if (item == nullptr) {
        return 0;
    }
    const uint32_t cost = item->GetCost();
    CQVSItem* first = m_pItemList->ItemListGetItem(0);
    // An item at least as costly as the front one needs no search. This path hands on itemRef, so
    // the caller's pointer can change, while the search below leaves it alone.
    if (unordered != 0 || m_pItemList->GetItemCount() == 0 || first == nullptr || first->GetCost() <= cost) {
        m_pItemList->AddItem(itemRef, 1, 0, 1);
        return 1;
    }
    // Searches from the cheap end for the last item that costs strictly more and inserts right
    // behind it. With 200, 120, 50 listed, a new 120 passes 50 and 120, stops at 200 and goes to
    // index 1, ahead of the older 120.
    for (int i = m_pItemList->GetItemCount() - 1; i >= 0; --i) {
        CQVSItem* listed = m_pItemList->ItemListGetItem(i);
        if (listed == nullptr) {
            continue;
        }
        // The search passes items of equal or lower cost first, so an item already standing at its
        // place in the order is met here before it could be inserted twice.
        if (listed->m_idSelf == item->m_idSelf) {
            return 0;
        }
        if (listed->GetCost() > cost) {
            m_pItemList->InsertItem(item, i + 1);
            return 1;
        }
    }
    m_pItemList->InsertItem(item, 0);
    return 1;
}

int CQVSStore::AcquireItem(CQVSItem* item, int unordered) {
    if (item == nullptr || item->m_bPlotObject != 0) {
        return 0;
    }
    // Done before the comparison and the cost lookup, so both work on an identified item.
    item->SetIdentified(1);
    // The item leaves any holder, a placeable's list included.
    TakeFromHolder(item, this);
    CServerQelAppInternal* server = StoreServer();
    // Only the one item the tag search returns is considered for stacking. If it does not compare
    // as equal, the incoming item gets its own place in the list.
    const uint64_t likeId = m_pItemList->FindItemWithTag(item->m_sTag);
    CQVSItem* like =
        server != nullptr && likeId != kStoreNone ? server->GetItemByGameObjectID(likeId) : nullptr;
    if (like != nullptr && like != item && like->CompareItem(item)) {
        if (!like->GetFlag(CQVSItem::kFlagInfinite)) {
            // The whole incoming stack joins, not just one of it.
            const uint64_t total = static_cast<uint64_t>(like->m_nStackSize) + item->m_nStackSize;
            // The sum is formed in 64 bits so it cannot wrap before the cap: 65530 and 10 give
            // 65540, which is held at 65535.
            like->m_nStackSize = static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFu));
        }
        // The item left its old holder above, so no holder's list is left pointing at it. The
        // caller's pointer is dead after this, although the result is 1.
        delete item;
        return 1;
    }
    item->SetPossessor(m_idSelf, 1, 1, kStoreNone);
    CQVSItem* added = item;
    return AddItemToInventory(&added, unordered);
}

// Neither the price nor m_nBuySellFlag is looked at here; the caller has to settle both
// beforehand.
int CQVSStore::SellItem(CQVSItem* item, CQVSCreature* buyer) {
    if (item == nullptr || buyer == nullptr) {
        return 0;
    }
    CQVSItem* unit = nullptr;
    if (item->GetFlag(CQVSItem::kFlagInfinite)) {
        unit = new CQVSItem();
        unit->CopyItem(item);
        // The copy takes over the infinite mark and the stack size, so both are reset to make it a
        // single ordinary item. The original stays in stock unchanged.
        unit->SetFlag(CQVSItem::kFlagInfinite, 0);
        unit->m_nStackSize = 1;
    } else if (item->m_nStackSize < 2) {
        // A last unit has to leave the list before the buyer gets it. If it was not in the list,
        // the sale ends here with 0.
        if (!m_pItemList->RemoveItem(item)) {
            return 0;
        }
        unit = item;
    } else {
        // The remaining stack keeps its place in the store, and only the split unit goes to the
        // buyer.
        unit = item->SplitItem(1);
        if (unit == nullptr) {
            return 0;
        }
    }
    return buyer->AcquireItem(&unit, m_idSelf, kStoreNone, 1);
}

int CQVSStore::RemoveItem(CQVSItem* item) {
    return m_pItemList->RemoveItem(item);
}

int CQVSStore::GetItemInInventory(uint64_t itemId) {
    for (int i = 0; i < m_pItemList->GetItemCount(); ++i) {
        if (m_pItemList->ItemListGetItemObjectID(i) == itemId) {
            CServerQelAppInternal* server = StoreServer();
            // Being listed is not enough: the id must also still lead to an existing item.
            return server != nullptr && server->GetItemByGameObjectID(itemId) != nullptr;
        }
    }
    return 0;
}

int32_t CQVSStore::ComputePrice(uint32_t cost, int32_t percent, int32_t adjustment) {
    // Widening to 64 bits comes before both the sum and the product. A cost of 150 at 80 percent
    // with an adjustment of -10 gives 70 * 150 / 100 = 105. The division drops fractions, so 33 at
    // 50 percent gives 16, and a negative total percentage ends at 0.
    const int64_t price = (static_cast<int64_t>(percent) + adjustment) * static_cast<int64_t>(cost) / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(price, 0, INT32_MAX));
}

// Buying is seen from the store's side, so this is what the player receives and it uses the mark
// down pair.
int32_t CQVSStore::GetBuyPrice(CQVSItem* item) {
    return item != nullptr ? ComputePrice(item->GetCost(), m_nMarkDown, m_nMarkDownAdjustment) : 0;
}

int32_t CQVSStore::GetSellPrice(CQVSItem* item) {
    return item != nullptr ? ComputePrice(item->GetCost(), m_nMarkUp, m_nMarkUpAdjustment) : 0;
}
