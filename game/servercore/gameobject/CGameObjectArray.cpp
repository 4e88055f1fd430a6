#include "CGameObjectArray.h"

#include "CGameObject.h"

namespace {
const uint64_t kIdMask = 0xFFFFFFFFu;  // ids use 32 bits
const uint32_t kSecondRangeTop = 0x7FFFFFFF;
}  // namespace

CGameObjectArray::CGameObjectArray(int server)
    : m_bServer(server), m_nNextObjectArrayID{0, kSecondRangeTop}, m_nNextCharArrayID{0, kSecondRangeTop} {
    for (auto& set : m_pBuckets) {
        for (Node*& head : set) {
            head = nullptr;
        }
    }
}

CGameObjectArray::~CGameObjectArray() {
    Clear();
}

CGameObjectArray::Node** CGameObjectArray::Bucket(uint64_t id) {
    return &m_pBuckets[(id >> 31) & 1u][id & (kBuckets - 1)];
}

CGameObjectArray::Node* const* CGameObjectArray::Bucket(uint64_t id) const {
    return &m_pBuckets[(id >> 31) & 1u][id & (kBuckets - 1)];
}

int CGameObjectArray::AddObjectAtPos(uint64_t id, CGameObject* object) {
    id &= kIdMask;
    if (object == nullptr || id == CGameObject::INVALID_OBJECT_ID) {
        return INVALID_ID;
    }
    Node** link = Bucket(id);
    while (*link != nullptr && (*link)->m_id > id) {
        link = &(*link)->m_pNext;
    }
    if (*link != nullptr && (*link)->m_id == id) {
        return ID_IN_USE;
    }
    *link = new Node{id, object, *link};
    return SUCCESS;
}

int CGameObjectArray::AddInternalObject(uint64_t& id, CGameObject* object, int secondRange) {
    if (object == nullptr) {
        return INVALID_ID;
    }
    uint32_t& next = m_nNextObjectArrayID[secondRange ? 1 : 0];
    // Skips ids that are taken (or reserved); gives up after a full lap.
    for (uint64_t tries = 0; tries <= kSecondRangeTop; ++tries) {
        uint32_t candidate = next;
        next = secondRange ? (next == 0 ? kSecondRangeTop : next - 1) : (next + 1) & kSecondRangeTop;
        if (AddObjectAtPos(candidate, object) == SUCCESS) {
            id = candidate;
            object->m_idSelf = candidate;
            return SUCCESS;
        }
    }
    return TABLE_FULL;
}

int CGameObjectArray::Delete(uint64_t id) {
    id &= kIdMask;
    Node** link = Bucket(id);
    while (*link != nullptr && (*link)->m_id > id) {
        link = &(*link)->m_pNext;
    }
    if (*link == nullptr || (*link)->m_id != id) {
        return NOT_FOUND;
    }
    Node* gone = *link;
    *link = gone->m_pNext;
    delete gone;
    return SUCCESS;
}

int CGameObjectArray::GetGameObject(uint64_t id, CGameObject*& out) const {
    id &= kIdMask;
    const Node* node = *Bucket(id);
    while (node != nullptr && node->m_id > id) {
        node = node->m_pNext;
    }
    if (node == nullptr || node->m_id != id) {
        return NOT_FOUND;
    }
    out = node->m_pObject;
    return SUCCESS;
}

void CGameObjectArray::Clear() {
    // Every chain is unhooked before any object is deleted, so a destructor
    // that looks itself up or deletes its id finds an empty table.
    Node* all = nullptr;
    for (auto& set : m_pBuckets) {
        for (Node*& head : set) {
            while (head != nullptr) {
                Node* node = head;
                head = node->m_pNext;
                node->m_pNext = all;
                all = node;
            }
        }
    }
    while (all != nullptr) {
        Node* node = all;
        all = node->m_pNext;
        delete node->m_pObject;
        delete node;
    }
}
