/*
 * Builds the base-item array from the "BASEITEMS" table, so that a row number serves as the item
 * id. Load drops the old array, opens the table, passes each row through four loaders that fill
 * one item, and unloads the table at the end. GetBaseItem returns pointers into that array, which
 * become invalid when Load runs again or the array object is destroyed.
 */
#include "CQVBaseItemArray.h"

#include <cstdio>
#include <cstring>

#include "C2DA.h"
#include "CQVBaseItem.h"
#include "CQVTableRow.h"
#include "CResRef.h"

namespace {

// The columns are "ReqFeat0" to "ReqFeat4".
const int kNumRequiredFeatColumns = 5;

// Keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
uint8_t Byte(int value) {
    return static_cast<uint8_t>(value);
}

// A single letter A to Z (either case) gives its place in the alphabet; anything else 1.
uint8_t BodyVariation(const CQelString& text) {
    // "C" and "c" both give 3, while "AB" or "7" gives 1.
    char c = text[0];
    if (text[1] == 0) {
        if (c >= 'a' && c <= 'z') {
            return static_cast<uint8_t>(c - 'a' + 1);
        }
        if (c >= 'A' && c <= 'Z') {
            return static_cast<uint8_t>(c - 'A' + 1);
        }
    }
    return 1;
}

// Goes over the columns twice, since the array must be sized before it is filled. Gaps are closed:
// with only ReqFeat0 and ReqFeat3 present, the count is 2 and their values land at indexes 0 and
// 1.
void LoadRequiredFeats(CQVBaseItem& item, const CQVTableRow& r) {
    char columns[kNumRequiredFeatColumns][16];
    int count = 0;
    int value;
    for (int i = 0; i < kNumRequiredFeatColumns; ++i) {
        std::snprintf(columns[i], sizeof(columns[i]), "ReqFeat%d", i);
        count += r.TryInt(columns[i], &value) ? 1 : 0;
    }
    // The item then keeps its null array and zero count, which GetRequiredFeat handles.
    if (count == 0) {
        return;
    }
    item.SetRequiredFeatCount(static_cast<uint8_t>(count));
    int next = 0;
    for (int i = 0; i < kNumRequiredFeatColumns && next < count; ++i) {
        if (r.TryInt(columns[i], &value)) {
            item.m_pRequiredFeats[next++] = static_cast<uint16_t>(value);
        }
    }
}

void LoadIdentity(CQVBaseItem& item, const CQVTableRow& r) {
    item.m_nName = r.Int("Name");
    item.m_nEquipableSlots = r.Int("EquipableSlots");
    item.m_bCanRotateIcon = r.Int("CanRotateIcon");
    item.m_nModelType = Byte(r.Int("ModelType"));
    // strncpy adds no terminator when the text fills the space. Clearing all 12 bytes and copying
    // at most 11 keeps the last one 0, so a 12-character class loses its final character.
    std::memset(item.m_szItemClass, 0, sizeof(item.m_szItemClass));
    std::strncpy(item.m_szItemClass, r.Text("ItemClass").CStr(), sizeof(item.m_szItemClass) - 1);
    item.m_nGenderSpecific = r.Int("GenderSpecific") & 0xFF;
    item.m_nPartEnvMap = r.Int("PartEnvMap");
    item.m_resrefDefaultModel = r.Text("DefaultModel");
    item.m_resrefDefaultIcon = r.Text("DefaultIcon");
    item.m_bContainer = r.Int("Container");
}

void LoadCombat(CQVBaseItem& item, const CQVTableRow& r) {
    int value;
    item.m_nWeaponWield = Byte(r.Int("WeaponWield"));
    item.m_nWeaponType = Byte(r.Int("WeaponType"));
    item.m_nDamageFlags = r.Int("DamageFlags");
    item.m_nWeaponSize = Byte(r.Int("WeaponSize"));
    // TryInt tells an absent cell from a stored number, so the fallback is chosen here.
    item.m_nRangedWeapon = r.TryInt("RangedWeapon", &value) ? Byte(value) : 0;
    item.m_fMaxAttackRange = r.Float("MaxAttackRange");
    item.m_fPrefAttackDist = r.Float("PrefAttackDist");
    item.m_nMinRange = r.Int("MinRange");
    item.m_nMaxRange = r.Int("MaxRange");
    item.m_nNumDice = Byte(r.Int("NumDice"));
    item.m_nDieToRoll = Byte(r.Int("DieToRoll"));
    item.m_nCritThreat = Byte(r.Int("CritThreat"));
    item.m_nCritMult = Byte(r.Int("CritHitMult"));
}

void LoadStoreAndArmour(CQVBaseItem& item, const CQVTableRow& r) {
    int value;
    item.m_fBaseCost = r.Float("BaseCost");
    item.m_nStackSize = static_cast<uint16_t>(r.Int("Stacking"));
    item.m_fCostMultiplier = 1.0f;
    item.m_nDescription = r.Int("Description");
    // Without a value the constructor's 0 stays.
    if (r.TryInt("InvSoundType", &value)) {
        item.m_nInvSoundType = Byte(value);
    }
    item.m_nMaxProperties = Byte(r.Int("MaxProps"));
    item.m_nMinProperties = Byte(r.Int("MinProps"));
    item.m_nPropColumn = Byte(r.Int("PropColumn"));
    item.m_nArmorCheckPenalty = Byte(r.Int("ArmorCheckPen"));
    item.m_nChargesStarting = Byte(r.Int("ChargesStarting"));
    // An absent reference becomes -1, replacing the constructor's 0, so it can be told from entry
    // 0.
    item.m_nStatsString = r.TryInt("BaseItemStatRef", &value) ? value : -1;
    item.m_nStorePanel = Byte(r.Int("StorePanel"));
    item.m_nStorePanelSort = Byte(r.Int("StorePanelSort"));
    item.m_nRotateOnGround = Byte(r.Int("RotateOnGround"));
    item.m_nWeight = Byte(r.Int("TenthLBS"));
    item.m_nBaseAC = Byte(r.Int("BaseAC"));
    // A table value of 255 or -1 also ends up as 255 and looks the same as an absent one.
    item.m_nACEnchant = r.TryInt("AC_Enchant", &value) ? Byte(value) : 255;
    item.m_nWeaponMatType = Byte(r.Int("WeaponMatType"));
    item.m_nAmmunitionType = Byte(r.Int("AmmunitionType"));
}

void LoadPowerAndRestrictions(CQVBaseItem& item, const CQVTableRow& r) {
    int value;
    item.m_nPoweredItem = r.Int("PoweredItem");
    item.m_sPoweredSound = r.Text("PoweredSnd");
    item.m_sPowerDownSound = r.Text("PowerDownSnd");
    item.m_sPowerUpSound = r.Text("PowerUpSnd");
    item.m_nItemType = Byte(r.Int("ItemType"));
    item.m_nAutomechOrHuman = r.TryInt("AutomechOrHuman", &value) ? Byte(value) : 0;
    item.m_nBodyVar = BodyVariation(r.Text("BodyVar"));
    LoadRequiredFeats(item, r);
    if (r.TryInt("SpecFeat", &value)) {
        item.m_nSpecializationFeat = static_cast<uint16_t>(value);
    }
    if (r.TryInt("FocFeat", &value)) {
        item.m_nFocusFeat = static_cast<uint16_t>(value);
    }
    if (r.TryInt("DenySubrace", &value)) {
        item.m_nDenySubrace = value;
    }
    // Read into a local first, so the item's armour type changes only when the column has a text.
    CQelString armorType;
    if (r.TryText("ArmorType", &armorType)) {
        item.m_sArmorType = armorType;
    }
    // When absent, the constructor's 255, meaning no limit, remains.
    if (r.TryInt("DEXBONUS", &value)) {
        item.m_nDexBonus = Byte(value);
    }
}

}  // namespace

