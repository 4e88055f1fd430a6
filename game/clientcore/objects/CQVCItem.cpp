#include "CQVCItem.h"

#include "CQVCAnimBase.h"

int CQVCItem::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBase();
    }
    return m_pAnimBase->LoadModel(name, part);
}

void CQVCItem::UnloadModel() {
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

void CQVCItem::UnloadModel(uint8_t part) {
    if (part == 255) {
        CQVCItem::UnloadModel();
    }
}
