/*
 * Keeps the record of what one client was last sent: feats, powers, the action queue, perception
 * entries and abilities in one class, equipment slots and three item lists in the other. The
 * methods only store, look up and forget; nothing here sends anything. Clearing a part makes it
 * look as if it had not been sent, and the destructors run the same clearing methods to free the
 * entries held by pointer. Item lists are chosen by a kind number that List turns into a pointer.
 */
#include "CQVSPlayerLastUpdateObject.h"

#include <cstddef>

CQVSPlayerLastUpdateObject::CQVSPlayerLastUpdateObject() { ClearActionQueue(); }

CQVSPlayerLastUpdateObject::~CQVSPlayerLastUpdateObject() {
    ClearKnownSpells();
    ClearVisibilityList();
    ClearSpellLikeAbilities();
    ClearSpellAddDeleteLists();
    ClearFeats();
}

// Feat numbers are plain values, but the uses entries are heap objects, so they are deleted before
// the vector drops its pointers.
void CQVSPlayerLastUpdateObject::ClearFeats() {
    m_lFeats.clear();
    m_lBonusFeats.clear();
    for (CQVSPlayerLUOFeatUses* uses : m_lFeatUses) {
        delete uses;
    }
    m_lFeatUses.clear();
}

void CQVSPlayerLastUpdateObject::ClearKnownSpells() {
    m_lKnownPowers[0].clear();
    m_lKnownPowers[1].clear();
}

void CQVSPlayerLastUpdateObject::AddKnownSpell(int slot, int list, uint32_t power) {
    // The sum picks the array: slot 0 with list 1 and slot 1 with list 0 both reach array 1, while
    // slot 1 with list 1 gives 2 and is ignored.
    int array = slot + list;
    if (array >= 0 && array < 2) {
        m_lKnownPowers[array].push_back(power);
    }
}

uint32_t CQVSPlayerLastUpdateObject::GetKnownSpell(int slot, int list, int position) const {
    int array = slot + list;
    if (array < 0 || array >= 2 || position < 0 ||
        static_cast<std::size_t>(position) >= m_lKnownPowers[array].size()) {
        return 0xFFFFFFFFu;
    }
    return m_lKnownPowers[array][static_cast<std::size_t>(position)];
}

void CQVSPlayerLastUpdateObject::ClearSpellAddDeleteLists() {
    for (int slot = 0; slot < 2; ++slot) {
        m_lPowersAdded[slot].clear();
        m_lPowersDeleted[slot].clear();
    }
}

void CQVSPlayerLastUpdateObject::ClearKnownSpellUsesLeft() {
    m_nKnownPowerUsesLeft[0] = 0;
    m_nKnownPowerUsesLeft[1] = 0;
}

uint8_t CQVSPlayerLastUpdateObject::GetKnownSpellUsesLeft(int slot, int list) const {
    // Uses are kept for list 0 only, so the slot alone is the index here, unlike the sum used for
    // the powers.
    return list == 0 && slot >= 0 && slot < 2 ? m_nKnownPowerUsesLeft[slot] : 0;
}

void CQVSPlayerLastUpdateObject::SetKnownSpellUsesLeft(int slot, int list, uint8_t value) {
    if (list == 0 && slot >= 0 && slot < 2) {
        m_nKnownPowerUsesLeft[slot] = value;
    }
}

void CQVSPlayerLastUpdateObject::ClearActionQueue() {
    for (CQVSPlayerLUOActionQueue& entry : m_pActionQueue) {
        entry = CQVSPlayerLUOActionQueue();
    }
}

// The stored values stay as they are; the set bits alone make them count as changed.
void CQVSPlayerLastUpdateObject::ClearGeneral() { m_nUnsetBits = kUnsetAll; }

void CQVSPlayerLastUpdateObject::ClearSpellLikeAbilities() {
    // The pointer is null until abilities are first stored, and deleting null does nothing, so
    // repeated calls are harmless.
    delete m_pAbilities;
    m_pAbilities = nullptr;
}

void CQVSPlayerLastUpdateObject::ClearVisibilityList() {
    while (!m_lVisibility.empty()) {
        delete m_lVisibility.back();
        m_lVisibility.pop_back();
    }
}

CQVSPlayerLUOInventory::CQVSPlayerLUOInventory()
    : m_pRepository(new CQelLinkedList<CQVSPlayerLUOInventoryItem>()),
      m_pContainer(new CQelLinkedList<CQVSPlayerLUOInventoryItem>()),
      m_pStore(new CQelLinkedList<CQVSPlayerLUOInventoryItem>()) {
    // The slot arrays have no initial values of their own, so this call also serves as their
    // initialisation.
    ClearSlots();
}

CQVSPlayerLUOInventory::~CQVSPlayerLUOInventory() {
    // The items are deleted through the lists, so the list objects themselves have to go last.
    ClearSlots();
    ClearRepository();
    ClearContainer();
    ClearStore();
    delete m_pRepository;
    delete m_pContainer;
    delete m_pStore;
}

void CQVSPlayerLUOInventory::ClearSlots() {
    for (int i = 0; i < kSlots; ++i) {
        m_oidSlots[i] = 0x7F000000;
        m_nSlotStackSizes[i] = 0xFFFFFFFFu;
    }
}

void CQVSPlayerLUOInventory::ClearList(CQelLinkedList<CQVSPlayerLUOInventoryItem>* list) {
    while (list->Count() > 0) {
        delete list->RemoveHead();
    }
}

CQelLinkedList<CQVSPlayerLUOInventoryItem>* CQVSPlayerLUOInventory::List(int kind) {
    switch (kind) {
        case LIST_CONTAINER:
            return m_pContainer;
        case LIST_REPOSITORY:
            return m_pRepository;
        case LIST_STORE:
            return m_pStore;
        default:
            return nullptr;
    }
}

void CQVSPlayerLUOInventory::ItemListAddHead(uint64_t item, int kind, uint32_t stackSize, uint32_t cost) {
    CQelLinkedList<CQVSPlayerLUOInventoryItem>* list = List(kind);
    if (list != nullptr) {
        list->AddHead(new CQVSPlayerLUOInventoryItem{item, stackSize, cost});
    }
}

// Starts a walk from tail to head. New items are added at the head, so stepping with
// ItemListGetPrev until the position is null visits them in the order they were added.
void CQVSPlayerLUOInventory::ItemListSetEnd(CQelLinkedListNode*& position, int kind) {
    CQelLinkedList<CQVSPlayerLUOInventoryItem>* list = List(kind);
    position = list != nullptr ? list->GetTailPos() : nullptr;
}

void CQVSPlayerLUOInventory::ItemListGetPrev(CQelLinkedListNode*& position, int kind) {
    if (List(kind) != nullptr && position != nullptr) {
        position = position->m_pPrev;
    }
}

CQVSPlayerLUOInventoryItem* CQVSPlayerLUOInventory::ItemListGetUpdateItem(CQelLinkedListNode* position, int kind) {
    CQelLinkedList<CQVSPlayerLUOInventoryItem>* list = List(kind);
    return list != nullptr && position != nullptr ? list->GetAtPos(position) : nullptr;
}

// Take the previous position before calling this during a walk, because the node no longer belongs
// to the list afterwards.
void CQVSPlayerLUOInventory::ItemListRemove(CQelLinkedListNode* position, int kind) {
    CQelLinkedList<CQVSPlayerLUOInventoryItem>* list = List(kind);
    if (list != nullptr && position != nullptr) {
        delete list->Remove(position);
    }
}
