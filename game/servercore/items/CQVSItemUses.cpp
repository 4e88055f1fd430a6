// What happens to an item over time and through use: the uses of its
// activate-item properties, their report to the holder's player, recharging,
// the item's events (deferred scripts, a key used up, destruction), and the
// container window with taking items into the container.
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSItemServices.h"
#include "CQVSMessage.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSStore.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"

// The one definition behind the header's extern. The calls start out null, so each use in these
// sources tests the pointer first.
CQVSItemServices g_cQVSItemServices;

namespace {

// The id that stands for "no object". It is tested before an id is looked up, and SetPossessor is
// given it to clear the holder.
const uint64_t kItemUsesNone = 0x7F000000;
const uint16_t kActivateItem = 10;
const uint8_t kItemUsesStatusItemLost = 8;

CServerQelAppInternal* ItemUsesServer() {
    return CServerQelAppInternal::s_pInternal;
}

CWorldTimer* WorldTimer() {
    CServerQelAppInternal* server = ItemUsesServer();
    return server != nullptr ? server->m_pWorldTimer : nullptr;
}

CQVSMessage* ItemUsesMessage() {
    CServerQelAppInternal* server = ItemUsesServer();
    return server != nullptr ? server->m_pQVSMessage : nullptr;
}

CQVSPlayer* ItemUsesPlayerOf(uint64_t id) {
    CServerQelAppInternal* server = ItemUsesServer();
    return server != nullptr && id != kItemUsesNone ? server->GetClientObjectByObjectId(id) : nullptr;
}

// Charges one use of a charge kind costs; 0 for the other kinds.
int ChargesPerUse(uint16_t costValue) {
    // Kind 2 costs 5 charges, kind 3 costs 4, and so on down to 1 for kind 6. The 0 for other
    // kinds doubles as the test for "not a charge kind".
    return costValue >= 2 && costValue <= 6 ? 7 - costValue : 0;
}

// Kinds 8 to 12 allow 1 to 5 uses a day; RestoreUsedActiveProperties gets that number as the kind
// less 7.
bool IsPerDay(uint16_t costValue) {
    return costValue >= 8 && costValue <= 12;
}

// Kinds 14 to 18 wait 1 to 5 minutes after a use; AIUpdate works this out as the kind less 13.
bool IsRecharging(uint16_t costValue) {
    return costValue >= 14 && costValue <= 18;
}

// The usable bit of the report.
bool ReportsUsable(const CQVItemProperty& p, int32_t charges) {
    const uint16_t kind = p.m_nCostValue;
    if (kind == 1) {
        return p.m_bUseable != 0;
    }
    // One remaining charge is enough for this bit. Whether it pays for a use shows in the count,
    // as 2 charges at a cost of 5 give 0 uses.
    if (ChargesPerUse(kind) != 0) {
        return charges > 0;
    }
    if (IsPerDay(kind)) {
        return p.m_nUsesPerDay != 0;
    }
    return kind == 7 || kind == 13 || IsRecharging(kind);
}

}  // namespace

int CQVSItem::GetUsedActivePropertyUsesLeft(uint8_t index) {
    CQVItemProperty* p = GetActiveProperty(index);
    if (p == nullptr || p->m_nPropertyName != kActivateItem) {
        return 0;
    }
    const uint16_t kind = p->m_nCostValue;
    if (kind == 1) {
        return p->m_bUseable ? static_cast<int>(m_nStackSize & 0xFF) : 0;
    }
    if (const int k = ChargesPerUse(kind)) {
        // Integer division drops the remainder: 10 charges of kind 4, which costs 3 each, give 3
        // uses.
        return p->m_bUseable && m_nCharges > 0 ? m_nCharges / k : 0;
    }
    if (IsPerDay(kind)) {
        return p->m_bUseable ? p->m_nUsesPerDay : 0;
    }
    // A recharging property has one use or none, depending on whether its wait is over.
    if (IsRecharging(kind)) {
        return p->m_bUseable ? 1 : 0;
    }
    return 0;
}

