#pragma once
// The ids of the current area mini-game's objects, owned by the client
// application: 255 slots, ids 0 to 254, each empty or naming one object; 255
// means no object. The table does not own the objects: an object claims a
// slot when it is made and empties it when it goes. A claim searches from
// a cursor that stays on the last slot given, so freed ids come back only
// when the search reaches them again. Game thread only.
#include <cstdint>

class CQVMiniGameObject;
class CQelString;

class CQVMiniGameObjectArray {
public:
    static constexpr int kSlotCount = 255;
    static constexpr uint32_t kNoSlot = 255;

    // The kinds a look-up asks for; an object of another kind reads as null.
    enum Kind {
        KIND_ANY = 0,
        KIND_PLAYER = 1,
        KIND_ENEMY = 2,
        KIND_OBSTACLE = 3,
        KIND_FOLLOWER = 4,
        KIND_TRIGGER = 5,  // an enemy with "Trigger" set
    };

    CQVMiniGameObjectArray();
    CQVMiniGameObjectArray(const CQVMiniGameObjectArray&) = delete;
    CQVMiniGameObjectArray& operator=(const CQVMiniGameObjectArray&) = delete;

    // The id of a free slot, the object stored in it; kNoSlot when every
    // slot is taken (the object is then not stored).
    uint32_t ClaimSlot(CQVMiniGameObject* object);
    // Empties the slot when it holds the object.
    void ReleaseSlot(uint32_t id, const CQVMiniGameObject* object);
    // Null for an id above 254, an empty slot or one of another kind.
    CQVMiniGameObject* GetMiniGameObject(uint32_t id, int kind) const;
    // The object of the lowest id whose name matches, ignoring case; null.
    CQVMiniGameObject* GetMiniGameObjectByName(const CQelString& name) const;
    int GetNumObjects() const;
    uint32_t GetCursor() const { return m_nCursor; }

private:
    uint32_t m_nCursor;
    CQVMiniGameObject* m_aObjects[kSlotCount];
};
