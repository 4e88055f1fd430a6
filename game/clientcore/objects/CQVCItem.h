#pragma once
#include <vector>

#include "CQVCObject.h"
#include "CResRef.h"

// The client twin of an item (object type 6): so far its base item, its
// inventory picture and model names, and the model variation and gender
// letter they were chosen for.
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

    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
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
    std::vector<ActiveProperty> m_lstActiveProperties;
};
