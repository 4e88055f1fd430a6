#include "CQVSObject.h"

CQVSObject::CQVSObject(uint8_t objectType, uint64_t id)
    : CGameObject(objectType, id),
      m_nAILevel(-1),
      m_nAnimation(10000),
      m_fAnimationSpeed(1.0f),
      m_fWalkSpeedFactor(1.0f),
      m_vPosition(0.0f, 0.0f, 0.0f),
      m_vOrientation(1.0f, 0.0f, 0.0f),
      m_nDirtyFlags(0),
      m_bVisibleToPlayer(0),
      m_pClientObject(nullptr) {}

CQVSObject::~CQVSObject() {
    while (m_lQueuedActions.Count() > 0) {
        delete m_lQueuedActions.RemoveHead();
    }
}

void CQVSObject::ReportOverflow(int, int, int, int) {}

void CQVSObject::SetDirtyFlag(int bit) {
    if (bit >= 0 && bit < 32) {
        m_nDirtyFlags |= 1u << bit;
    }
}

void CQVSObject::ClearDirtyFlag(int bit) {
    if (bit >= 0 && bit < 32) {
        m_nDirtyFlags &= ~(1u << bit);
    }
}

int CQVSObject::IsDirtyFlagSet(int bit) const {
    return bit >= 0 && bit < 32 && (m_nDirtyFlags >> bit) & 1u;
}
