#pragma once
#include <vector>

#include "CQVCObject.h"
#include "CResRef.h"

// The client twin of an item (object type 6): its base item, its inventory
// picture and model names and the model variation and gender letter they
// were chosen for, and where the object stream says it is: in the world, on
// a creature, in the player's lists or in an open container. Its menus,
// sounds and wielded presentation come with the item's own code.
class CQVCItem : public CQVCObject {
public:
    explicit CQVCItem(uint64_t id = INVALID_OBJECT_ID) : CQVCObject(OBJECT_TYPE_ITEM, id) {}
    CQVCItem(uint32_t baseItem, const CResRef& icon, const CResRef& model, uint8_t modelVariation,
             char genderLetter)
        : CQVCObject(OBJECT_TYPE_ITEM, INVALID_OBJECT_ID),
          m_nBaseItem(baseItem),
          m_cIcon(icon),
          m_cModel(model),
          m_nModelVariation(modelVariation),
          m_cGenderLetter(genderLetter) {}

    CQVCItem* AsQVCItem() override { return this; }

    ~CQVCItem() override { CQVCItem::UnloadModel(); }

    void AIUpdate() override {}
    // Makes a plain wrapper and loads the model into it; 0 when the model
    // cannot be had.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    CQelString GetName() override { return m_sName; }
    // The drop sound comes with the item's own code; counted meanwhile.
    virtual void PlayDropSound() { ++m_nDropSoundsPlayed; }
    // Switches the powered presentation on (1) or off (0); nothing yet.
    virtual void PowerItem(int /*on*/, int, int, int) {}
    // Plays a visual on the item's model at the node; nothing yet.
    virtual void SpawnVisualEffect(const CQelString& /*visual*/, const char* /*node*/) {}

    // One active property as the server describes it.
    struct ActiveProperty {
        uint16_t m_nPropertyName = 0;
        uint16_t m_nSubType = 0;
        uint16_t m_nCostValue = 0;
        uint8_t m_nParam1Value = 0;
        int32_t m_bUsable = 0;
        uint8_t m_nUsesPerDay = 0;
        uint8_t m_nUpgradeType = 0xFF;
    };
    static constexpr int kNumUsesLeft = 8;

    void SetNumActiveProperties(int count) { m_lstActiveProperties.assign(count > 0 ? count : 0, ActiveProperty()); }
    int GetNumActiveProperties() const { return static_cast<int>(m_lstActiveProperties.size()); }
    // Null past the list.
    ActiveProperty* GetActiveProperty(int index) {
        return index >= 0 && index < GetNumActiveProperties() ? &m_lstActiveProperties[index] : nullptr;
    }
    // Indices 0 to 7; others are ignored.
    void SetItemPropertyUsesLeft(int index, uint8_t uses) {
        if (index >= 0 && index < kNumUsesLeft) {
            m_nUsesLeft[index] = uses;
        }
    }
    void SetStackSize(uint32_t count) { m_nStackSize = count; }
    void SetEquippedBy(CQVCObject* wearer) { m_oidEquippedBy = wearer != nullptr ? wearer->m_idSelf : INVALID_OBJECT_ID; }
    uint64_t GetEquippedBy() const { return m_oidEquippedBy; }

    uint32_t m_nBaseItem = 0;
    CResRef m_cIcon;
    CResRef m_cModel;
    uint8_t m_nModelVariation = 0;
    char m_cGenderLetter = 'M';
    // The armour's model parts, for the wearer's body.
    uint16_t m_nArmorPart[6] = {0, 0, 0, 0, 0, 0};
    int16_t m_nArmourClass = 0;
    int32_t m_bIdentified = 0;
    uint32_t m_nCost = 0;
    uint32_t m_nStackSize = 1;
    int32_t m_bUsable = 0;
    int32_t m_nFlags = 0;
    CQelString m_sName;
    uint64_t m_oidEquippedBy = INVALID_OBJECT_ID;
    uint8_t m_nUsesLeft[kNumUsesLeft] = {};
    // The creature or container holding the item; none while it lies in
    // the world.
    uint64_t m_oidPossessor = INVALID_OBJECT_ID;
    // The equipment slot value the item last arrived in, and a second slot
    // value the equipment record resets; -1 for none.
    int32_t m_nInventorySlot = -1;
    int32_t m_nSecondInventorySlot = -1;
    // Set by the GUI while a request about the item is out; every answer
    // clears it.
    int32_t m_bRequestPending = 0;
    // The slot to equip the item into once the server confirms its pick-up;
    // -1 for none.
    int32_t m_nFollowUpEquipSlot = -1;
    // Column and row in an open container's grid, 255 for none.
    uint8_t m_nContainerColumn = 255;
    uint8_t m_nContainerRow = 255;
    int32_t m_bInContainer = 0;
    int32_t m_nDropSoundsPlayed = 0;
    std::vector<ActiveProperty> m_lstActiveProperties;
};