// Works out the usable bits and the use counts, compares them with those kept from the last time,
// and tells the holder's player only when something differs. Calling it without a change is
// therefore cheap.
void CQVSItem::UpdateUsedActiveProperties() {
    uint8_t bits = 0;
    uint8_t uses[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // The report has one bit and one count per property within a byte and an array of eight, so
    // later properties are not reported.
    for (int i = 0; i < GetActivePropertiesCount() && i < 8; ++i) {
        const CQVItemProperty& p = m_lActiveProperties[static_cast<size_t>(i)];
        if (p.m_nPropertyName != kActivateItem || !ReportsUsable(p, m_nCharges)) {
            continue;
        }
        bits |= static_cast<uint8_t>(1u << i);
        const uint16_t kind = p.m_nCostValue;
        if (kind <= 6 || IsPerDay(kind)) {
            uses[i] = static_cast<uint8_t>(GetUsedActivePropertyUsesLeft(static_cast<uint8_t>(i)));
        }
    }
    uint8_t changed = 0;
    for (int i = 0; i < 8; ++i) {
        if (uses[i] != m_nUsesLeft[i]) {
            // Marks which counts differ: if property 2 goes from 3 uses to 2, bit 2 is set and the
            // mask is 4.
            changed |= static_cast<uint8_t>(1u << i);
        }
    }
    if (bits == m_nUsedActiveProperties && changed == 0) {
        return;
    }
    // Kept before the player is looked up, so the state counts as known even when there is no
    // player to tell.
    m_nUsedActiveProperties = bits;
    for (int i = 0; i < 8; ++i) {
        m_nUsesLeft[i] = uses[i];
    }
    CQVSPlayer* player = ItemUsesPlayerOf(m_oidPossessor);
    if (player != nullptr && ItemUsesMessage() != nullptr) {
        ItemUsesMessage()->SendServerToPlayerUpdateActiveItemProperties(player->m_nPlayerID, m_idSelf, bits,
                                                                        changed, m_nUsesLeft);
    }
}

void CQVSItem::RestoreUsedActiveProperties(int onlyUnset) {
    for (CQVItemProperty& p : m_lActiveProperties) {
        // A daily count of 255 marks a property whose uses were never set. With onlyUnset those
        // alone are filled in; otherwise all activate-item properties are restored.
        if (p.m_nPropertyName != kActivateItem || (onlyUnset != 0 && p.m_nUsesPerDay != 255)) {
            continue;
        }
        if (IsPerDay(p.m_nCostValue)) {
            p.m_nUsesPerDay = static_cast<uint8_t>(p.m_nCostValue - 7);
        }
        p.m_bUseable = 1;
    }
}

void CQVSItem::DecrementUses(int index, uint64_t userId) {
    CQVItemProperty* p = GetActiveProperty(index);
    // The client's switch for unlimited uses ends the call before anything is counted, so nothing
    // is used up or destroyed.
    if (p == nullptr || (g_cQVSItemServices.GetInfiniteUses && g_cQVSItemServices.GetInfiniteUses())) {
        return;
    }
    const uint16_t kind = p->m_nCostValue;
    int destroy = 0;
    // A single-use item gives up one piece of its stack, and the last piece destroys the item.
    if (kind == 1) {
        if (m_nStackSize >= 2) {
            --m_nStackSize;
        } else {
            p->m_bUseable = 0;
            destroy = 1;
        }
    } else if (const int k = ChargesPerUse(kind)) {
        if (m_nCharges >= k) {
            m_nCharges -= k;
        }
        // The charges belong to the item and are shared by its charge properties, so each is
        // tested again. With 3 charges left, one costing 5 becomes unusable while one costing 2
        // stays. Once none is usable the item is destroyed.
        int anyUsable = 0;
        for (CQVItemProperty& other : m_lActiveProperties) {
            const int cost = other.m_nPropertyName == kActivateItem ? ChargesPerUse(other.m_nCostValue) : 0;
            if (cost == 0) {
                continue;
            }
            if (m_nCharges < cost || m_nCharges <= 0) {
                other.m_bUseable = 0;
            }
            anyUsable |= other.m_bUseable != 0;
        }
        destroy = !anyUsable;
    } else if (IsPerDay(kind)) {
        if (p->m_nUsesPerDay > 0) {
            --p->m_nUsesPerDay;
        }
        if (p->m_nUsesPerDay == 0) {
            p->m_bUseable = 0;
        }
    } else if (IsRecharging(kind)) {
        // The time of use is noted here because AIUpdate measures the wait from it.
        if (CWorldTimer* timer = WorldTimer()) {
            timer->GetWorldTime(&p->m_nLastUseDay, &p->m_nLastUseTime);
        }
        p->m_bUseable = 0;
    } else {
        // The remaining kinds have nothing to count, so no report is needed either.
        return;
    }
    CQVBaseItem* base = GetBaseItem();
    const uint8_t type = base != nullptr ? base->m_nItemType : 0;
    // For these three item types one exhausted charge property is enough to destroy the item, even
    // if another could still be used. Daily and recharging kinds are left out because they come
    // back.
    if (!destroy && p->m_bUseable == 0 && !IsPerDay(kind) && !IsRecharging(kind) &&
        (type == 25 || type == 45 || type == 47)) {
        destroy = 1;
    }
    if (!destroy) {
        UpdateUsedActiveProperties();
        return;
    }
    // The player is told first, while the item still exists; the destruction itself follows as an
    // event.
    CQVSPlayer* player = ItemUsesPlayerOf(userId);
    if (player != nullptr && ItemUsesMessage() != nullptr) {
        ItemUsesMessage()->SendServerPlayerItemUpdate_DestroyItem(player, m_idSelf);
    }
    QueueDestroy(userId, 0);
}

// Only marks the item and queues an event without delay, so the item is still there when this
// returns and the caller may finish its work. The number travels inside the pointer itself; there
// is no memory behind it to free.
void CQVSItem::QueueDestroy(uint64_t callerId, uint32_t data) {
    SetFlag(kFlagDeleting, 1);
    CServerAIMaster* master = AIMaster();
    if (master == nullptr) {
        return;
    }
    master->AddEventDeltaTime(0, 0, callerId, m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT,
                              data != 0 ? reinterpret_cast<void*>(static_cast<uintptr_t>(data)) : nullptr);
}

void CQVSItem::AIUpdate() {
    CWorldTimer* timer = WorldTimer();
    if (timer == nullptr || !GetPropertyByTypeExists(kActivateItem, 0)) {
        return;
    }
    unsigned day = 0;
    unsigned time = 0;
    timer->GetWorldTime(&day, &time);
    for (CQVItemProperty& p : m_lActiveProperties) {
        // Only recharging properties that are still waiting need a look; the rest keep their
        // state.
        if (p.m_nPropertyName != kActivateItem || !IsRecharging(p.m_nCostValue) || p.m_bUseable != 0) {
            continue;
        }
        // The whole elapsed time counts, days included: a property used
        // before midnight recharges after it as well.
        const uint64_t elapsed = timer->GetTotalMsDifference(day, time, p.m_nLastUseDay, p.m_nLastUseTime);
        // Kind 14 waits 60000 ms, which is one minute, and kind 18 waits 300000 ms.
        const uint64_t wait = 60000ull * static_cast<uint64_t>(p.m_nCostValue - 13);
        if (elapsed >= wait) {
            p.m_bUseable = 1;
        }
    }
}

void CQVSItem::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    switch (eventType) {
        case CServerAIMaster::EVENT_TIMED_EVENT:
            if (eventData != nullptr && g_pVirtualMachine != nullptr) {
                // Returns without DeleteEventData, as the data has been passed to the virtual
                // machine. If either is missing, the break leads to the normal clean-up instead.
                g_pVirtualMachine->RunScriptSituation(eventData, static_cast<uint32_t>(m_idSelf), 1);
                return;
            }
            break;
        case CServerAIMaster::EVENT_DECREMENT_STACKSIZE:
            DecrementStack();
            return;
        case CServerAIMaster::EVENT_DESTROY_OBJECT:
            // Deletes the item unless it cannot be destroyed.
            DestroyNow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(eventData)));
            // The item may be gone by now, so no member may be touched. The data was a number and
            // not a pointer, so it must not reach DeleteEventData.
            return;
        case CServerAIMaster::EVENT_REMOVE_EFFECT:
            RemoveEffectOfEvent(eventData);
            break;
        default:
            break;
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

