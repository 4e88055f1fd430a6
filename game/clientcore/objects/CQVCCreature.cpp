#include "CQVCCreature.h"

#include "CQVCAnimBase.h"

CQVCCreature::CQVCCreature(uint64_t id)
    : CQVCObject(kObjectType, id),
      m_pStats(nullptr),
      m_nAppearanceType(0),
      m_bAmbientPause(0),
      m_bEquippedItemsHidden(0),
      m_bWeaponBlur(0),
      m_oidBodyBag(INVALID_OBJECT_ID),
      m_nReputation(2) {}

CQVCCreature::~CQVCCreature() {
    CQVCCreature::UnloadModel();
}

void CQVCCreature::UnloadModel() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel();
        delete m_pAnimBase;
        m_pAnimBase = nullptr;
    }
}

void CQVCCreature::UnloadModel(uint8_t part) {
    if (part == 255) {
        CQVCCreature::UnloadModel();
    }
}

void CQVCCreature::HideEquippedItems(const CResRef&, const CResRef&) {
    m_bEquippedItemsHidden = 1;
}
