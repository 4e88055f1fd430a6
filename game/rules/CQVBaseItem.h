#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

// One base item, a row of "BASEITEMS" indexed by base-item id = row. Filled
// by CQVBaseItemArray::Load; only the cost multiplier changes afterwards.
class CQVBaseItem {
public:
    static const uint16_t NO_FEAT = 0xFFFF;

    CQVBaseItem();
    ~CQVBaseItem();
    CQVBaseItem(const CQVBaseItem&) = delete;
    CQVBaseItem& operator=(const CQVBaseItem&) = delete;

    int GetIsTwoHanded() const;
    int GetIsOneHanded() const;
    uint16_t GetRequiredFeat(uint8_t index) const;
    void SetRequiredFeatCount(uint8_t count);
    CResRef GetModelResRef(int16_t variation, char bodyLetter) const;
    CResRef GetIconResRef(int16_t variation, char bodyLetter) const;
    CQelString GetNameText() const;

    int32_t m_nName;
    int32_t m_nEquipableSlots;
    uint8_t m_nWeaponWield;
    uint8_t m_nWeaponType;
    int32_t m_nDamageFlags;
    int32_t m_nMinRange;
    int32_t m_nMaxRange;
    uint8_t m_nModelType;
    uint8_t m_nChargesStarting;
    uint8_t m_nRangedWeapon;
    uint8_t m_nWeaponSize;
    uint8_t m_nNumDice;
    uint8_t m_nDieToRoll;
    uint8_t m_nCritThreat;
    uint8_t m_nCritMult;
    float m_fBaseCost;
    uint16_t m_nStackSize;
    int32_t m_nDescription;
    uint8_t m_nMinProperties;
    uint8_t m_nMaxProperties;
    uint8_t m_nPropColumn;
    uint8_t m_nStorePanel;
    uint8_t m_nStorePanelSort;
    float m_fMaxAttackRange;
    float m_fPrefAttackDist;
    // At most 11 characters, always terminated.
    char m_szItemClass[12];
    int32_t m_nPartEnvMap;
    CResRef m_resrefDefaultIcon;
    CResRef m_resrefDefaultModel;
    int32_t m_bCanRotateIcon;
    int32_t m_bContainer;
    int32_t m_nGenderSpecific;
    uint8_t m_nInvSoundType;
    uint16_t* m_pRequiredFeats;
    uint8_t m_nRequiredFeats;
    int64_t m_nStatsString;
    uint8_t m_nRotateOnGround;
    uint8_t m_nWeight;
    uint8_t m_nBaseAC;
    // 255 when the table gave none.
    uint8_t m_nACEnchant;
    uint8_t m_nWeaponMatType;
    uint8_t m_nArmorCheckPenalty;
    uint8_t m_nAmmunitionType;
    int32_t m_nPoweredItem;
    CQelString m_sPoweredSound;
    CQelString m_sPowerUpSound;
    CQelString m_sPowerDownSound;
    uint8_t m_nItemType;
    // 255 = no limit.
    uint8_t m_nDexBonus;
    // 1 to 26, from a body letter A to Z.
    uint8_t m_nBodyVar;
    uint16_t m_nSpecializationFeat;
    uint16_t m_nFocusFeat;
    uint8_t m_nAutomechOrHuman;
    int32_t m_nDenySubrace;
    CQelString m_sArmorType;
    // What the item's own cost is multiplied by.
    float m_fCostMultiplier;

private:
    CResRef FormatName(const char* prefix, int16_t variation, char bodyLetter) const;
};
