// The creature's carried items: its list (or the party's shared one), taking
// an item in from its holder and giving one up, and paying out credits.
#include "CItemRepository.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CQVSStore.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"

namespace {

CServerQelAppInternal* Server() {
    return CServerQelAppInternal::s_pInternal;
}

CQVSObject* ObjectOf(uint64_t id) {
    CServerQelAppInternal* server = Server();
    CGameObject* object = server != nullptr && id != CGameObject::INVALID_OBJECT_ID ? server->GetGameObject(id)
                                                                                      : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// Takes the item away from whoever holds it now: a creature, a container
// item, a placeable, a store, or the ground.
void TakeFromHolder(CQVSItem* item, int feedback) {
    CQVSObject* holder = ObjectOf(item->GetPossessor());
    if (holder == nullptr) {
        if (item->GetArea() != nullptr) {
            item->RemoveFromArea();
        }
        return;
    }
    if (CQVSCreature* creature = holder->AsQVSCreature()) {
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

CItemRepository* CQVSCreature::GetItemRepository(int shared) {
    CServerQelAppInternal* server = Server();
    if (shared == 1 && m_bPartyMember && server != nullptr && server->m_pFacade != nullptr) {
        if (CQVPartyTable* party = server->m_pFacade->GetPartyTable()) {
            return party->GetPartyItems();
        }
    }
    return m_pcItemRepository;
}

int CQVSCreature::AcquireItem(CQVSItem** itemRef, uint64_t, uint64_t, int feedback) {
    CQVSItem* item = itemRef != nullptr ? *itemRef : nullptr;
    CItemRepository* list = GetItemRepository(1);
    if (item == nullptr || list == nullptr) {
        return 0;
    }
    TakeFromHolder(item, feedback);
    const uint64_t id = item->m_idSelf;
    list->AddItem(itemRef, 1, feedback, 1);
    if (*itemRef != nullptr && (*itemRef)->m_idSelf == id) {
        (*itemRef)->SetPossessor(m_idSelf, 1, feedback, INVALID_OBJECT_ID);
    }
    return 1;
}

int CQVSCreature::RemoveItem(CQVSItem* item, int, int feedback, CQVSItem** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    if (item == nullptr) {
        return 0;
    }
    int held = 0;
    if (GetSlotFromItem(item) != 0) {
        UnequipItem(item);
        held = 1;
    }
    for (CItemRepository* list : {GetItemRepository(1), m_pcItemRepository}) {
        if (list == nullptr || held) {
            continue;
        }
        if (list->RemoveItem(item)) {
            held = 1;
            break;
        }
        for (int i = 0; i < list->GetItemCount() && !held; ++i) {
            CQVSItem* container = list->ItemListGetItem(i);
            CItemRepository* contents = container != nullptr ? container->GetItemRepository() : nullptr;
            held = contents != nullptr && contents->RemoveItem(item);
        }
    }
    if (held) {
        item->SetPossessor(INVALID_OBJECT_ID, 1, feedback, INVALID_OBJECT_ID);
    }
    return held;
}
