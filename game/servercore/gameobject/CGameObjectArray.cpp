/*
 * Maps object ids to objects through an array of bucket heads with a sorted, singly linked chain
 * behind each. Look-up and removal split the id with HalfOf and IdProper, pick a head with Bucket
 * and let FindLink return the link to follow or rewrite, so a change at the head of a chain needs
 * no special case. AddInternalObject draws new ids from the counters, and MovePast pushes those
 * counters beyond ids that callers choose. Nodes are recycled through a free list, and their
 * blocks are released only with the table.
 */
#include "CGameObjectArray.h"

#include "CGameObject.h"
#include "CQelDebug.h"

namespace {

const uint32_t kIdBits = 0x7FFFFFFF;      // the id proper, bit 31 cleared
const uint32_t kHighRangeBits = 0x7F000000;  // bits 24 to 30

int HalfOf(uint64_t id) {
    return static_cast<int>((id >> 31) & 1u);
}

uint32_t IdProper(uint64_t id) {
    return static_cast<uint32_t>(id) & kIdBits;
}

}  // namespace

CGameObjectArray::CGameObjectArray(int bothHalves)
    : m_nNextObjectArrayID{0, 0},
      m_nNextCharArrayID{static_cast<uint32_t>(MAXCHAROBJID), static_cast<uint32_t>(MAXCHAROBJID)},
      m_bBothHalves(bothHalves),
      m_pBuckets(new Node*[bothHalves ? 2 * kHalfBuckets : kHalfBuckets]()) {}

CGameObjectArray::~CGameObjectArray() {
    int buckets = m_bBothHalves ? 2 * kHalfBuckets : kHalfBuckets;
    for (int b = 0; b < buckets; ++b) {
        Node** head = &m_pBuckets[b];
        while (*head != nullptr) {
            Node* node = *head;
            // The destructor may delete this entry or others (through
            // Delete), wherever they sit; the head is read again after it.
            delete node->m_pObject;
            // If the destructor already took its entry out through Delete, the node is on the free
            // list by now, and freeing it a second time would corrupt that list.
            if (*head == node) {
                *head = node->m_pNext;
                FreeNode(node);
            }
        }
    }
    delete[] m_pBuckets;
    for (Node* block : m_aNodeBlocks) {
        delete[] block;
    }
}

// Nodes come from blocks of kNodeBlock: the nodes of objects made one after
// another lie side by side, and a look-up's step from bucket to node stays
// within few cache lines however the objects themselves are spread. A freed
// node goes on the free list, linked through m_pNext.
CGameObjectArray::Node* CGameObjectArray::NewNode(uint32_t id, CGameObject* object, Node* next) {
    if (m_pFreeNodes == nullptr) {
        Node* block = new Node[kNodeBlock];
        m_aNodeBlocks.push_back(block);
        // Counting down leaves block[0] at the head of the free list, so a new block's nodes are
        // handed out in rising address order.
        for (int i = kNodeBlock - 1; i >= 0; --i) {
            block[i].m_pNext = m_pFreeNodes;
            m_pFreeNodes = &block[i];
        }
    }
    Node* node = m_pFreeNodes;
    m_pFreeNodes = node->m_pNext;
    *node = Node{id, object, next};
    return node;
}

void CGameObjectArray::FreeNode(Node* node) {
    *node = Node{0, nullptr, m_pFreeNodes};
    m_pFreeNodes = node;
}

int CGameObjectArray::IsValidId(uint64_t id) {
    uint32_t c = IdProper(id);
    // 0x00001234 passes because bits 24 to 30 are clear, and 0x7F000001 because it exceeds the
    // mask. 0x01000000 and 0x7F000000 itself fail both tests.
    return (c & kHighRangeBits) == 0 || c > kHighRangeBits;
}

CGameObjectArray::Node** CGameObjectArray::Bucket(int half, uint64_t id) const {
    if (half != 0 && !m_bBothHalves) {
        return nullptr;
    }
    // Id 0x80001005 in half 1 lands in bucket 4096 + 5 = 4101.
    return &m_pBuckets[half * kHalfBuckets + static_cast<int>(id & (kHalfBuckets - 1))];
}

CGameObjectArray::Node** CGameObjectArray::FindLink(Node** head, uint32_t c) {
    Node** link = head;
    // The strict comparison stops at the first of several equal ids. New nodes are linked in at
    // that point, so the newest entry is the one found.
    while (*link != nullptr && (*link)->m_nId > c) {
        link = &(*link)->m_pNext;
    }
    return link;
}

void CGameObjectArray::Insert(Node** head, uint32_t c, CGameObject* object) {
    Node** link = FindLink(head, c);
    *link = NewNode(c, object, *link);
}

