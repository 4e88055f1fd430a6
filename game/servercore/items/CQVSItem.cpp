// The server item: construction, its possessor and area, its property lists
// and upgrades, and the hand-over of its properties when it is equipped.
#include "CQVSClientTwinServices.h"
#include "CQVSItem.h"

#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVCCMessageData.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"

namespace {

CServerQelAppInternal* ItemServer() {
    return CServerQelAppInternal::s_pInternal;
}

CQVSModule* ItemModule() {
    CServerQelAppInternal* server = ItemServer();
    return server != nullptr ? server->GetModule() : nullptr;
}

uint64_t ModuleId() {
    CQVSModule* module = ItemModule();
    return module != nullptr ? module->m_idSelf : CGameObject::INVALID_OBJECT_ID;
}

// The creature and placeable that stand behind a possessor id: a creature
// itself, the creature holding a container item, or a placeable.
struct Holder {
    // ResolveHolder sets at most one of the two. Both stay null for an id that leads to neither,
    // such as that of a container nobody carries.
    CQVSCreature* creature = nullptr;
    CQVSPlaceable* placeable = nullptr;
};

// Tries the id as a creature, then as an item, then as a placeable. For an item it climbs a single
// step: a bag carried by a creature gives that creature, but a bag inside another bag gives no
// holder, since the outer bag's id is not a creature.
Holder ResolveHolder(uint64_t id) {
    Holder holder;
    CServerQelAppInternal* server = ItemServer();
    if (server == nullptr || id == CGameObject::INVALID_OBJECT_ID) {
        return holder;
    }
    if (CQVSCreature* creature = server->GetCreatureByGameObjectID(id)) {
        holder.creature = creature;
    } else if (CQVSItem* container = server->GetItemByGameObjectID(id)) {
        holder.creature = server->GetCreatureByGameObjectID(container->GetPossessor());
    } else {
        holder.placeable = server->GetPlaceableByGameObjectID(id);
    }
    return holder;
}

uint64_t IdOf(const CQVSObject* object) {
    return object != nullptr ? object->m_idSelf : CGameObject::INVALID_OBJECT_ID;
}

// Object slot 0 is filled in every event, slot 1 only for a valid object1. The integer needs its
// own switch because 0 is a meaningful value: SetPossessor sends it when an item is put into a
// placeable. The event is handed to PostAIEvent and not freed here.
void PostScriptEvent(uint64_t callerId, uint64_t targetId, uint16_t type, uint64_t object0, uint64_t object1,
                     int setInteger, int32_t integer0) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = type;
    if (setInteger) {
        event->SetInteger(0, integer0);
    }
    event->SetObjectID(0, object0);
    if (object1 != CGameObject::INVALID_OBJECT_ID) {
        event->SetObjectID(1, object1);
    }
    CQVSObject::PostAIEvent(0, callerId, targetId, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

void SendItemFeedback(CQVSCreature* creature, int feedback, uint64_t itemId) {
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, itemId);
    data->SetInteger(0, 1);
    creature->SendFeedbackMessage(feedback, data);
}

}  // namespace

// Registers the item with the AI master, if there is one; the destructor takes it off again.
CQVSItem::CQVSItem(uint64_t id) : CQVSObject(kObjectType, id) {
    m_nBaseItem = kDefaultBaseItem;
    m_nAnimation = 10001;
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(this, 0);
    }
}

