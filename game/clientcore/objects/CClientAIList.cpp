/*
 * Keeps object ids in a linked list and walks it as a ring, resolving each id through the client's
 * object table at the moment it is needed. Each listed object also stores its own list node, which
 * lets removal work without a search. That node pointer and the cursor must change together with
 * the list, or they would point at a freed node.
 */
#include "CClientAIList.h"

#include "CGameObjectArray.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"

namespace {

CQVCObject* LookUp(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr) {
        return nullptr;
    }
    return object->AsQVCObject();
}

}  // namespace

CClientAIList::CClientAIList() : m_nCount(0), m_pCursor(nullptr) {}

CClientAIList::~CClientAIList() {
    while (m_lIds.Count() > 0) {
        CQelLinkedListNode* head = m_lIds.GetHeadPos();
        CQVCObject* object = LookUp(*m_lIds.GetAtPos(head));
        // RemoveObject unlinks the object's own node and does nothing without one. Unless that
        // node is the head, the head would stay and this loop might not end, so it is then removed
        // directly.
        if (object != nullptr && object->m_pClientListNode == head) {
            RemoveObject(object);
        } else {
            delete m_lIds.RemoveHead();
        }
    }
    m_pCursor = nullptr;
    m_nCount = 0;
}

int CClientAIList::AddObject(CQVCObject* object) {
    const uint64_t id = object->m_idSelf;
    for (CQelLinkedListNode* pos = m_lIds.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        if (*m_lIds.GetAtPos(pos) == id) {
            return 0;
        }
    }
    ++m_nCount;
    CQelLinkedListNode* node = m_lIds.AddTail(new uint64_t(id));
    object->m_pClientListNode = node;
    // The first object added becomes the cursor's place. With A, B and C added, the first
    // GetNextObject answers B.
    if (m_pCursor == nullptr) {
        m_pCursor = node;
    }
    return 1;
}

int CClientAIList::RemoveObject(CQVCObject* object) {
    CQelLinkedListNode* node = object->m_pClientListNode;
    if (node == nullptr) {
        return 1;
    }
    // The cursor must leave the node before it is freed. With A, B, C and the cursor on C,
    // removing C puts it on A; removing the only node makes it null.
    if (node == m_pCursor) {
        if (node->m_pNext != nullptr) {
            m_pCursor = node->m_pNext;
        } else {
            CQelLinkedListNode* head = m_lIds.GetHeadPos();
            m_pCursor = head != node ? head : nullptr;
        }
    }
    --m_nCount;
    delete m_lIds.Remove(node);
    object->m_pClientListNode = nullptr;
    return 0;
}

CQVCObject* CClientAIList::GetNextObject() {
    if (m_pCursor == nullptr) {
        return nullptr;
    }
    m_pCursor = m_pCursor->m_pNext != nullptr ? m_pCursor->m_pNext : m_lIds.GetHeadPos();
    return LookUp(*m_lIds.GetAtPos(m_pCursor));
}
