#include "CQVMiniGameObjectArray.h"

#include "CQVMiniEnemy.h"
#include "CQVMiniGameObject.h"

CQVMiniGameObjectArray::CQVMiniGameObjectArray() : m_aObjects{} {}

uint8_t CQVMiniGameObjectArray::AddMiniGameObject(CQVMiniGameObject* object) {
    if (object == nullptr) {
        return kNoSlot;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (m_aObjects[slot] == nullptr) {
            m_aObjects[slot] = object;
            object->m_nSlot = static_cast<uint8_t>(slot);
            return object->m_nSlot;
        }
    }
    return kNoSlot;
}

void CQVMiniGameObjectArray::RemoveMiniGameObject(CQVMiniGameObject* object) {
    if (object != nullptr && object->m_nSlot < kSlotCount && m_aObjects[object->m_nSlot] == object) {
        m_aObjects[object->m_nSlot] = nullptr;
        object->m_nSlot = kNoSlot;
    }
}

CQVMiniGameObject* CQVMiniGameObjectArray::GetMiniGameObject(uint32_t slot, int kind) const {
    if (slot >= static_cast<uint32_t>(kSlotCount)) {
        return nullptr;
    }
    CQVMiniGameObject* object = m_aObjects[slot];
    if (object == nullptr) {
        return nullptr;
    }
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

uint8_t CQVMiniGameObjectArray::GetMiniGameObjectByName(const CQelString& name) const {
    const CQelString wanted = name.LowerCase();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (m_aObjects[slot] != nullptr && m_aObjects[slot]->GetName().LowerCase() == wanted) {
            return static_cast<uint8_t>(slot);
        }
    }
    return kNoSlot;
}

int CQVMiniGameObjectArray::GetNumObjects() const {
    int count = 0;
    for (CQVMiniGameObject* object : m_aObjects) {
        count += object != nullptr ? 1 : 0;
    }
    return count;
}