// Takes the item out of everything that refers to it while its tag and id are still readable. The
// module and the AI master are each tested, so an item can also be destroyed when either is
// absent.
CQVSItem::~CQVSItem() {
    if (CQVSModule* module = ItemModule()) {
        module->RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
    // Frees the list of ids only; the items named in it are not destroyed.
    delete m_pItemRepository;
    m_pItemRepository = nullptr;
    if (m_oidArea != INVALID_OBJECT_ID) {
        RemoveFromArea();
    }
    if (CServerAIMaster* master = AIMaster()) {
        master->RemoveObject(this);
    }
}

// Any earlier list is thrown away with its ids, so this must not be called on a container whose
// contents still matter. An item whose base is no container ends up with a null repository.
void CQVSItem::InitRepository(uint64_t parentId) {
    delete m_pItemRepository;
    m_pItemRepository = nullptr;
    CQVBaseItem* base = GetBaseItem();
    if (base != nullptr && base->m_bContainer != 0) {
        m_pItemRepository = new CItemRepository(parentId, 0);
    }
}

// Works out who held the item and who will hold it, posts the script events and feedback that
// follow from the difference, and records the new possessor last. Events and feedback are sent
// only for an argument of exactly 1.
void CQVSItem::SetPossessor(uint64_t newPossessor, int events, int feedback, uint64_t previous) {
    const uint64_t moduleId = ModuleId();
    // CItemRepository::AddItem comes this way after a merge, when the stack already belongs to its
    // holder. Flags and feedback are left alone.
    if (newPossessor == m_oidPossessor) {
        PostScriptEvent(m_idSelf, moduleId, kEventAcquireItem, m_idSelf, newPossessor, 0, 0);
        return;
    }
    int behind = 0;
    if (previous != INVALID_OBJECT_ID) {
        // A previous id given by the caller replaces the record. If the record is A and previous
        // is B, behind becomes 1: the lose event, the feedback and the player flags are skipped,
        // while the later events are worked out as a move from B.
        behind = previous != m_oidPossessor;
        m_oidPossessor = previous;
    }
    const Holder before = ResolveHolder(m_oidPossessor);
    const Holder after = ResolveHolder(newPossessor);
    // Creatures are compared, not possessor ids. Moving an item from a creature's list into a bag
    // it carries changes the id but not the creature, so nothing counts as lost or received.
    if (!behind && before.creature != after.creature) {
        if (before.creature != nullptr) {
            if (events == 1) {
                PostScriptEvent(m_idSelf, moduleId, kEventLoseItem, m_idSelf, INVALID_OBJECT_ID, 0, 0);
            }
            if (feedback == 1) {
                SendItemFeedback(before.creature, kFeedbackItemLost, m_idSelf);
            }
        }
        if (after.creature != nullptr) {
            if (after.creature->m_pStats != nullptr && after.creature->m_pStats->m_bIsPC) {
                SetFlag(kFlagDropable, 1);
                SetFlag(kFlagPickpocketable, 1);
            }
            if (feedback == 1) {
                SendItemFeedback(after.creature, kFeedbackItemReceived, m_idSelf);
            }
        }
    }
    if (after.creature != nullptr && events == 1) {
        PostScriptEvent(m_idSelf, moduleId, kEventAcquireItem, m_idSelf, after.creature->m_idSelf, 0, 0);
    }
    // Taking an item out of a placeable sends integer 1, and putting one in sends 0 further down.
    // The disturber is whoever stands on the other side of the move; without one, no event is
    // posted. Placeables that die when empty get neither event.
    if (before.placeable != nullptr && !before.placeable->m_bDieWhenEmpty) {
        const uint64_t disturber = after.creature != nullptr ? IdOf(after.creature) : IdOf(after.placeable);
        if (disturber != INVALID_OBJECT_ID && events == 1) {
            PostScriptEvent(disturber, before.placeable->m_idSelf, kEventInventoryDisturbed, m_idSelf,
                            INVALID_OBJECT_ID, 1, 1);
        }
    }
    if (after.placeable != nullptr && !after.placeable->m_bDieWhenEmpty) {
        const uint64_t disturber = before.creature != nullptr ? IdOf(before.creature) : IdOf(before.placeable);
        if (disturber != INVALID_OBJECT_ID && events == 1) {
            PostScriptEvent(disturber, after.placeable->m_idSelf, kEventInventoryDisturbed, m_idSelf,
                            INVALID_OBJECT_ID, 1, 0);
        }
    }
    // Written at the end because the old holder is resolved from this field above.
    m_oidPossessor = newPossessor;
}

void CQVSItem::AddToArea(CQVSArea* area, float x, float y, float z, int flag) {
    // Leaving the old area first keeps the item from being listed in two areas. With a null area
    // the call is therefore a plain removal.
    RemoveFromArea();
    if (area == nullptr) {
        return;
    }
    // Area and position are set before the area is told, so the item already has its place when
    // AddObjectToArea runs.
    SetArea(area);
    SetPosition(Vector(x, y, z), 0, 1, 0);
    area->AddObjectToArea(m_idSelf, flag);
}

void CQVSItem::RemoveFromArea() {
    if (CQVSArea* area = GetArea()) {
        area->RemoveObjectFromArea(m_idSelf);
    }
    // Done even when GetArea finds nothing, so a stale area id does not remain on the item.
    SetArea(nullptr);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 1, 1, 0);
}

