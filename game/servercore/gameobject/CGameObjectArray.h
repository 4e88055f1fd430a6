#pragma once
#include <cstdint>
#include <vector>

#include "QelObjectIds.h"

class CGameObject;

// One half's table from object id to object, used by the server for its
// objects and by the client for its twins of server objects and its own
// objects. Valid ids lie in two ranges (bit 31 ignored): the low range 0 to
// 0x00FFFFFF and the high range 0x7F000001 to 0x7FFFFFFF. Ids without bit 31
// hash into the first half's 4096 buckets by their low 12 bits, ids with bit
// 31 (the client form of a server id) into the second half's; each chain is
// kept sorted by descending id. New ids count up from 0, or down from
// 0x7FFFFFFF. The table owns the objects still in it when it is destroyed.
// Game thread only.
class CGameObjectArray {
public:
    static constexpr uint64_t INVALIDOBJID = QEL_INVALID_OBJECT_ID;
    static constexpr uint64_t MAXCHAROBJID = 0x7FFFFFFF;
    static constexpr uint32_t LISTTYPE_MASK = 0x80000000;
    // SUCCESS, NOT_FOUND (also an id outside both ranges) and NULL_OBJECT.
    enum Result { SUCCESS = 0, NOT_FOUND = 1, NULL_OBJECT = 4 };
    static constexpr int kHalfBuckets = 4096;

    // bothHalves: non-zero for a table with the second half (every table the
    // game makes); without it only ids without bit 31 can be entered.
    explicit CGameObjectArray(int bothHalves);
    // Destroys every object still in the table, also those whose destructors
    // remove themselves or other objects from it.
    ~CGameObjectArray();
    CGameObjectArray(const CGameObjectArray&) = delete;
    CGameObjectArray& operator=(const CGameObjectArray&) = delete;

    // Gives the object the next id of the first half, counting down from
    // 0x7FFFFFFF when high is non-zero and up from 0 otherwise, enters it
    // there and writes the id to id and to the object. An id already in the
    // table is passed over.
    int AddInternalObject(uint64_t& id, CGameObject* object, int high);
    // Enters the object under the caller's id in the half bit 31 names and
    // moves that half's counters past it. An id already entered for the same
    // object changes nothing; for another object the new entry goes in front
    // (it is the one found) and a warning is logged.
    int AddObjectAtPos(uint64_t id, CGameObject* object);
    // Enters a client twin under the server's id in the second half, moves
    // the second half's counters past it and sets bit 31 of id. An equal id
    // already there is passed by: the newer entry is found first.
    int AddExternalObject(uint64_t& id, CGameObject* object, int unused);
    // SUCCESS with the object in out; NOT_FOUND with null in out.
    int GetGameObject(uint64_t id, CGameObject*& out) const;
    // Forgets the id; the object is handed back in out, not destroyed.
    // NOT_FOUND leaves out as it was.
    int Delete(uint64_t id, CGameObject*& out);
    int Delete(uint64_t id);
    // Forgets the entry of id that holds object, also when a newer entry of
    // the same id stands in front of it (see AddObjectAtPos); NOT_FOUND when
    // there is none. For destructors, so that a shadowed entry never
    // outlives its object.
    int DeleteObject(uint64_t id, const CGameObject* object);

    // 1 when the id, bit 31 and bits 32 to 63 ignored, lies in either range.
    static int IsValidId(uint64_t id);

    // [half]: the next id of the low range, counting up.
    uint32_t m_nNextObjectArrayID[2];
    // [half]: the next id of the high range, counting down.
    uint32_t m_nNextCharArrayID[2];
    int32_t m_bBothHalves;

private:
    struct Node {
        uint32_t m_nId;  // bit 31 always clear
        CGameObject* m_pObject;
        Node* m_pNext;
    };
    // The chain head of the id's bucket in the given half; null when the
    // table has no such half.
    Node** Bucket(int half, uint64_t id) const;
    // Finds the link that points at the first node of c, or at the first
    // node below it.
    static Node** FindLink(Node** head, uint32_t c);
    void Insert(Node** head, uint32_t c, CGameObject* object);
    void MovePast(int half, uint32_t c);
    Node* NewNode(uint32_t id, CGameObject* object, Node* next);
    void FreeNode(Node* node);

    static constexpr int kNodeBlock = 256;
    Node** m_pBuckets;
    // The blocks the nodes are taken from (owned), and the free nodes.
    std::vector<Node*> m_aNodeBlocks;
    Node* m_pFreeNodes = nullptr;
};