CQVBaseItemArray::CQVBaseItemArray() : m_nNumBaseItems(0), m_pBaseItems(nullptr) {}

CQVBaseItemArray::~CQVBaseItemArray() {
    delete[] m_pBaseItems;
    m_pBaseItems = nullptr;
    m_nNumBaseItems = 0;
}

// Can be called again to reload. Pointer and count are reset before the table is read, so a table
// without rows leaves an empty array for which GetBaseItem returns null.
void CQVBaseItemArray::Load() {
    delete[] m_pBaseItems;
    m_pBaseItems = nullptr;
    m_nNumBaseItems = 0;
    C2DA table(CResRef("BASEITEMS"), 0);
    table.Load2DArray();
    int rows = table.GetNumRows();
    if (rows > 0) {
        m_pBaseItems = new CQVBaseItem[rows];
        m_nNumBaseItems = rows;
    }
    for (int row = 0; row < rows; ++row) {
        // The row reader works on the open table, so unloading has to wait until the loop is done.
        CQVTableRow r{table, row};
        CQVBaseItem& item = m_pBaseItems[row];
        LoadIdentity(item, r);
        LoadCombat(item, r);
        LoadStoreAndArmour(item, r);
        LoadPowerAndRestrictions(item, r);
    }
    table.Unload2DArray();
}

// With 100 rows, ids 0 to 99 are valid; -1 and 100 give null. The array keeps ownership of the
// item, so callers must not delete it.
CQVBaseItem* CQVBaseItemArray::GetBaseItem(int id) const {
    if (m_pBaseItems == nullptr || id < 0 || id >= m_nNumBaseItems) {
        return nullptr;
    }
    return &m_pBaseItems[id];
}
