/*
 * Keeps the data of one base item and answers questions derived from it: how it is wielded, which
 * feats it requires, and which model and icon resources belong to it. The loader fills the public
 * fields directly, and the item owns its feat array.
 */
#include "CQVBaseItem.h"

#include <cstdio>

#include "TlkText.h"

// Some defaults outlive loading, because the loader skips certain absent columns: a dexterity
// bonus of 255, for example, then stays.
CQVBaseItem::CQVBaseItem()
    : m_nName(-1),
      m_nEquipableSlots(0),
      m_nWeaponWield(0),
      m_nWeaponType(0),
      m_nDamageFlags(0),
      m_nMinRange(0),
      m_nMaxRange(0),
      m_nModelType(0),
      m_nChargesStarting(0),
      m_nRangedWeapon(0),
      m_nWeaponSize(0),
      m_nNumDice(0),
      m_nDieToRoll(0),
      m_nCritThreat(0),
      m_nCritMult(0),
      m_fBaseCost(0.0f),
      m_nStackSize(0),
      m_nDescription(0),
      m_nMinProperties(0),
      m_nMaxProperties(0),
      m_nPropColumn(0),
      m_nStorePanel(0),
      m_nStorePanelSort(0),
      m_fMaxAttackRange(0.0f),
      m_fPrefAttackDist(0.0f),
      m_szItemClass(),
      m_nPartEnvMap(0),
      m_bCanRotateIcon(0),
      m_bContainer(0),
      m_nGenderSpecific(0),
      m_nInvSoundType(0),
      m_pRequiredFeats(nullptr),
      m_nRequiredFeats(0),
      m_nStatsString(0),
      m_nRotateOnGround(0),
      m_nWeight(0),
      m_nBaseAC(0),
      m_nACEnchant(0),
      m_nWeaponMatType(0),
      m_nArmorCheckPenalty(0),
      m_nAmmunitionType(0),
      m_nPoweredItem(0),
      m_nItemType(0),
      m_nDexBonus(255),
      m_nBodyVar(1),
      m_nSpecializationFeat(0),
      m_nFocusFeat(0),
      m_nAutomechOrHuman(0),
      m_nDenySubrace(0),
      m_fCostMultiplier(1.0f) {}

CQVBaseItem::~CQVBaseItem() {
    delete[] m_pRequiredFeats;
}

// A wield value outside 1 to 6, such as 0, is neither two-handed nor one-handed.
int CQVBaseItem::GetIsTwoHanded() const {
    return m_nWeaponWield == 3 || m_nWeaponWield == 5 || m_nWeaponWield == 6;
}

int CQVBaseItem::GetIsOneHanded() const {
    return m_nWeaponWield == 1 || m_nWeaponWield == 2 || m_nWeaponWield == 4;
}

uint16_t CQVBaseItem::GetRequiredFeat(uint8_t index) const {
    return index < m_nRequiredFeats ? m_pRequiredFeats[index] : NO_FEAT;
}

// Discards the old feats. The new entries are 0, not NO_FEAT, until the caller fills them.
void CQVBaseItem::SetRequiredFeatCount(uint8_t count) {
    delete[] m_pRequiredFeats;
    m_pRequiredFeats = nullptr;
    m_nRequiredFeats = count;
    if (count != 0) {
        m_pRequiredFeats = new uint16_t[count]();
    }
}

// For class "helm" and variation 7, the icon prefix gives "ihelm_007", or "ihelm_m_007" for a
// gender-specific item with letter 'm'. Three digits are a minimum, so 1234 is written in full.
CResRef CQVBaseItem::FormatName(const char* prefix, int16_t variation, char bodyLetter) const {
    char name[64];
    if (m_nGenderSpecific != 0 && bodyLetter != 0) {
        std::snprintf(name, sizeof(name), "%s%s_%c_%03d", prefix, m_szItemClass, bodyLetter, variation);
    } else {
        std::snprintf(name, sizeof(name), "%s%s_%03d", prefix, m_szItemClass, variation);
    }
    return CResRef(name);
}

CResRef CQVBaseItem::GetModelResRef(int16_t variation, char bodyLetter) const {
    return FormatName("", variation, bodyLetter);
}

CResRef CQVBaseItem::GetIconResRef(int16_t variation, char bodyLetter) const {
    return FormatName("i", variation, bodyLetter);
}

CQelString CQVBaseItem::GetNameText() const {
    return TlkText(m_nName);
}