void CGameObjectArray::MovePast(int half, uint32_t c) {
    // Callers have checked c with IsValidId, so a set high bit means the high range. An entry at
    // 0x7FFFFFF0 lowers a counter still at 0x7FFFFFFF to 0x7FFFFFEF; a counter already below the
    // id stays.
    if ((c & kHighRangeBits) != 0) {
        if (m_nNextCharArrayID[half] >= c) {
            m_nNextCharArrayID[half] = c - 1;
        }
    } else if (m_nNextObjectArrayID[half] <= c) {
        m_nNextObjectArrayID[half] = c + 1;
    }
}

int CGameObjectArray::AddInternalObject(uint64_t& id, CGameObject* object, int high) {
    if (object == nullptr) {
        return NULL_OBJECT;
    }
    uint32_t& next = high ? m_nNextCharArrayID[0] : m_nNextObjectArrayID[0];
    uint32_t c = 0;
    Node** link = nullptr;
    // Counters restored from a saved game may point at ids that are taken;
    // those are passed over so that no id names two objects.
    do {
        // next is a reference, so the counter itself moves on with each try. Half 0 exists in
        // every table, which is why the result of Bucket is not tested here.
        c = next & kIdBits;
        next = high ? next - 1 : next + 1;
        link = FindLink(Bucket(0, c), c);
    } while (*link != nullptr && (*link)->m_nId == c);
    *link = NewNode(c, object, *link);
    id = c;
    object->m_idSelf = c;
    return SUCCESS;
}

int CGameObjectArray::AddObjectAtPos(uint64_t id, CGameObject* object) {
    if (object == nullptr) {
        return NULL_OBJECT;
    }
    int half = HalfOf(id);
    uint32_t c = IdProper(id);
    Node** head = Bucket(half, id);
    if (!IsValidId(id) || head == nullptr) {
        return NOT_FOUND;
    }
    MovePast(half, c);
    Node** link = FindLink(head, c);
    for (Node* same = *link; same != nullptr && same->m_nId == c; same = same->m_pNext) {
        if (same->m_pObject == object) {
            return SUCCESS;
        }
    }
    if (*link != nullptr && (*link)->m_nId == c) {
        CQelDebug::Warning(__LINE__, __FILE__, "AddObjectAtPos: id already names another object; the new one is found");
    }
    *link = NewNode(c, object, *link);
    return SUCCESS;
}

int CGameObjectArray::AddExternalObject(uint64_t& id, CGameObject* object, int) {
    if (object == nullptr) {
        return NULL_OBJECT;
    }
    uint32_t c = IdProper(id);
    Node** head = Bucket(1, id);
    if (!IsValidId(id) || head == nullptr) {
        return NOT_FOUND;
    }
    MovePast(1, c);
    Insert(head, c, object);
    // With bit 31 set, HalfOf sends later look-ups by this id to the second half, where the entry
    // was just put.
    id |= LISTTYPE_MASK;
    return SUCCESS;
}

int CGameObjectArray::GetGameObject(uint64_t id, CGameObject*& out) const {
    out = nullptr;
    Node** head = Bucket(HalfOf(id), id);
    if (head == nullptr) {
        return NOT_FOUND;
    }
    uint32_t c = IdProper(id);
    Node* node = *FindLink(head, c);
    if (node == nullptr || node->m_nId != c) {
        return NOT_FOUND;
    }
    out = node->m_pObject;
    return SUCCESS;
}

int CGameObjectArray::Delete(uint64_t id, CGameObject*& out) {
    Node** head = Bucket(HalfOf(id), id);
    if (head == nullptr) {
        return NOT_FOUND;
    }
    uint32_t c = IdProper(id);
    Node** link = FindLink(head, c);
    Node* node = *link;
    if (node == nullptr || node->m_nId != c) {
        return NOT_FOUND;
    }
    // Read before FreeNode, which clears the node.
    out = node->m_pObject;
    *link = node->m_pNext;
    FreeNode(node);
    return SUCCESS;
}

int CGameObjectArray::Delete(uint64_t id) {
    CGameObject* dropped = nullptr;
    return Delete(id, dropped);
}

int CGameObjectArray::DeleteObject(uint64_t id, const CGameObject* object) {
    Node** head = Bucket(HalfOf(id), id);
    if (head == nullptr) {
        return NOT_FOUND;
    }
    uint32_t c = IdProper(id);
    // Equal ids are neighbours in the sorted chain, so the walk can end at the first other id.
    for (Node** link = FindLink(head, c); *link != nullptr && (*link)->m_nId == c; link = &(*link)->m_pNext) {
        if ((*link)->m_pObject == object) {
            Node* node = *link;
            *link = node->m_pNext;
            FreeNode(node);
            return SUCCESS;
        }
    }
    return NOT_FOUND;
}
