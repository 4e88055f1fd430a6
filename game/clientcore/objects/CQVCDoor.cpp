#include "CQVCDoor.h"

#include "CQVCAnimBaseDoor.h"

int CQVCDoor::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBaseDoor();
    }
    return m_pAnimBase->LoadModel(name, part);
}

void CQVCDoor::UnloadModel() {
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

void CQVCDoor::UnloadModel(uint8_t part) {
    if (part == 255) {
        CQVCDoor::UnloadModel();
    }
}
