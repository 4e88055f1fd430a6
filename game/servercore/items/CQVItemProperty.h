#pragma once
#include <cstdint>

// One property of an item. The usable kinds (types 10, 37, 46 and 53) sit in
// the item's active list, every other kind in its passive list. A property
// is in force when its upgrade type is 255 or when the item's upgrade mask
// has the bit of its upgrade type.
class CQVItemProperty {
public:
    static const uint8_t UPGRADE_TYPE_ALWAYS = 255;

    // 1 for the usable kinds that belong in the active list.
    static int IsActiveType(uint16_t type) { return type == 10 || type == 37 || type == 46 || type == 53; }

    // The row of the item-property definition table: the handler index.
    uint16_t m_nPropertyName = 0;
    uint16_t m_nSubType = 0;
    // Which item-property cost table m_nCostValue indexes.
    uint8_t m_nCostTable = 0;
    uint16_t m_nCostValue = 0;
    // Which item-property parameter table m_nParam1Value indexes.
    uint8_t m_nParam1 = 0;
    uint8_t m_nParam1Value = 0;
    uint8_t m_nChanceAppear = 0;
    int32_t m_bUseable = 1;
    // Uses left today for the per-day kinds; 255 when not set.
    uint8_t m_nUsesPerDay = 255;
    uint8_t m_nUpgradeType = UPGRADE_TYPE_ALWAYS;
    // Upgrade slot + 1 for a property an upgrade added; 255 from templates.
    uint16_t m_nPropUpgrade = 255;
    // World-calendar day and time of day (ms) of the last use; not saved.
    uint32_t m_nLastUseDay = 0;
    uint32_t m_nLastUseTime = 0;
};
