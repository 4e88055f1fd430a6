// The list of the creatures that attack this one, as scripts walk it.
#include "CQVSArea.h"
#include "CQVSCreature.h"

// Gathers the ids of the objects in this creature's area whose attack target is this creature,
// then hands them out one per call. GetFirstAttacker rebuilds the list and rewinds the position;
// GetNextAttacker continues from there and returns INVALID_OBJECT_ID at the end.
uint64_t CQVSCreature::GetFirstAttacker() {
    if (m_pAttackerList == nullptr) {
        m_pAttackerList = new CQelArrayList<uint64_t>();
    }
    // Emptied first, so without an area the walk ends at once.
    m_pAttackerList->SetSize(0);
    m_nAttackerListPosition = 0;
    if (CQVSArea* area = GetArea()) {
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            CQVSObject* object = LookUpServerObject(area->m_aGameObjects[i]);
            if (object != nullptr && object->m_oidAttackTarget == m_idSelf) {
                m_pAttackerList->Add(object->m_idSelf);
            }
        }
    }
    return GetNextAttacker();
}

uint64_t CQVSCreature::GetNextAttacker() {
    if (m_pAttackerList == nullptr || m_nAttackerListPosition < 0 ||
        m_nAttackerListPosition >= m_pAttackerList->m_nCount) {
        return INVALID_OBJECT_ID;
    }
    return (*m_pAttackerList)[m_nAttackerListPosition++];
}
