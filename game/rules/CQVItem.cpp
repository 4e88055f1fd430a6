/*
 * Finds an item's base-item record through the global rules, giving null while the rules or their
 * array are absent.
 */
#include "CQVItem.h"

#include "CQVBaseItemArray.h"
#include "CQVRules.h"

CQVItem::CQVItem() : m_nUnused1(0), m_nUnused2(0), m_nBaseItem(30) {}

CQVItem::~CQVItem() {}

CQVBaseItem* CQVItem::GetBaseItem() const {
    if (g_pRules == nullptr || g_pRules->m_pBaseItemArray == nullptr) {
        return nullptr;
    }
    return g_pRules->m_pBaseItemArray->GetBaseItem(m_nBaseItem);
}
