#include "CItemRepository.h"

CItemRepository::CItemRepository(uint64_t ownerId) : m_oidOwner(ownerId) {}

CItemRepository::~CItemRepository() = default;

uint64_t CItemRepository::ItemListGetItem(int index) const {
    return index >= 0 && index < m_lItems.m_nCount ? m_lItems[index] : 0x7F000000;
}

int CItemRepository::AddItem(uint64_t itemId) {
    m_lItems.AddUnique(itemId);
    return 1;
}

int CItemRepository::RemoveItem(uint64_t itemId) {
    if (!m_lItems.Contains(itemId)) {
        return 0;
    }
    m_lItems.Remove(itemId);
    return 1;
}
