// The server item's stacks (comparing, merging, splitting, copying) and its
// values (cost, weight, equip level, armour class, damage flags, icon).
#include "C2DA.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVRules.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"

namespace {

// The fields of two property records that decide whether they stack.
bool SameProperty(const CQVItemProperty& a, const CQVItemProperty& b) {
    // Whether a property is usable just now and when it was last used play no part. The uses left
    // per day do, so a partly used item does not stack with a fresh one.
    return a.m_nPropertyName == b.m_nPropertyName && a.m_nSubType == b.m_nSubType &&
           a.m_nCostTable == b.m_nCostTable && a.m_nCostValue == b.m_nCostValue && a.m_nParam1 == b.m_nParam1 &&
           a.m_nParam1Value == b.m_nParam1Value && a.m_nUsesPerDay == b.m_nUsesPerDay &&
           a.m_nUpgradeType == b.m_nUpgradeType;
}

// Walks the first list and indexes the second alike, so both must have the same length;
// CompareItem checks this beforehand. Order matters: the same properties in another order do not
// match.
bool SameProperties(const std::vector<CQVItemProperty>& a, const std::vector<CQVItemProperty>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameProperty(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

C2DA* ItemValueTable() {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    return tables != nullptr ? tables->m_pItemValuesTable : nullptr;
}

}  // namespace

int CQVSItem::CompareItem(CQVSItem* other) {
    if (other == nullptr) {
        return 0;
    }
    const uint32_t kStackFlags = kFlagStolen;
    // The size tests must stay ahead of the SameProperties calls, which rely on them through the
    // short circuit. Of the flags only the stolen one counts, so an identified and an unidentified
    // item can match. Stack sizes are not compared.
    return m_nUpgrades == other->m_nUpgrades && m_lActiveProperties.size() == other->m_lActiveProperties.size() &&
           m_lPassiveProperties.size() == other->m_lPassiveProperties.size() &&
           m_bPlotObject == other->m_bPlotObject && m_nCharges == other->m_nCharges &&
           m_nBaseItem == other->m_nBaseItem && (m_nFlags & kStackFlags) == (other->m_nFlags & kStackFlags) &&
           m_nModelVariation == other->m_nModelVariation && m_nBodyVariation == other->m_nBodyVariation &&
           m_nTextureVariation == other->m_nTextureVariation && !(m_sTag != other->m_sTag) &&
           !(m_lsLocalizedName != other->m_lsLocalizedName) &&
           SameProperties(m_lActiveProperties, other->m_lActiveProperties) &&
           SameProperties(m_lPassiveProperties, other->m_lPassiveProperties);
}

// Returns 1 only when the whole other stack fitted in. The other item then keeps its old count,
// and getting rid of it is up to the caller. With 0, either nothing moved or this stack was merely
// filled up.
int CQVSItem::MergeItem(CQVSItem* other) {
    if (!CompareItem(other)) {
        return 0;
    }
    CQVBaseItem* base = GetBaseItem();
    const uint64_t limit = base != nullptr ? base->m_nStackSize : 0;
    // Without a base item there is no limit to fill up to.
    if (limit == 0) {
        return 0;
    }
    // Added in 64 bits so that two large counts cannot wrap round. With a limit of 10, 7 and 5
    // leave 10 here and 2 in the other item.
    const uint64_t total = static_cast<uint64_t>(m_nStackSize) + other->m_nStackSize;
    if (total <= limit) {
        m_nStackSize = static_cast<uint32_t>(total);
        return 1;
    }
    m_nStackSize = static_cast<uint32_t>(limit);
    other->m_nStackSize = static_cast<uint32_t>(total - limit);
    return 0;
}

CQVSItem* CQVSItem::SplitItem(int count) {
    // At least one piece has to stay behind, so asking for the whole stack is refused. The sign is
    // tested before the cast, which would turn a negative count into a huge one.
    if (count <= 0 || static_cast<uint32_t>(count) >= m_nStackSize) {
        return nullptr;
    }
    CQVSItem* split = new CQVSItem(INVALID_OBJECT_ID);
    split->CopyItem(this);
    // The counts are set after the copy because CopyItem brings the full stack size along.
    // Splitting 3 off 10 leaves 7 here and 3 in the new item, which the caller receives.
    m_nStackSize -= static_cast<uint32_t>(count);
    split->m_nStackSize = static_cast<uint32_t>(count);
    return split;
}

int CQVSItem::CopyItem(CQVSItem* from) {
    // A container that holds something is refused before any field is touched, so a result of 0
    // means this item is unchanged. An empty container can be copied.
    if (from == nullptr ||
        (from->m_pItemRepository != nullptr && from->m_pItemRepository->GetItemCount() > 0)) {
        return 0;
    }
    m_lsDescIdentified = from->m_lsDescIdentified;
    m_lsDescription = from->m_lsDescription;
    m_lsLocalizedName = from->m_lsLocalizedName;
    m_sTag = from->m_sTag;
    // Copies just the holder's id. Nothing here puts the copy into that holder's inventory.
    m_oidPossessor = from->m_oidPossessor;
    if (from->m_pItemRepository != nullptr) {
        // The copy gets a new, empty repository under its own id rather than sharing the source's,
        // and its previous one is freed first.
        delete m_pItemRepository;
        m_pItemRepository = new CItemRepository(m_idSelf, 0);
    }
    m_nModelVariation = from->m_nModelVariation;
    m_lActiveProperties = from->m_lActiveProperties;
    m_lPassiveProperties = from->m_lPassiveProperties;
    m_nAddCost = from->m_nAddCost;
    m_nCharges = from->m_nCharges;
    m_nMaxCharges = from->m_nMaxCharges;
    m_nArmorClass = from->m_nArmorClass;
    SetFlag(kFlagInfinite, from->GetFlag(kFlagInfinite));
    m_nStackSize = from->m_nStackSize;
    m_nWeight = from->m_nWeight;
    SetFlag(kFlagIdentified, from->GetFlag(kFlagIdentified));
    m_nUpgrades = from->m_nUpgrades;
    m_nUpgradeLevel = from->m_nUpgradeLevel;
    for (int i = 0; i < 6; ++i) {
        m_nUpgradeSlots[i] = from->m_nUpgradeSlots[i];
    }
    m_nBodyVariation = from->m_nBodyVariation;
    m_nTextureVariation = from->m_nTextureVariation;
    SetFlag(kFlagNonEquippable, from->GetFlag(kFlagNonEquippable));
    // The lasting flags (stolen, droppable, pickpocketable) and the plot mark
    // go with the copy; an open window or a pending deletion does not.
    for (uint32_t flag : {kFlagDropable, kFlagPickpocketable, kFlagStolen}) {
        SetFlag(flag, from->GetFlag(flag));
    }
    m_bPlotObject = from->m_bPlotObject;
    m_nBaseItem = from->m_nBaseItem;
    m_nUnused1 = from->m_nUnused1;
    m_nUnused2 = from->m_nUnused2;
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    // Has to come after the tag was copied, because the item is entered under that tag with its
    // own id.
    if (CQVSModule* module = server != nullptr ? server->GetModule() : nullptr) {
        module->AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    return 1;
}

// A plot item costs 0 and anything else at least 1, even with no added cost. An added cost of 150
// with a multiplier of 1.5 gives 225; without a base item the multiplier is 1.
uint32_t CQVSItem::GetCost() {
    if (m_bPlotObject == 1) {
        return 0;
    }
    CQVBaseItem* base = GetBaseItem();
    const float multiplier = base != nullptr ? base->m_fCostMultiplier : 1.0f;
    const double value = static_cast<double>(m_nAddCost) * static_cast<double>(multiplier);
    // A cost past the 32-bit range is held at its top.
    const uint32_t cost = value >= 4294967295.0 ? 0xFFFFFFFFu : value > 0.0 ? static_cast<uint32_t>(value) : 0u;
    return cost <= 1 ? 1 : cost;
}

int CQVSItem::GetWeight() {
    // A container weighs itself plus its contents, and its stack size is not considered. For other
    // items 5 pieces of weight 3 give 15, and a count of 0 still weighs as one piece.
    if (m_pItemRepository != nullptr) {
        return m_nWeight + m_pItemRepository->CalculateContentsWeight();
    }
    return m_nStackSize < 2 ? m_nWeight : static_cast<int>(m_nStackSize) * m_nWeight;
}

uint8_t CQVSItem::GetMinEquipLevel() {
    C2DA* table = ItemValueTable();
    const int rows = table != nullptr ? table->GetNumRows() : 0;
    const uint32_t cost = GetCost();
    // The column is looked up by name once, ahead of the loop, instead of once per row.
    const C2DAColumn limit = table != nullptr ? table->GetColumn("MAXSINGLEITEMVALUE") : C2DAColumn();
    for (int row = 0; row < rows; ++row) {
        int value = 0;
        table->GetINTEntry(row, limit, &value);
        // The first row whose limit covers the cost wins, so the limits are expected to rise. With
        // limits 1000 and 2500 a cost of 1800 stops at row 1 and gives level 2. Past the last row
        // the result is one more than the row count, hence 1 without a table.
        if (static_cast<uint32_t>(value) >= cost) {
            return static_cast<uint8_t>(row + 1);
        }
    }
    return static_cast<uint8_t>(rows + 1);
}

int CQVSItem::ComputeArmorClass() {
    CQVBaseItem* base = GetBaseItem();
    return base != nullptr && base->m_nModelType == 1 ? base->m_nBaseAC : 0;
}

int CQVSItem::GetDamageFlags() {
    CQVBaseItem* base = GetBaseItem();
    return base == nullptr || base->m_nDamageFlags == 0 ? 1 : base->m_nDamageFlags;
}

CResRef CQVSItem::GetIcon() {
    CQVBaseItem* base = GetBaseItem();
    if (base == nullptr) {
        return CResRef();
    }
    // Base items with a model type other than 0 choose their icon by texture variation, those of
    // type 0 by model variation.
    const int16_t variation = base->m_nModelType != 0 ? m_nTextureVariation : m_nModelVariation;
    return base->GetIconResRef(variation, 'm');
}

// The table argument is not used. An upgrade level of 0 or below gives 0, as does an item type
// outside the ranges. The type is unsigned, so the first test needs no lower bound.
uint8_t CQVSItem::GetUpgradableType(C2DA*) {
    CQVBaseItem* base = GetBaseItem();
    if (m_nUpgradeLevel <= 0 || base == nullptr) {
        return 0;
    }
    const uint8_t type = base->m_nItemType;
    if (type <= 2) {
        return 3;
    }
    if (type <= 5) {
        return 2;
    }
    if (type >= 31 && type <= 38) {
        return 4;
    }
    return type >= 39 && type <= 41 ? 1 : 0;
}