void CQVSItem::DecrementStack() {
    if (m_nStackSize < 2) {
        // The destruction takes the item off its wearer, weight and all.
        QueueDestroy(m_idSelf, 0);
        return;
    }
    // The count goes down for any holder, but the weight is corrected only when a creature holds
    // the item.
    --m_nStackSize;
    CServerQelAppInternal* server = ItemUsesServer();
    if (CQVSCreature* wearer = server != nullptr ? server->GetCreatureByGameObjectID(m_oidPossessor) : nullptr) {
        wearer->DropEquippedUnitWeight(this);
    }
}

// May end with the item deleting itself, so callers must not use it afterwards. An item that is
// not destroyable is left in place untouched.
void CQVSItem::DestroyNow(uint32_t data) {
    if (m_bDestroyable == 0) {
        return;
    }
    // Comes first because the windows are found by this item's id and closed through the item
    // itself.
    CloseItemForAllPlayers();
    CServerQelAppInternal* server = ItemUsesServer();
    CGameObject* holder = server != nullptr && m_oidPossessor != kItemUsesNone
                              ? server->GetGameObject(m_oidPossessor)
                              : nullptr;
    CQVSObject* object = holder != nullptr ? holder->AsQVSObject() : nullptr;
    // The holder decides how the item is taken out. The branches for containers, placeables and
    // stores clear the possessor themselves, while for a creature this is left to its RemoveItem.
    // The status report needs a party member and a data value of 1.
    if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
        creature->RemoveItem(this, 0, 1, nullptr);
        if (creature->m_bPartyMember && data == 1 && g_cServerQelAppServices.UpdateStatus) {
            g_cServerQelAppServices.UpdateStatus(kItemUsesStatusItemLost, 0);
        }
    } else if (CQVSItem* container = object != nullptr ? object->AsQVSItem() : nullptr) {
        if (container->GetItemRepository() != nullptr) {
            container->GetItemRepository()->RemoveItem(this);
        }
        SetPossessor(kItemUsesNone, 1, 1, kItemUsesNone);
    } else if (CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr) {
        if (placeable->m_bHasInventory == 1 && placeable->m_lItems.Contains(m_idSelf)) {
            placeable->m_lItems.Remove(m_idSelf);
        }
        SetPossessor(kItemUsesNone, 1, 1, kItemUsesNone);
    } else if (CQVSStore* store = object != nullptr ? object->AsQVSStore() : nullptr) {
        if (store->GetItemInInventory(m_idSelf)) {
            store->RemoveItem(this);
        }
        SetPossessor(kItemUsesNone, 1, 1, kItemUsesNone);
    }
    // Both steps come after the holder has let go, so that no list still points at the item when
    // its memory is freed.
    RemoveFromArea();
    delete this;
}

