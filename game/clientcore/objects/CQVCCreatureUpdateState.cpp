// The state of a client creature that the server's creature updates keep:
// equipment by slot, way points, facing lock, stealth, appearance and names.
#include "C2DA.h"
#include "CQVCCreature.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CQVCItem.h"

int CQVCCreature::GetSlotIndex(uint32_t slot) {
    // Bits 0 to 10 are indices 0 to 10; bits 14 to 19 are 11 to 16.
    if (slot == 0 || (slot & (slot - 1)) != 0) {
        return -1;
    }
    int bit = 0;
    while ((slot >> bit) != 1u) {
        ++bit;
    }
    if (bit <= 10) {
        return bit;
    }
    if (bit >= 14 && bit <= 19) {
        return bit - 3;
    }
    return -1;
}

uint64_t CQVCCreature::GetEquippedItemID(uint32_t slot) const {
    const int index = GetSlotIndex(slot);
    return index >= 0 ? m_oidEquipped[index] : INVALID_OBJECT_ID;
}

void CQVCCreature::SetEquippedItemID(uint32_t slot, uint64_t id) {
    const int index = GetSlotIndex(slot);
    if (index >= 0) {
        m_oidEquipped[index] = id;
    }
}

void CQVCCreature::SetLastInstant(uint32_t slot, int instant) {
    const int index = GetSlotIndex(slot);
    if (index >= 0) {
        m_bLastInstant[index] = instant;
    }
}

int CQVCCreature::GetLastInstant(uint32_t slot) const {
    const int index = GetSlotIndex(slot);
    return index >= 0 ? m_bLastInstant[index] : 0;
}

void CQVCCreature::EquipToInventorySlot(uint32_t slot, CQVCItem* item, int) {
    SetEquippedItemID(slot, item != nullptr ? item->m_idSelf : INVALID_OBJECT_ID);
    if (item != nullptr) {
        item->SetEquippedBy(this);
    }
}

void CQVCCreature::SetWayPoints(int count, const Vector* points) {
    m_lstWayPoints.clear();
    if (count > 0 && points != nullptr) {
        m_lstWayPoints.assign(points, points + count);
    }
}

void CQVCCreature::EvaluateNewWayPoints(int count, const Vector* points, uint8_t pathId, const Vector&) {
    if (m_bPathSpeed && pathId != 0 && pathId != m_nPathId) {
        return;
    }
    SetWayPoints(count, points);
}

void CQVCCreature::ComputeZValue(CQVCArea*, Vector&) const {}

void CQVCCreature::SetLockOrientationToObject(uint64_t id, int) {
    m_oidLockOrientation = id;
}

void CQVCCreature::SetStealthState(int on, int) {
    m_nStealthState = on;
}

void CQVCCreature::UpdateRelativePerception(uint64_t) {
    m_bRelativePerception = 1;
}

int CQVCCreature::SetAppearance(const CCAppearanceInfo& info, uint32_t parts, int, int) {
    m_cAppearance = info;
    m_nAppearanceParts = parts;
    m_nAppearanceType = info.m_nAppearanceType;
    return 1;
}

int CQVCCreature::RequestAppearance(const CCAppearanceInfo& info, uint32_t parts) {
    m_cAppearance = info;
    m_nAppearanceParts = parts;
    return 1;
}

void CQVCCreature::SetName(const CQelString& first, const CQelString& last) {
    m_sFirstName = first;
    m_sLastName = last;
}

void CQVCCreature::SetAlignmentGoodEvil(int16_t value) {
    m_nGoodEvil = value < 0 ? 0 : (value > 100 ? 100 : value);
}


float CQVCCreature::GetRunLooksAwfulRate() const {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    float runDistance = 0.0f;
    if (tables == nullptr || tables->m_pAppearanceTable == nullptr ||
        !tables->m_pAppearanceTable->GetFLOATEntry(m_nAppearanceType, CQelString("RUNDIST"), &runDistance)) {
        return 0.0f;
    }
    return runDistance * 1000.0f * 0.37f;
}
