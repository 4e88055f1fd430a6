#include "CQVSItem.h"

#include "CItemRepository.h"
#include "CServerAIMaster.h"

CQVSItem::CQVSItem(uint64_t id) : CQVSObject(kObjectType, id) {}

CQVSItem::~CQVSItem() { delete m_pItemRepository; }

void CQVSItem::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

uint32_t CQVSItem::GetCost() { return 0; }

const CQVSItemActiveProperty* CQVSItem::GetActiveProperty(int i) const {
    return i >= 0 && i < GetActivePropertiesCount() ? &m_lActiveProperties[static_cast<size_t>(i)] : nullptr;
}
