#pragma once
#include <cstdint>
#include <vector>

#include "CQVItem.h"
#include "CQVSObject.h"
#include "CQelLocString.h"

class CItemRepository;

// One active property of an item as the client is told of it.
struct CQVSItemActiveProperty {
    uint16_t m_nPropertyName = 0;
    uint16_t m_nSubType = 0;
    uint16_t m_nCostValue = 0;
    uint8_t m_nParam1Value = 0;
};

// The server item (object type 6): a base item with its looks, names,
// stack, charges, properties and owner. What the object-update stream reads
// of it; pricing, loading, areas and equipping come with the item rules, and
// until then an item costs nothing.
class CQVSItem : public CQVItem, public CQVSObject {
public:
    static const uint8_t kObjectType = 6;
    static const uint32_t kFlagStolen = 0x20;

    explicit CQVSItem(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSItem() override;

    CQVSItem* AsQVSItem() override { return this; }
    void AIUpdate() override {}
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;

    // The price of the stack; 0 until the item rules set prices.
    virtual uint32_t GetCost();
    int GetStolen() const { return (m_nFlags & kFlagStolen) != 0; }
    int GetActivePropertiesCount() const { return static_cast<int>(m_lActiveProperties.size()); }
    const CQVSItemActiveProperty* GetActiveProperty(int i) const;
    int GetPassivePropertiesCount() const { return static_cast<int>(m_lPassiveProperties.size()); }

    uint8_t m_nModelVariation = 0;
    uint8_t m_nBodyVariation = 0;
    uint8_t m_nTextureVariation = 0;
    CQelLocString m_lsLocalizedName;
    CQelLocString m_lsDescIdentified;
    CQelLocString m_lsDescription;
    uint32_t m_nStackSize = 1;
    uint8_t m_nCharges = 0;
    uint32_t m_nFlags = 0;
    uint64_t m_oidPossessor = INVALID_OBJECT_ID;
    std::vector<CQVSItemActiveProperty> m_lActiveProperties;
    std::vector<uint16_t> m_lPassiveProperties;
    uint8_t m_nUsedActiveProperties = 0;
    uint8_t m_nUsesLeft[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int16_t m_nKindValue = 0;
    CItemRepository* m_pItemRepository = nullptr;  // owned, containers only
};
