/*
 * Releases players' object tables: RemovePlayer frees the id array before the table that points to
 * it, then empties the slot so a second call returns 0.
 */
#include "CObjectTableManager.h"

CObjectTableManager::CObjectTableManager() : m_pTables{}, m_nSlots(0) {}

CObjectTableManager::~CObjectTableManager() {
    ClearAll();
}

int CObjectTableManager::RemovePlayer(unsigned slot) {
    if (slot >= kSlots || m_pTables[slot] == nullptr)
        return 0;
    delete[] m_pTables[slot]->m_pIds;
    delete m_pTables[slot];
    m_pTables[slot] = nullptr;
    return 1;
}

void CObjectTableManager::ClearAll() {
    for (unsigned slot = 0; slot < m_nSlots && slot < kSlots; ++slot)
        RemovePlayer(slot);
}
