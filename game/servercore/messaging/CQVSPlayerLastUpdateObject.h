#pragma once
#include <cstdint>
#include <vector>

#include "CQelLinkedList.h"

// One remembered feat with limited uses and the uses it had left.
struct CQVSPlayerLUOFeatUses {
    uint16_t m_nFeat = 0;
    uint8_t m_nUsesLeft = 0;
};

// One remembered entry of the action-queue bar.
struct CQVSPlayerLUOActionQueue {
    int16_t m_nGroupId = -1;
    int16_t m_nActionId = -1;
    int16_t m_nThird = -1;
    int32_t m_nValue = -1;
    uint32_t m_nPosition[3] = {0, 0, 0};  // float bits
    uint64_t m_oidTarget = 0x7F000000;
};

// One remembered perception entry: the object and flag bits 0, 1 and 4.
struct CQVSPlayerLUOVisibility {
    uint64_t m_oidObject = 0x7F000000;
    uint8_t m_nFlags = 0;
};

// One remembered spell-like ability.
struct CQVSPlayerLUOAbility {
    int32_t m_nPower = 0;
    uint32_t m_nFlags = 0;
    uint8_t m_nCasterLevel = 0;
};

// The spell-like abilities last sent.
struct CQVSPlayerLUOAbilityRecord {
    std::vector<CQVSPlayerLUOAbility> m_lAbilities;
};

// What the client was last told about the player's own creature's panels:
// general values, feats, powers with their uses, the action-queue bar, the
// perception list and the spell-like abilities. Owned by its player.
class CQVSPlayerLastUpdateObject {
public:
    static constexpr int kActionQueue = 10;

    CQVSPlayerLastUpdateObject();
    ~CQVSPlayerLastUpdateObject();
    CQVSPlayerLastUpdateObject(const CQVSPlayerLastUpdateObject&) = delete;
    CQVSPlayerLastUpdateObject& operator=(const CQVSPlayerLastUpdateObject&) = delete;

    void ClearFeats();
    void ClearKnownSpells();
    // Slot + list (0 or 1) names the array; other arrays are ignored.
    void AddKnownSpell(int slot, int list, uint32_t power);
    // 0xFFFFFFFF at or past the end, or for an array that does not exist.
    uint32_t GetKnownSpell(int slot, int list, int position) const;
    void ClearSpellAddDeleteLists();
    void ClearKnownSpellUsesLeft();
    uint8_t GetKnownSpellUsesLeft(int slot, int list) const;
    void SetKnownSpellUsesLeft(int slot, int list, uint8_t value);
    void ClearActionQueue();
    void ClearVisibilityList();
    // The general values, the skills word and the player state count as
    // never sent.
    void ClearGeneral();
    void ClearSpellLikeAbilities();

    // General values: components, chemicals, gold, armour class, reserved,
    // can level up, level, experience, skills word.
    uint32_t m_nComponents = 0;
    uint32_t m_nChemicals = 0;
    uint32_t m_nGold = 0;
    uint16_t m_nArmorClass = 0;
    int16_t m_nReserved = 0;
    int32_t m_bCanLevelUp = 0;
    uint32_t m_nLevel = 0;
    uint32_t m_nExperience = 0;
    uint16_t m_nSkillsWord = 0;
    std::vector<uint16_t> m_lFeats;
    std::vector<uint16_t> m_lBonusFeats;
    std::vector<CQVSPlayerLUOFeatUses*> m_lFeatUses;  // owned
    uint16_t m_nPlayerState = 0;
    // Mask bits (0x1 general, 0x2 skills word, 0x8 player state) whose
    // values were never stored and so count as changed.
    static constexpr uint32_t kUnsetAll = 0x1 | 0x2 | 0x8;
    uint32_t m_nUnsetBits = kUnsetAll;
    CQVSPlayerLUOActionQueue m_pActionQueue[kActionQueue];
    std::vector<CQVSPlayerLUOVisibility*> m_lVisibility;  // owned
    std::vector<uint32_t> m_lKnownPowers[2];
    std::vector<uint32_t> m_lPowersAdded[2];
    std::vector<uint32_t> m_lPowersDeleted[2];
    uint8_t m_nKnownPowerUsesLeft[2] = {0, 0};
    CQVSPlayerLUOAbilityRecord* m_pAbilities = nullptr;  // owned, null until first stored
};

// One candidate of a frame's object update: the object, its distance from
// the player's object in the ground plane, and the section it goes in.
struct CQVSPlayerLUOSortedObjectList {
    uint64_t m_oidObject = 0x7F000000;
    float m_fDistance = 0.0f;
    uint32_t m_nCategory = 255;
};

// One item as the inventory, container or store panel last showed it.
struct CQVSPlayerLUOInventoryItem {
    uint64_t m_oidItem = 0x7F000000;
    uint32_t m_nStackSize = 0;
    uint32_t m_nCost = 0;
};

// What the client's inventory panel last showed: the equipment slots and
// the carried, container and store item lists. Owned by the player's
// inventory panel record.
class CQVSPlayerLUOInventory {
public:
    static constexpr int kSlots = 20;
    enum ListKind { LIST_CONTAINER = 0, LIST_REPOSITORY = 1, LIST_STORE = 2 };

    CQVSPlayerLUOInventory();
    ~CQVSPlayerLUOInventory();
    CQVSPlayerLUOInventory(const CQVSPlayerLUOInventory&) = delete;
    CQVSPlayerLUOInventory& operator=(const CQVSPlayerLUOInventory&) = delete;

    void ClearSlots();
    void ClearRepository() { ClearList(m_pRepository); }
    void ClearContainer() { ClearList(m_pContainer); }
    void ClearStore() { ClearList(m_pStore); }
    // Another kind discards the item.
    void ItemListAddHead(uint64_t item, int kind, uint32_t stackSize, uint32_t cost);
    void ItemListSetEnd(CQelLinkedListNode*& position, int kind);
    void ItemListGetPrev(CQelLinkedListNode*& position, int kind);
    CQVSPlayerLUOInventoryItem* ItemListGetUpdateItem(CQelLinkedListNode* position, int kind);
    void ItemListRemove(CQelLinkedListNode* position, int kind);
    // The list of that kind; null for another kind.
    CQelLinkedList<CQVSPlayerLUOInventoryItem>* List(int kind);

    uint64_t m_oidSlots[kSlots];
    uint32_t m_nSlotStackSizes[kSlots];
    CQelLinkedList<CQVSPlayerLUOInventoryItem>* m_pRepository;  // owned
    CQelLinkedList<CQVSPlayerLUOInventoryItem>* m_pContainer;   // owned
    CQelLinkedList<CQVSPlayerLUOInventoryItem>* m_pStore;       // owned

private:
    static void ClearList(CQelLinkedList<CQVSPlayerLUOInventoryItem>* list);
};
