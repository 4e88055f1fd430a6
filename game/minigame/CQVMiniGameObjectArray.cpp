/*
 * Hands out object ids as indexes into a fixed array and turns ids or names back into objects.
 * Objects claim and release their own slots, and the look-ups rely on that to never meet a deleted
 * object.
 */
#include "CQVMiniGameObjectArray.h"

#include "CQVMiniEnemy.h"
#include "CQVMiniGameObject.h"

CQVMiniGameObjectArray::CQVMiniGameObjectArray() : m_nCursor(0), m_aObjects{} {}

uint32_t CQVMiniGameObjectArray::ClaimSlot(CQVMiniGameObject* object) {
    // The cursor is not moved past a slot that was free, so the next claim starts on the slot just
    // given, finds it taken and steps on. From 254 the search wraps to 0.
    const uint32_t start = m_nCursor < static_cast<uint32_t>(kSlotCount) ? m_nCursor : 0;
    uint32_t slot = start;
    while (m_aObjects[slot] != nullptr) {
        slot = slot + 1 < static_cast<uint32_t>(kSlotCount) ? slot + 1 : 0;
        m_nCursor = slot;
        // Back at the start means a full circle without a free slot.
        if (slot == start) {
            return kNoSlot;
        }
    }
    m_aObjects[slot] = object;
    return slot;
}

void CQVMiniGameObjectArray::ReleaseSlot(uint32_t id, const CQVMiniGameObject* object) {
    // The owner check keeps an object from emptying a slot that another one holds.
    if (id < static_cast<uint32_t>(kSlotCount) && m_aObjects[id] == object) {
        m_aObjects[id] = nullptr;
    }
}

CQVMiniGameObject* CQVMiniGameObjectArray::GetMiniGameObject(uint32_t id, int kind) const {
    if (id >= static_cast<uint32_t>(kSlotCount) || m_aObjects[id] == nullptr) {
        return nullptr;
    }
    CQVMiniGameObject* object = m_aObjects[id];
    switch (kind) {
        case KIND_ANY:
            return object;
        case KIND_PLAYER:
            return object->AsPlayer() != nullptr ? object : nullptr;
        case KIND_ENEMY:
            return object->AsEnemy() != nullptr ? object : nullptr;
        case KIND_OBSTACLE:
            return object->AsObstacle() != nullptr ? object : nullptr;
        case KIND_FOLLOWER:
            return object->AsFollower() != nullptr ? object : nullptr;
        case KIND_TRIGGER: {
            CQVMiniEnemy* enemy = object->AsEnemy();
            return enemy != nullptr && enemy->m_bTrigger != 0 ? object : nullptr;
        }
        default:
            return nullptr;
    }
}

CQVMiniGameObject* CQVMiniGameObjectArray::GetMiniGameObjectByName(const CQelString& name) const {
    // Both names are lowered, so "Enemy01" finds "enemy01"; the walk goes up from id 0.
    const CQelString wanted = name.LowerCase();
    for (CQVMiniGameObject* object : m_aObjects) {
        if (object != nullptr && object->GetName().LowerCase() == wanted) {
            return object;
        }
    }
    return nullptr;
}

int CQVMiniGameObjectArray::GetNumObjects() const {
    int count = 0;
    for (CQVMiniGameObject* object : m_aObjects) {
        count += object != nullptr ? 1 : 0;
    }
    return count;
}
