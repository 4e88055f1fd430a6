/*
 * Starts a record with no appearance items and frees the visual effect copies it owns when cleared
 * or destroyed.
 */
#include "CLastUpdateObject.h"

CLastUpdateObject::CLastUpdateObject(uint64_t id) : m_nId(id) {
    for (uint64_t& item : m_oidAppearanceItems) {
        item = 0;
    }
}

CLastUpdateObject::~CLastUpdateObject() { ClearVisualEffects(); }

void CLastUpdateObject::ClearVisualEffects() {
    for (int i = 0; i < m_lVisualEffects.m_nCount; ++i) {
        delete m_lVisualEffects[i];
    }
    m_lVisualEffects.SetSize(0);
}