CQVCItem* CQVSItem::GetClientItem() {
    CGameObject* twin = ClientTwinObject(GetClientObject());
    return twin != nullptr ? twin->AsQVCItem() : nullptr;
}

void CQVSItem::PowerItem(int on, int, int) {
    CQVCItem* twin = GetClientItem();
    // Does nothing when there is no client twin or the client has not filled in the service
    // pointer.
    if (twin != nullptr && g_cQVSClientTwinServices.PowerItem != nullptr) {
        g_cQVSClientTwinServices.PowerItem(twin, on, 0, 1, 0);
    }
}

void CQVSItem::SetNumActiveProperties(int count) {
    // assign replaces every entry with a default property, even if the count stays the same, and a
    // negative count empties the list. Pointers obtained earlier from GetActiveProperty are no
    // longer valid.
    m_lActiveProperties.assign(count > 0 ? static_cast<size_t>(count) : 0, CQVItemProperty());
}

void CQVSItem::SetNumPassiveProperties(int count) {
    m_lPassiveProperties.assign(count > 0 ? static_cast<size_t>(count) : 0, CQVItemProperty());
}

CQVItemProperty* CQVSItem::GetActiveProperty(int i) {
    return i >= 0 && i < GetActivePropertiesCount() ? &m_lActiveProperties[static_cast<size_t>(i)] : nullptr;
}

CQVItemProperty* CQVSItem::GetPassiveProperty(int i) {
    // Points into the vector, so the result must not be kept across SetNumPassiveProperties,
    // AddUpgrade or RemoveUpgrade.
    return i >= 0 && i < GetPassivePropertiesCount() ? &m_lPassiveProperties[static_cast<size_t>(i)] : nullptr;
}

int CQVSItem::IsPropertyInForce(const CQVItemProperty& property) const {
    // Upgrade type 3 tests mask bit 0x8. The modulo keeps the shift below the width of the mask,
    // and 255 has to be tested first because it would otherwise come out as bit 31.
    return property.m_nUpgradeType == CQVItemProperty::UPGRADE_TYPE_ALWAYS ||
           (m_nUpgrades & (1u << (property.m_nUpgradeType % 32))) != 0;
}

int CQVSItem::GetPropertyByType(CQVItemProperty** out, uint16_t type, uint16_t subtype) {
    // The active list is searched before the passive one, and the first property in force wins.
    // Subtype 0 accepts any subtype, and out is left untouched when nothing fits.
    for (std::vector<CQVItemProperty>* list : {&m_lActiveProperties, &m_lPassiveProperties}) {
        for (CQVItemProperty& property : *list) {
            if (IsPropertyInForce(property) && property.m_nPropertyName == type &&
                (subtype == 0 || property.m_nSubType == subtype)) {
                *out = &property;
                return 1;
            }
        }
    }
    return 0;
}

int CQVSItem::GetPropertyByTypeExists(uint16_t type, uint16_t subtype) {
    CQVItemProperty* found = nullptr;
    return GetPropertyByType(&found, type, subtype);
}