void CQVSItem::OpenInventory(uint64_t openerId) {
    CQVBaseItem* base = GetBaseItem();
    // An open window blocks a second opening, whoever asks, and items whose base is no container
    // are ignored.
    if (GetFlag(kFlagWindowOpen) || base == nullptr || base->m_bContainer == 0) {
        return;
    }
    CQVSPlayer* player = ItemUsesPlayerOf(openerId);
    if (player != nullptr && ItemUsesMessage() != nullptr) {
        const int hasItems = m_pItemRepository != nullptr && m_pItemRepository->GetItemCount() > 0;
        ItemUsesMessage()->SendServerToPlayerGuiContainerObject_Open(player->m_nPlayerID, m_idSelf, hasItems);
    }
    // Set even when the opener has no player, so the container counts as open without a message
    // having been sent.
    SetFlag(kFlagWindowOpen, 1);
}

void CQVSItem::CloseItemForAllPlayers() {
    CQVBaseItem* base = GetBaseItem();
    CServerQelAppInternal* server = ItemUsesServer();
    if (base == nullptr || base->m_bContainer == 0 || server == nullptr) {
        return;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        CQVSObject* controlled = player != nullptr ? player->GetGameObject() : nullptr;
        // Closes the window only for players whose container screen shows this very item.
        // CloseInventory is given the id of the object they control, so a player without one is
        // passed over.
        if (controlled != nullptr && player->m_pContainerGUI != nullptr &&
            player->m_pContainerGUI->m_oidContainer == m_idSelf) {
            CloseInventory(controlled->m_idSelf, 1);
        }
    }
}

