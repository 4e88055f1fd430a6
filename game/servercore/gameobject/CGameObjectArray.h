#pragma once
#include <cstdint>

class CGameObject;

// One half's table from object id to object. Ids with bit 31 clear hash into
// one set of 4096 buckets by their low 12 bits, ids with bit 31 set into a
// second set; each chain is kept sorted by descending id. New ids count up
// from 0, or down from 0x7FFFFFFF in the second range. The table owns the
// objects still in it when it is destroyed. Game thread only.
class CGameObjectArray {
public:
    enum Result { SUCCESS = 0, NOT_FOUND = 1, ID_IN_USE = 2, INVALID_ID = 3, TABLE_FULL = 4 };
    static const int kBuckets = 4096;

    // server: 1 for the server's table, 0 for the client's.
    explicit CGameObjectArray(int server);
    ~CGameObjectArray();
    CGameObjectArray(const CGameObjectArray&) = delete;
    CGameObjectArray& operator=(const CGameObjectArray&) = delete;

    // Gives the object the next free id of the range (ascending, or with
    // secondRange descending), stores it and writes the id to both id and
    // the object.
    int AddInternalObject(uint64_t& id, CGameObject* object, int secondRange);
    // Stores the object under the given id; ID_IN_USE when the id is taken.
    int AddObjectAtPos(uint64_t id, CGameObject* object);
    // Forgets the id; the object is not deleted.
    int Delete(uint64_t id);
    // SUCCESS with the object in out; out is left alone otherwise.
    int GetGameObject(uint64_t id, CGameObject*& out) const;
    // Deletes every object still in the table and empties it.
    void Clear();

    int32_t m_bServer;
    // [0] the next ascending id, [1] the next descending id.
    uint32_t m_nNextObjectArrayID[2];
    uint32_t m_nNextCharArrayID[2];

private:
    struct Node {
        uint64_t m_id;
        CGameObject* m_pObject;
        Node* m_pNext;
    };
    Node** Bucket(uint64_t id);
    Node* const* Bucket(uint64_t id) const;

    Node* m_pBuckets[2][kBuckets];
};