void CQVSItem::ApplyItemProperties(CQVSCreature* wearer, uint32_t slotBit, int loading) {
    CServerAIMaster* master = AIMaster();
    if (master == nullptr) {
        return;
    }
    // A handler changes only the wearer and this item's flags, never the list.
    for (size_t i = 0; i < m_lPassiveProperties.size(); ++i) {
        // RemoveItemProperties makes the same test against the mask as it is then. The upgrade
        // mask and the list must therefore not change between the two calls, or a property is
        // applied and never taken back.
        if (IsPropertyInForce(m_lPassiveProperties[i])) {
            master->OnItemPropertyApplied(this, &m_lPassiveProperties[i], wearer, slotBit, loading);
        }
    }
}

void CQVSItem::RemoveItemProperties(CQVSCreature* wearer, uint32_t slotBit) {
    CServerAIMaster* master = AIMaster();
    if (master == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_lPassiveProperties.size(); ++i) {
        if (IsPropertyInForce(m_lPassiveProperties[i])) {
            master->OnItemPropertyRemoved(this, &m_lPassiveProperties[i], wearer, slotBit);
        }
    }
    if (wearer != nullptr) {
        // Runs after the handlers and clears whatever effects on the wearer still name this item
        // as their creator.
        wearer->RemoveEffectByCreator(m_idSelf);
    }
}

void CQVSItem::AddUpgrade(CQVSItem* upgrade, uint32_t slot) {
    if (upgrade == nullptr) {
        return;
    }
    // Only the passive properties are copied; the upgrade's active ones are not taken over. The
    // upgrade must be a different item, since push_back may move the very vector being walked.
    for (const CQVItemProperty& property : upgrade->m_lPassiveProperties) {
        m_lPassiveProperties.push_back(property);
        m_lPassiveProperties.back().m_nPropUpgrade = static_cast<uint16_t>(slot + 1);
    }
}

void CQVSItem::RemoveUpgrade(CQVSItem* upgrade, uint32_t slot) {
    if (upgrade == nullptr || upgrade->m_lPassiveProperties.empty()) {
        return;
    }
    // The same mark AddUpgrade wrote: slot 2 gives 3. Removal goes by this mark alone, not by
    // comparing properties with the upgrade's. Slot 254 would give 255, the mark of template
    // properties, and must not be used.
    const uint16_t mark = static_cast<uint16_t>(slot + 1);
    std::vector<CQVItemProperty> kept;
    for (const CQVItemProperty& property : m_lPassiveProperties) {
        if (property.m_nPropUpgrade != mark) {
            kept.push_back(property);
        }
    }
    m_lPassiveProperties.swap(kept);
}

void CQVSItem::CloseInventory(uint64_t closerId, int takeAll) {
    if (!GetFlag(kFlagWindowOpen)) {
        return;
    }
    CServerQelAppInternal* server = ItemServer();
    CQVSCreature* closer = server != nullptr ? server->GetCreatureByGameObjectID(closerId) : nullptr;
    // A party member's carried list is the party's.
    CItemRepository* carried = closer != nullptr ? closer->GetItemRepository(1) : nullptr;
    // Contents move only to a creature with a controlling player. In every other case the window
    // is just marked closed.
    if (takeAll && closer != nullptr && closer->GetControllingPlayer() != nullptr &&
        m_pItemRepository != nullptr && carried != nullptr) {
        // Going backwards keeps RemoveItem from shifting entries not yet visited. It also keeps
        // the order in an unsorted target, where AddItem inserts at the front: of A, B first B
        // goes in, then A before it.
        for (int i = m_pItemRepository->GetItemCount() - 1; i >= 0; --i) {
            CQVSItem* item = m_pItemRepository->ItemListGetItem(i);
            if (item == nullptr) {
                continue;
            }
            // Taken out first because AddItem may delete the item, which would leave its id behind
            // in this container. The local pointer is not used after AddItem for the same reason.
            m_pItemRepository->RemoveItem(item);
            carried->AddItem(&item, 1, 0, 1);
        }
    }
    SetFlag(kFlagWindowOpen, 0);
}
