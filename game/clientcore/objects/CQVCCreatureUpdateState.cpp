// The state of a client creature that the server's creature updates set
// besides what the creature's own code keeps: equipping by slot, the
// appearance description and the alignment.
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"

void CQVCCreature::EquipToInventorySlot(uint32_t slotBit, CQVCItem* item, int) {
    SetEquippedItemID(slotBit, item != nullptr ? item->m_idSelf : INVALID_OBJECT_ID);
    if (item != nullptr) {
        item->SetEquippedBy(this);
    }
}

int CQVCCreature::SetAppearance(const CCAppearanceInfo& info, uint32_t parts, int, int) {
    m_cAppearanceInfo = info;
    m_nAppearanceParts = parts;
    m_nAppearanceType = info.m_nAppearanceType;
    return 1;
}

int CQVCCreature::RequestAppearance(const CCAppearanceInfo& info, uint32_t parts) {
    m_cAppearanceInfo = info;
    m_nAppearanceParts = parts;
    return 1;
}

void CQVCCreature::SetAlignmentGoodEvil(int16_t value) {
    const int16_t clamped = value < 0 ? 0 : (value > 100 ? 100 : value);
    if (m_pStats != nullptr) {
        m_pStats->m_nGoodEvil = static_cast<uint16_t>(clamped);
    }
    if (m_pAppearance != nullptr) {
        m_pAppearance->SetAppearanceAlignment(clamped);
    }
}