int CQVSItem::AcquireItem(CQVSItem** itemRef, uint64_t fromId, int feedback) {
    CQVSItem* item = itemRef != nullptr ? *itemRef : nullptr;
    CServerQelAppInternal* server = ItemUsesServer();
    if (item == nullptr || m_pItemRepository == nullptr || server == nullptr) {
        return 0;
    }
    uint64_t holderId = fromId;
    // The giver must hold the item directly or hold the container it lies in. If A carries bag B
    // with the item inside, the holder becomes B; anything nested deeper is refused.
    if (item->GetPossessor() != fromId) {
        CQVSItem* container = server->GetItemByGameObjectID(item->GetPossessor());
        if (container == nullptr || container->GetPossessor() != fromId) {
            return 0;
        }
        holderId = container->m_idSelf;
    }
    CGameObject* found = holderId != kItemUsesNone ? server->GetGameObject(holderId) : nullptr;
    CQVSObject* holder = found != nullptr ? found->AsQVSObject() : nullptr;
    if (CQVSPlaceable* placeable = holder != nullptr ? holder->AsQVSPlaceable() : nullptr) {
        placeable->RemoveItem(item->m_idSelf);
    } else if (CQVSItem* container = holder != nullptr ? holder->AsQVSItem() : nullptr) {
        if (container->GetItemRepository() != nullptr) {
            container->GetItemRepository()->RemoveItem(item);
        }
    } else if (CQVSCreature* creature = holder != nullptr ? holder->AsQVSCreature() : nullptr) {
        creature->RemoveItem(item, 1, feedback, nullptr);
    }
    // The id is noted before AddItem, which gets the pointer by address and may change it, for
    // instance when stacks merge. From there on the old item pointer must not be used.
    const uint64_t id = item->m_idSelf;
    const int onGround = holder == nullptr;
    m_pItemRepository->AddItem(itemRef, 1, 0, 1);
    // Set only if the very same item is still there. If it went into another stack, there is no
    // possessor to set and nothing to take off the ground.
    CQVSItem* kept = *itemRef != nullptr && (*itemRef)->m_idSelf == id ? *itemRef : nullptr;
    if (kept != nullptr && onGround) {
        kept->RemoveFromArea();
    }
    if (kept != nullptr) {
        kept->SetPossessor(m_idSelf, 1, feedback, kItemUsesNone);
    }
    // Reports success also when the item did not survive as an object of its own, so callers
    // should look at *itemRef rather than their old pointer.
    return 1;
}
